// The engine slots that write one device's settings. Each resolves its device
// with the registry rule and drops the request when there is none, or when the
// device's firmware is being updated.
#include "Edid.h"
#include "EngineLog.h"
#include "QcapDevice.h"
#include "QcapEngine.h"
#include "SettingChoices.h"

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
    if (file.isEmpty())
        return;
    device->writeEdidFile(file, preferredEdidSlot);
}

void QcapEngine::setDeviceAudioInput(QVariant id, QVariant index)
{
    if (QcapDevice *device = settableDeviceAt(id, "audio input"))
        device->writeAudioInput(index.toUInt());
}

void QcapEngine::setDeviceAudioVolume(QVariant id, QVariant volume)
{
    if (QcapDevice *device = settableDeviceAt(id, "audio volume"))
        device->writeAudioVolume(static_cast<int>(volume.toUInt()));
}

void QcapEngine::setTransferPipe(QVariant id, QVariant index)
{
    if (QcapDevice *device = settableDeviceAt(id, "transfer pipe"))
        device->writeTransferPipe(index.toUInt());
}

void QcapEngine::setDeviceName(QVariant id, QString name)
{
    if (!isWritableDeviceName(name))
        return;
    if (QcapDevice *device = settableDeviceAt(id, "device name"))
        device->writeDeviceName(name);
}

void QcapEngine::setFixedSingleCustomizedResolution(QVariant id, QVariant enable, QVariant width,
                                                    QVariant height, QVariant framerate)
{
    if (QcapDevice *device = settableDeviceAt(id, "fixed resolution"))
        device->writeFixedResolution(enable.toBool(), width.toUInt(), height.toUInt(),
                                     framerate.toUInt());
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
