// The engine slots that write one device's settings. Each resolves its device
// with the registry rule and drops the request when there is none, or when the
// device's firmware is being updated. A write is confirmed: the setting is read
// back and answered with its echo action, so the window shows what the device
// holds; a refused write or read-back is answered with deviceWriteFailed.
#include "Edid.h"
#include "EngineLog.h"
#include "QcapDevice.h"
#include "QcapEngine.h"
#include "SettingChoices.h"
#include "SettingWrites.h"

#include <cmath>

namespace {

// The slot all preferred-EDID writes go to.
constexpr uint32_t preferredEdidSlot = 1;
constexpr int customEdidIndex = 0;

// The file for a preferred-EDID index: the built-in file for 1..10, the user's
// file for 0, none (empty) for anything else, including non-integral numbers.
QString edidFileForIndex(const QVariant &index, const QString &filePath)
{
    bool isNumber = false;
    const double number = index.toDouble(&isNumber);
    if (!isNumber || number != std::trunc(number))
        return QString();
    if (number == customEdidIndex)
        return filePath;
    if (number < firstBuiltInEdidIndex || number > lastBuiltInEdidIndex)
        return QString();
    return builtInEdidFolder() + QLatin1Char('/') + builtInEdidFileName(static_cast<int>(number));
}

} // namespace

void QcapEngine::setPreferredEdid(QVariant id, QVariant index, QString filePath)
{
    QcapDevice *device = settableDeviceAt(id, "preferred EDID");
    if (!device)
        return;
    const QString file = edidFileForIndex(index, filePath);
    if (file.isEmpty() || !taken(id, setting::edid, device->writeEdidFile(file, preferredEdidSlot)))
        return;
    bool answered = false;
    const QByteArray block = device->readEdid(preferredEdidSlot, &answered);
    if (taken(id, setting::edid, answered))
        emit preferredEdid(id, builtInEdidIndex(builtInEdidFolder(), block));
}

void QcapEngine::setDeviceAudioInput(QVariant id, QVariant index)
{
    QcapDevice *device = settableDeviceAt(id, "audio input");
    if (device && taken(id, setting::audioInput, device->writeAudioInput(index.toUInt())))
        echoReadBack(id, setting::audioInput, *device, &QcapDevice::readAudioInput,
                     &QcapEngine::deviceAudioInput);
}

void QcapEngine::setDeviceAudioVolume(QVariant id, QVariant volume)
{
    QcapDevice *device = settableDeviceAt(id, "audio volume");
    if (device &&
        taken(id, setting::volume, device->writeAudioVolume(static_cast<int>(volume.toUInt()))))
        echoReadBack(id, setting::volume, *device, &QcapDevice::readAudioVolume,
                     &QcapEngine::deviceAudioVolume);
}

void QcapEngine::setTransferPipe(QVariant id, QVariant index)
{
    QcapDevice *device = settableDeviceAt(id, "transfer pipe");
    if (device && taken(id, setting::transferPipe, device->writeTransferPipe(index.toUInt())))
        echoReadBack(id, setting::transferPipe, *device, &QcapDevice::readTransferPipe,
                     &QcapEngine::deviceTransferPipe);
}

// The USB names are not read back: the host sees them after the device is
// plugged in again.
void QcapEngine::setDeviceName(QVariant id, QString name)
{
    if (!isWritableDeviceName(name))
        return;
    if (QcapDevice *device = settableDeviceAt(id, "device name"))
        taken(id, setting::name, device->writeDeviceName(name));
}

void QcapEngine::setFixedSingleCustomizedResolution(QVariant id, QVariant enable, QVariant width,
                                                    QVariant height, QVariant framerate)
{
    QcapDevice *device = settableDeviceAt(id, "fixed resolution");
    if (!device || !taken(id, setting::output,
                          device->writeFixedResolution(enable.toBool(), width.toUInt(),
                                                       height.toUInt(), framerate.toUInt())))
        return;
    bool answered = false;
    const FixedResolution held = device->readFixedResolution(&answered);
    if (taken(id, setting::output, answered))
        emit fixedSingleCustomizedResolution(id, held.enable, uint(held.width), uint(held.height),
                                             uint(held.framerate));
}

template <typename Value>
void QcapEngine::echoReadBack(const QVariant &id, const QString &setting, QcapDevice &device,
                              Value (QcapDevice::*read)(bool *),
                              void (QcapEngine::*echo)(QVariant, QVariant))
{
    bool answered = false;
    const Value held = (device.*read)(&answered);
    if (taken(id, setting, answered))
        emit(this->*echo)(id, held);
}

bool QcapEngine::taken(const QVariant &id, const QString &setting, bool succeeded)
{
    if (!succeeded) {
        // The window and vexonctl tell the user; this is for the log.
        qCDebug(lcEngine).noquote()
            << "device" << id.toUInt() << "did not take the new" << settingWords(setting);
        emit deviceWriteFailed(id, setting);
    }
    return succeeded;
}

QcapDevice *QcapEngine::settableDeviceAt(const QVariant &id, const char *setting) const
{
    QcapDevice *device = deviceAt(id);
    if (device && device->isUpdatingFirmware()) {
        qCWarning(lcEngine).noquote() << "the" << setting << "of device" << device->id()
                                      << "is not written: its firmware is being updated";
        return nullptr;
    }
    return device;
}

void QcapEngine::updateFirmware(QVariant id, QString path)
{
    if (path.isEmpty())
        return;
    if (QcapDevice *device = deviceAt(id))
        device->startFirmwareUpdate(path);
}
