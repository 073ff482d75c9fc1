// The setting operations of one device: EDID, audio input and volume, transfer
// pipe, USB names and the fixed output resolution, each a custom property.
#include "DeviceNames.h"
#include "Edid.h"
#include "QcapDevice.h"
#include "SupportedDevices.h"
#include "VolumeScale.h"

#include "qcap.h"

namespace {

enum Property : uint32_t {
    TransferPipe = 10,
    FixedResolutionSwitch = 215,
    FixedResolutionRecord = 233,
    AudioVolume = 251,
    AudioInput = 255,
    EdidTransfer = 965,
    EdidTransferMode = 968,
    EdidSlot = 978,
    NameCommit = 1200,
    VideoFunctionName = 1201,
    AudioFunctionName = 1202,
};

// The model that carries its audio input as a custom property.
constexpr QLatin1String propertyAudioModel = familyModelName;
constexpr uint32_t firstEdidSlot = 1;
constexpr uint32_t lastEdidSlot = 4;
// Property 10 reads 1 for isochronous transfers; the write uses 0 for bulk.
constexpr uint32_t isochronousPipeValue = 1;
constexpr uint32_t bulkPipeIndex = 1;

void setBytes(void *handle, uint32_t property, const QByteArray &bytes)
{
    QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX(handle, property,
                                       reinterpret_cast<const uint8_t *>(bytes.constData()),
                                       static_cast<uint32_t>(bytes.size()));
}

QByteArray getBytes(void *handle, uint32_t property, int size)
{
    QByteArray bytes(size, '\0');
    QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX(handle, property, reinterpret_cast<uint8_t *>(bytes.data()),
                                       static_cast<uint32_t>(size));
    return bytes;
}

uint32_t getValue(void *handle, uint32_t property)
{
    uint32_t value = 0;
    QCAP_GET_DEVICE_CUSTOM_PROPERTY(handle, property, &value);
    return value;
}

} // namespace

QByteArray QcapDevice::readEdid(uint32_t slot)
{
    QByteArray block(edidBlockSize, '\0');
    if (slot >= firstEdidSlot && slot <= lastEdidSlot) {
        QCAP_SET_DEVICE_CUSTOM_PROPERTY(m_handle, EdidSlot, slot);
        QCAP_SET_DEVICE_CUSTOM_PROPERTY(m_handle, EdidTransferMode, 0);
        block = getBytes(m_handle, EdidTransfer, edidBlockSize);
    }
    emit edidBinaryData(QVariant::fromValue(m_id), edidHexDump(block));
    return block;
}

void QcapDevice::writeEdidFile(const QString &path, uint32_t slot)
{
    const QByteArray block = readFileOfExactSize(path, edidBlockSize);
    if (block.isEmpty())
        return;
    QCAP_SET_DEVICE_CUSTOM_PROPERTY(m_handle, EdidSlot, slot);
    QCAP_SET_DEVICE_CUSTOM_PROPERTY(m_handle, EdidTransferMode, 0);
    setBytes(m_handle, EdidTransfer, block);
}

uint32_t QcapDevice::readAudioInput()
{
    if (m_modelName == propertyAudioModel)
        return getValue(m_handle, AudioInput);
    uint32_t index = 0;
    QCAP_GET_AUDIO_INPUT(m_handle, &index);
    return index;
}

void QcapDevice::writeAudioInput(uint32_t index)
{
    if (m_modelName == propertyAudioModel)
        QCAP_SET_DEVICE_CUSTOM_PROPERTY(m_handle, AudioInput, index);
    else
        QCAP_SET_AUDIO_INPUT(m_handle, index);
}

int QcapDevice::readAudioVolume()
{
    return levelToVolume(getValue(m_handle, AudioVolume));
}

void QcapDevice::writeAudioVolume(int volume)
{
    QCAP_SET_DEVICE_CUSTOM_PROPERTY(m_handle, AudioVolume, volumeToLevel(volume));
}

uint32_t QcapDevice::readTransferPipe()
{
    // Products with "56" in their ID's last four characters are isochronous
    // only; the device is not asked.
    if (hardwareId().right(4).contains(QLatin1String("56")))
        return 0;
    return getValue(m_handle, TransferPipe) == isochronousPipeValue ? 0 : 1;
}

void QcapDevice::writeTransferPipe(uint32_t index)
{
    QCAP_SET_DEVICE_CUSTOM_PROPERTY(m_handle, TransferPipe,
                                    index == bulkPipeIndex ? 0 : isochronousPipeValue);
}

void QcapDevice::writeDeviceName(const QString &name)
{
    setBytes(m_handle, VideoFunctionName, name.toLocal8Bit());
    setBytes(m_handle, AudioFunctionName, audioNameFor(name).toLocal8Bit());
    QCAP_SET_DEVICE_CUSTOM_PROPERTY(m_handle, NameCommit, 1);
}

FixedResolution QcapDevice::readFixedResolution()
{
    FixedResolution resolution;
    resolution.enable = getValue(m_handle, FixedResolutionSwitch) == 1;
    if (resolution.enable)
        decodeResolutionRecord(getBytes(m_handle, FixedResolutionRecord, resolutionRecordSize),
                               resolution);
    return resolution;
}

void QcapDevice::writeFixedResolution(bool enable, uint32_t width, uint32_t height,
                                      uint32_t framerate)
{
    QCAP_SET_DEVICE_CUSTOM_PROPERTY(m_handle, FixedResolutionSwitch, enable ? 1 : 0);
    setBytes(m_handle, FixedResolutionRecord, encodeResolutionRecord(width, height, framerate));
}
