/*
 * Renders a DeviceRecord as tab-separated text, as readable lines and as JSON. An unanswered
 * reading shows up either as an empty text or as its name in unanswered. shown() turns it into
 * unknownText() for text, and known() turns it into JSON null. settings() is the shared core:
 * details() nests it under "settings" and detailLines() reads its values back as text, so both
 * forms agree on what is unknown. Index-valued settings become labels through labelAt.
 */
#include "DeviceReport.h"

#include "IdentityText.h"
#include "SettingChoices.h"
#include "Unanswered.h"

namespace report {

namespace {

// An index outside the list yields its decimal text; with three labels, index 5 gives "5", so an
// unexpected value still shows.
QString labelAt(const QStringList &labels, int index)
{
    return index >= 0 && index < labels.size() ? labels.at(index) : QString::number(index);
}

// A reading as text: "unknown" when the device did not answer it.
QString shown(const QString &reading)
{
    return reading.isEmpty() ? unknownText() : reading;
}

// A reading in JSON: null when the device did not answer it.
QJsonValue known(const QString &reading)
{
    return reading.isEmpty() ? QJsonValue() : QJsonValue(reading);
}

// The six characters the window shows come from the full serial text.
QString serialNumber(const DeviceRecord &device)
{
    // Without the full serial text, the six characters count as unanswered even when serialNumber
    // holds some.
    return device.serialText.isEmpty() ? QString() : device.serialNumber;
}

QJsonObject inputFormat(const DeviceRecord &device)
{
    return QJsonObject::fromVariantMap(device.input);
}

// Values are looked up by key, so an absent key leaves its field empty. The frame rate always
// prints with two decimals: 60 gives "60.00". Only the colour space falls back to unknownText().
QString inputFormatText(const DeviceRecord &device)
{
    if (device.input.isEmpty())
        return QStringLiteral("not reported");
    const QVariantMap &in = device.input;
    return QStringLiteral("%1x%2 %3, %4 fps, %5; audio %6 channels, %7 bits, %8 Hz")
        .arg(in.value(QStringLiteral("width")).toString(),
             in.value(QStringLiteral("height")).toString(),
             in.value(QStringLiteral("interlaced")).toBool() ? QStringLiteral("interlaced")
                                                             : QStringLiteral("progressive"),
             QString::number(in.value(QStringLiteral("frameRate")).toDouble(), 'f', 2),
             shown(in.value(QStringLiteral("colourSpace")).toString()),
             in.value(QStringLiteral("audioChannels")).toString(),
             in.value(QStringLiteral("audioBitsPerSample")).toString(),
             in.value(QStringLiteral("audioSampleRate")).toString());
}

} // namespace

QString listName(const DeviceRecord &device)
{
    return deviceListName(shown(device.deviceName), shown(device.firmwareVersion),
                          shown(serialNumber(device)));
}

// The serial and the hardware ID become null when empty, while the signal is always a text because
// its default is "no signal".
QJsonObject listEntry(const DeviceRecord &device)
{
    return {
        {QStringLiteral("number"), device.number},
        {QStringLiteral("name"), listName(device)},
        {QStringLiteral("hardwareId"), known(device.hardwareId)},
        {QStringLiteral("serial"), known(device.serialText)},
        {QStringLiteral("signal"), device.signal},
    };
}

QString listLine(const DeviceRecord &device)
{
    return QStringList{QString::number(device.number), listName(device), shown(device.hardwareId),
                       shown(device.serialText), device.signal}
        .join(QLatin1Char('\t'));
}

QString unopenedSentence(const UnopenedDevice &device)
{
    return QStringLiteral("Device %1 (hardware ID %2) did not open.")
        .arg(device.number)
        .arg(device.hardwareId);
}

// With a block present, an index outside the label list shows as its number through labelAt.
QString preferredEdidLabel(const DeviceRecord &device)
{
    // The choice is known from the block the device holds; without it, it is not.
    if (device.edid.isEmpty())
        return unknownText();
    return labelAt(preferredEdidLabels(), device.preferredEdid);
}

// All four values are built first, and each one named in unanswered is then set to null. A value
// is nulled only when its key equals the setting:: name the roster inserted; unanswered names that
// are not keys here are ignored.
QJsonObject settings(const DeviceRecord &device)
{
    QJsonObject values{
        {QStringLiteral("audio-input"),
         labelAt(audioInputLabels(device.hardwareId), int(device.audioInput))},
        {QStringLiteral("volume"), device.volume},
        {QStringLiteral("transfer-pipe"), labelAt(transferPipeLabels(), int(device.transferPipe))},
        {QStringLiteral("output"), fixedOutputText(device.output)},
    };
    for (const QString &unknown : device.unanswered) {
        if (values.contains(unknown))
            values.insert(unknown, QJsonValue());
    }
    // Only what set can change on this model, so the object can be copied to its kind.
    if (offersPreferredEdid(device.hardwareId)) {
        values.insert(QStringLiteral("edid"), preferredEdidLabel(device));
        // A custom EDID is not a file anyone knows, so its bytes come along.
        if (device.preferredEdid == 0 && !device.edid.isEmpty())
            values.insert(QStringLiteral("edidData"), QString::fromLatin1(device.edid.toHex()));
    }
    return values;
}

// Builds on listEntry, so the list and show outputs share number, name, hardwareId, serial and
// signal.
QJsonObject details(const DeviceRecord &device)
{
    QJsonObject object = listEntry(device);
    object.insert(QStringLiteral("deviceName"), known(device.deviceName));
    object.insert(QStringLiteral("firmwareVersion"), known(device.firmwareVersion));
    object.insert(QStringLiteral("serialNumber"), known(serialNumber(device)));
    object.insert(QStringLiteral("input"),
                  device.input.isEmpty() ? QJsonValue() : QJsonValue(inputFormat(device)));
    object.insert(QStringLiteral("settings"), settings(device));
    return object;
}

// The settings are read back from settings(), so a nulled value becomes an empty text and shows as
// unknown. The Preferred EDID line is built directly and so appears for every model, even when
// settings() has no edid key.
QStringList detailLines(const DeviceRecord &device)
{
    const QJsonObject values = settings(device);
    const auto setting = [&](const char *key) {
        return shown(values.value(QLatin1String(key)).toVariant().toString());
    };
    return {
        QStringLiteral("Device %1: %2").arg(device.number).arg(listName(device)),
        QStringLiteral("  Hardware ID:     %1").arg(shown(device.hardwareId)),
        QStringLiteral("  Firmware:        %1").arg(shown(device.firmwareVersion)),
        QStringLiteral("  Serial:          %1").arg(shown(device.serialText)),
        QStringLiteral("  Input signal:    %1").arg(device.signal),
        QStringLiteral("  Input format:    %1").arg(inputFormatText(device)),
        QStringLiteral("  Preferred EDID:  %1").arg(preferredEdidLabel(device)),
        QStringLiteral("  Audio input:     %1").arg(setting("audio-input")),
        QStringLiteral("  Volume:          %1").arg(setting("volume")),
        QStringLiteral("  Transfer pipe:   %1").arg(setting("transfer-pipe")),
        QStringLiteral("  Output:          %1").arg(setting("output")),
    };
}

} // namespace report
