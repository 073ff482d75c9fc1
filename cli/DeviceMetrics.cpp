/*
 * Turns what the roster read into gauge lines for the metrics output. read() starts with vexon_up
 * 1, then adds an info gauge and the per-device gauges for each opened device, and one failed-open
 * sample for each device that did not open. unread() gives vexon_up 0 alone. Every per-device
 * series carries the serial text as its label, so a device whose serial text is empty or shared is
 * left out and its number goes to Exposition::unnamed. A reading the device did not give adds no
 * sample instead of adding a zero.
 */
#include "DeviceMetrics.h"

#include "Metrics.h"
#include "SettingChoices.h"
#include "SettingWrites.h"

#include <algorithm>

namespace deviceMetrics {

namespace {

using metrics::Gauge;
using metrics::Labels;

// One sample: 1 when the roster was read, 0 when it was not.
Gauge upGauge(bool read)
{
    Gauge up(QStringLiteral("vexon_up"),
             QStringLiteral("Whether vexonctl could read the devices (1) or not (0)."));
    up.add(read ? 1 : 0);
    return up;
}

// The count includes the device itself, so a non-empty serial passes only when the count is
// exactly 1; if two devices both report "ABC", both fail and neither gets series.
bool isNamed(const DeviceRecord &device, const QList<DeviceRecord> &devices)
{
    const QString &serial = device.serialText;
    return !serial.isEmpty() &&
           std::count_if(devices.cbegin(), devices.cend(), [&](const DeviceRecord &other) {
               return other.serialText == serial;
           }) == 1;
}

bool isLocked(const DeviceRecord &device)
{
    // The engine's text for every state but a locked input.
    return device.signal != QLatin1String("no signal");
}

// The gauges of one opened device, each with the label `serial`.
class DeviceGauges
{
public:
    // Labels every sample with the serial text alone, so the caller must pass only devices that
    // isNamed accepted.
    void add(const DeviceRecord &device)
    {
        const Labels serial{{QStringLiteral("serial"), device.serialText}};
        // A signal that was never reported leaves the input unknown. Without a
        // lock the engine still holds the last format, so none is shown then.
        if (device.signalReported) {
            // The locked gauge is set whenever a signal was reported, but the input gauges are
            // filled only while the input is locked.
            const bool locked = isLocked(device);
            m_locked.add(locked ? 1 : 0, serial);
            if (locked)
                addInput(device.input, serial);
        }
        // A setting the device did not answer is left out, not shown as 0.
        if (!device.unanswered.contains(setting::volume))
            m_volume.add(device.volume, serial);
        // An index past the label list adds no sample; otherwise the sample is 1 only when the
        // label at that index is exactly "Bulk".
        const QStringList pipes = transferPipeLabels();
        if (!device.unanswered.contains(setting::transferPipe) &&
            device.transferPipe < unsigned(pipes.size()))
            m_bulk.add(pipes.at(int(device.transferPipe)) == QLatin1String("Bulk") ? 1 : 0, serial);
    }

    // Each gauge's lines stay together, and the gauges always appear in this fixed order.
    QStringList lines() const
    {
        QStringList all;
        for (const Gauge *gauge : {&m_locked, &m_width, &m_height, &m_frameRate, &m_interlaced,
                                   &m_sampleRate, &m_volume, &m_bulk})
            all += gauge->lines();
        return all;
    }

private:
    // A field is added only when its value converts to a number, so a key missing from the map
    // adds no sample for that field.
    void addInput(const QVariantMap &input, const Labels &serial)
    {
        const QList<QPair<QString, Gauge *>> fields{
            {QStringLiteral("width"), &m_width},
            {QStringLiteral("height"), &m_height},
            {QStringLiteral("frameRate"), &m_frameRate},
            {QStringLiteral("interlaced"), &m_interlaced},
            {QStringLiteral("audioSampleRate"), &m_sampleRate},
        };
        for (const auto &field : fields) {
            const QVariant value = input.value(field.first);
            bool isNumber = false;
            const double number = value.toDouble(&isNumber);
            if (isNumber)
                field.second->add(number, serial);
        }
    }

    Gauge m_locked{QStringLiteral("vexon_input_locked"),
                   QStringLiteral("Whether the device's input is locked to a signal.")};
    Gauge m_width{QStringLiteral("vexon_input_width"),
                  QStringLiteral("Width of the locked input signal in pixels.")};
    Gauge m_height{QStringLiteral("vexon_input_height"),
                   QStringLiteral("Height of the locked input signal in pixels.")};
    Gauge m_frameRate{
        QStringLiteral("vexon_input_frame_rate"),
        QStringLiteral("Frame rate of the locked input signal in frames per second.")};
    Gauge m_interlaced{QStringLiteral("vexon_input_interlaced"),
                       QStringLiteral("Whether the locked input signal is interlaced.")};
    Gauge m_sampleRate{QStringLiteral("vexon_audio_sample_rate"),
                       QStringLiteral("Audio sample rate of the locked input signal in hertz.")};
    Gauge m_volume{QStringLiteral("vexon_audio_volume"),
                   QStringLiteral("The device's audio volume, 0 to 100.")};
    Gauge m_bulk{QStringLiteral("vexon_transfer_pipe_bulk"),
                 QStringLiteral("Whether the device transfers by bulk (1) or isochronously (0).")};
};

} // namespace

QStringList unread()
{
    return upGauge(false).lines();
}

// Each device goes through isNamed against the full list, so a duplicate serial excludes every
// device that carries it.
Exposition read(const QList<DeviceRecord> &devices, const QList<UnopenedDevice> &unopened)
{
    Exposition exposition;
    Gauge info(QStringLiteral("vexon_device_info"),
               QStringLiteral("An opened device: its serial text, hardware ID, name and "
                              "firmware version."));
    DeviceGauges perDevice;
    for (const DeviceRecord &device : devices) {
        if (!isNamed(device, devices)) {
            exposition.unnamed.append(device.number);
            continue;
        }
        info.add(1, {{QStringLiteral("serial"), device.serialText},
                     {QStringLiteral("hardware_id"), device.hardwareId},
                     {QStringLiteral("name"), device.deviceName},
                     {QStringLiteral("firmware"), device.firmwareVersion}});
        perDevice.add(device);
    }
    // Devices that did not open have no serial text, so they are labelled by list number and
    // hardware ID.
    Gauge failed(QStringLiteral("vexon_device_open_failed"),
                 QStringLiteral("A supported device that did not open."));
    for (const UnopenedDevice &device : unopened)
        failed.add(1, {{QStringLiteral("number"), QString::number(device.number)},
                       {QStringLiteral("hardware_id"), device.hardwareId}});
    // vexon_up 1 comes first, then the info, per-device and failed-open gauges.
    exposition.lines = upGauge(true).lines() + info.lines() + perDevice.lines() + failed.lines();
    return exposition;
}

} // namespace deviceMetrics
