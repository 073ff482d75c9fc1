// The setting operations of one device: EDID, audio input and volume, transfer
// pipe, USB names and the fixed output resolution, each a custom property.
#include "DeviceNames.h"
#include "Edid.h"
#include "EdidSummary.h"
#include "LibraryCall.h"
#include "QcapDevice.h"
#include "RegularFile.h"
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

bool setValue(void *handle, uint32_t property, uint32_t value)
{
    return succeeded(QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, property, value));
}

bool setBytes(void *handle, uint32_t property, const QByteArray &bytes)
{
    return succeeded(QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX(
        handle, property, reinterpret_cast<const uint8_t *>(bytes.constData()),
        static_cast<uint32_t>(bytes.size())));
}

// A read's out-value starts at a number no device reports, so that a device
// that returns without filling it in is told from one that answers; either
// way an unanswered read gives zero.
constexpr uint32_t notFilledIn = 0xFFFFFFFFu;

// Zero for a value the device did not fill in; whether it answered goes to
// *answered, when it is given.
uint32_t answeredValue(bool succeeded, uint32_t value, bool *answered)
{
    const bool read = succeeded && value != notFilledIn;
    if (answered)
        *answered = read;
    return read ? value : 0;
}

// A read's bytes start at zero, so an unanswered read gives zeros; whether the
// library succeeded goes to *answered, when it is given.
QByteArray getBytes(void *handle, uint32_t property, int size, bool *answered)
{
    QByteArray bytes(size, '\0');
    const bool read = succeeded(QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX(
        handle, property, reinterpret_cast<uint8_t *>(bytes.data()), static_cast<uint32_t>(size)));
    if (answered)
        *answered = read;
    return bytes;
}

uint32_t getValue(void *handle, uint32_t property, bool *answered)
{
    uint32_t value = notFilledIn;
    const bool read = succeeded(QCAP_GET_DEVICE_CUSTOM_PROPERTY(handle, property, &value));
    return answeredValue(read, value, answered);
}

// Selects the EDID slot for the transfer that follows.
bool selectEdidSlot(void *handle, uint32_t slot)
{
    return setValue(handle, EdidSlot, slot) && setValue(handle, EdidTransferMode, 0);
}

} // namespace

QByteArray QcapDevice::readEdid(uint32_t slot, bool *answered)
{
    QByteArray block(edidBlockSize, '\0');
    bool read = true;
    if (slot >= firstEdidSlot && slot <= lastEdidSlot) {
        read = selectEdidSlot(m_handle, slot);
        if (read)
            block = getBytes(m_handle, EdidTransfer, edidBlockSize, &read);
    }
    if (answered)
        *answered = read;
    emit edidBinaryData(QVariant::fromValue(m_id), edidHexDump(block));
    return block;
}

bool QcapDevice::writeEdidFile(const QString &path, uint32_t slot)
{
    // A monitor's 128-byte EDID is written as 256 bytes that keep sound coming.
    const RegularFileRead file = readRegularFile(path, edidBlockSize);
    const QByteArray block =
        file.result == RegularFileRead::Read ? edidBlockToWrite(file.content) : QByteArray();
    if (block.isEmpty())
        return false;
    return selectEdidSlot(m_handle, slot) && setBytes(m_handle, EdidTransfer, block);
}

uint32_t QcapDevice::readAudioInput(bool *answered)
{
    if (m_modelName == propertyAudioModel)
        return getValue(m_handle, AudioInput, answered);
    uint32_t index = notFilledIn;
    const bool read = succeeded(QCAP_GET_AUDIO_INPUT(m_handle, &index));
    return answeredValue(read, index, answered);
}

bool QcapDevice::writeAudioInput(uint32_t index)
{
    if (m_modelName == propertyAudioModel)
        return setValue(m_handle, AudioInput, index);
    return succeeded(QCAP_SET_AUDIO_INPUT(m_handle, index));
}

int QcapDevice::readAudioVolume(bool *answered)
{
    return levelToVolume(getValue(m_handle, AudioVolume, answered));
}

bool QcapDevice::writeAudioVolume(int volume)
{
    return setValue(m_handle, AudioVolume, volumeToLevel(volume));
}

uint32_t QcapDevice::readTransferPipe(bool *answered)
{
    // Products with "56" in their ID's last four characters are isochronous
    // only; the device is not asked.
    if (hardwareId().right(4).contains(QLatin1String("56"))) {
        if (answered)
            *answered = true;
        return 0;
    }
    return getValue(m_handle, TransferPipe, answered) == isochronousPipeValue ? 0 : 1;
}

bool QcapDevice::writeTransferPipe(uint32_t index)
{
    return setValue(m_handle, TransferPipe, index == bulkPipeIndex ? 0 : isochronousPipeValue);
}

bool QcapDevice::writeDeviceName(const QString &name)
{
    return setBytes(m_handle, VideoFunctionName, name.toLocal8Bit()) &&
           setBytes(m_handle, AudioFunctionName, audioNameFor(name).toLocal8Bit()) &&
           setValue(m_handle, NameCommit, 1);
}

FixedResolution QcapDevice::readFixedResolution(bool *answered)
{
    FixedResolution resolution;
    bool read = false;
    resolution.enable = getValue(m_handle, FixedResolutionSwitch, &read) == 1;
    if (read && resolution.enable)
        decodeResolutionRecord(
            getBytes(m_handle, FixedResolutionRecord, resolutionRecordSize, &read), resolution);
    if (answered)
        *answered = read;
    return resolution;
}

bool QcapDevice::writeFixedResolution(bool enable, uint32_t width, uint32_t height,
                                      uint32_t framerate)
{
    return setValue(m_handle, FixedResolutionSwitch, enable ? 1 : 0) &&
           setBytes(m_handle, FixedResolutionRecord,
                    encodeResolutionRecord(width, height, framerate));
}
