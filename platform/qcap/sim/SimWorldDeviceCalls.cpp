// The library calls on an open device: capability, custom properties, audio
// input and the current input format, each recorded before it is answered.
#include "SimWorld.h"

#include "DeviceProperties.h"

#include <cstring>

namespace qcapsim {

namespace {
// The capacity includes the terminator: a 300-byte path is cut to 259 bytes plus a zero.
constexpr uint32_t DevicePathCapacity = 260;

QByteArray bytesOf(const void *data, uint32_t size)
{
    // Null data gives an empty array whatever the size.
    return data ? QByteArray(static_cast<const char *>(data), int(size)) : QByteArray();
}

// What a device's faults answer a write to property with, before it is carried
// out; none when the write goes ahead.
std::optional<QRESULT> faultedWrite(const SimDevice &device, uint32_t property)
{
    // Failure is checked first, so a property that both fails and ignores writes answers with an
    // error.
    if (device.failsProperty(property))
        return QCAP_RS_ERROR_GENERAL;
    if (device.ignoresWritesTo(property))
        return QCAP_RS_SUCCESSFUL;
    return std::nullopt;
}
} // namespace

QRESULT World::queryDeviceCap(void *handle, uint32_t *capability, char *devicePath,
                              uint32_t *vendorId, uint32_t *productId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int deviceId = -1;
    const SimDevice *device = deviceOfLocked(handle, &deviceId);
    // Each call is journaled before the handle is checked, so calls on unknown handles appear with
    // device id -1.
    recordLocked(QStringLiteral("QCAP_QUERY_DEVICE_CAP"), deviceId, {});
    // A silent device answers success and leaves every output as the caller passed it.
    if (device && device->readsSilently())
        return QCAP_RS_SUCCESSFUL;
    const QByteArray path = device ? device->devicePath().toLocal8Bit() : QByteArray();
    const QString hardwareId = device ? device->hardwareId() : QString();
    if (capability)
        *capability = 0;
    if (vendorId)
        *vendorId = hardwareId.left(4).toUInt(nullptr, 16);
    if (productId)
        *productId = hardwareId.mid(4, 4).toUInt(nullptr, 16);
    if (devicePath) {
        const uint32_t length = qMin<uint32_t>(uint32_t(path.size()), DevicePathCapacity - 1);
        std::memcpy(devicePath, path.constData(), length);
        devicePath[length] = '\0';
    }
    // An unknown handle still has its outputs zeroed and an empty path written, but the call
    // answers invalid device.
    return device ? QCAP_RS_SUCCESSFUL : QCAP_RS_ERROR_INVALID_DEVICE;
}

QRESULT World::getProperty(void *handle, uint32_t property, uint32_t *value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int deviceId = -1;
    const SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_GET_DEVICE_CUSTOM_PROPERTY"), deviceId, {property});
    // A null output pointer is checked before the device, so it answers invalid parameter even for
    // an unknown handle.
    if (!value)
        return QCAP_RS_ERROR_INVALID_PARAMETER;
    // A failing property wins over a silent device.
    if (device && device->failsProperty(property))
        return QCAP_RS_ERROR_GENERAL;
    if (device && device->readsSilently())
        return QCAP_RS_SUCCESSFUL;
    *value = device ? device->property(property) : 0;
    return device ? QCAP_RS_SUCCESSFUL : QCAP_RS_ERROR_INVALID_DEVICE;
}

QRESULT World::setProperty(void *handle, uint32_t property, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int deviceId = -1;
    SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY"), deviceId, {property, value});
    if (!device)
        return QCAP_RS_ERROR_INVALID_DEVICE;
    if (const std::optional<QRESULT> answer = faultedWrite(*device, property))
        return *answer;
    // True only for a write that started a firmware update.
    if (device->setProperty(property, value)) {
        // The library reads the image when the update starts, as the real one does.
        if (!readFirmwareLocked(deviceId, device->rawBuffer(FirmwarePathProperty))) {
            // An unreadable image ends the update at once with failed progress. The call itself
            // still succeeds, so the caller learns of the failure only by reading the progress.
            device->failFirmwareUpdate();
            return QCAP_RS_SUCCESSFUL;
        }
        // Serial and generation are captured so a step can tell that a newer update or a new world
        // has replaced this one.
        const int serial = device->firmwareUpdateSerial();
        const int generation = m_generation;
        // The first step runs on the world thread one step interval after the write.
        m_thread.post([=] { stepFirmwareUpdate(deviceId, serial, generation); },
                      device->firmwareStepInterval());
    }
    return QCAP_RS_SUCCESSFUL;
}

QRESULT World::getPropertyEx(void *handle, uint32_t property, uint8_t *data, uint32_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int deviceId = -1;
    const SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX"), deviceId, {property, size});
    // Null data is allowed when size is 0.
    if (!data && size > 0)
        return QCAP_RS_ERROR_INVALID_PARAMETER;
    if (!device) {
        // For an unknown device the caller's buffer is zeroed.
        if (size > 0)
            std::memset(data, 0, size);
        return QCAP_RS_ERROR_INVALID_DEVICE;
    }
    if (device->failsProperty(property))
        return QCAP_RS_ERROR_GENERAL;
    if (device->readsSilently())
        return QCAP_RS_SUCCESSFUL;
    const QByteArray bytes = device->buffer(property);
    // Only the shorter of the two lengths is copied, and caller bytes past the stored data are
    // left untouched. A 128-byte EDID read into a 256-byte buffer fills the first 128.
    std::memcpy(data, bytes.constData(), qMin<uint32_t>(uint32_t(bytes.size()), size));
    return QCAP_RS_SUCCESSFUL;
}

QRESULT World::setPropertyEx(void *handle, uint32_t property, const uint8_t *data, uint32_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int deviceId = -1;
    SimDevice *device = deviceOfLocked(handle, &deviceId);
    // The bytes are copied before any check, so refused writes are journaled with their content
    // too.
    const QByteArray bytes = bytesOf(data, size);
    recordLocked(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX"), deviceId, {property, size},
                 bytes);
    if (!data && size > 0)
        return QCAP_RS_ERROR_INVALID_PARAMETER;
    if (!device)
        return QCAP_RS_ERROR_INVALID_DEVICE;
    if (const std::optional<QRESULT> answer = faultedWrite(*device, property))
        return *answer;
    // A refusal from setBuffer, such as a wrong EDID size or a bad slot, answers invalid
    // parameter.
    return device->setBuffer(property, bytes) ? QCAP_RS_SUCCESSFUL
                                              : QCAP_RS_ERROR_INVALID_PARAMETER;
}

QRESULT World::getAudioInput(void *handle, uint32_t *input)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int deviceId = -1;
    const SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_GET_AUDIO_INPUT"), deviceId, {});
    if (!input)
        return QCAP_RS_ERROR_INVALID_PARAMETER;
    // Audio input faults are looked up under the audio input property, just as writes are.
    if (device && device->failsProperty(AudioInputProperty))
        return QCAP_RS_ERROR_GENERAL;
    if (device && device->readsSilently())
        return QCAP_RS_SUCCESSFUL;
    *input = device ? device->audioInput() : 0;
    return device ? QCAP_RS_SUCCESSFUL : QCAP_RS_ERROR_INVALID_DEVICE;
}

QRESULT World::setAudioInput(void *handle, uint32_t input)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int deviceId = -1;
    SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_SET_AUDIO_INPUT"), deviceId, {input});
    if (!device)
        return QCAP_RS_ERROR_INVALID_DEVICE;
    // The library's audio input counts as property 255 for the faults.
    if (const std::optional<QRESULT> answer = faultedWrite(*device, AudioInputProperty))
        return *answer;
    // Only the library-side value changes, and the property map is left alone.
    device->setAudioInput(input);
    return QCAP_RS_SUCCESSFUL;
}

QRESULT World::currentInputFormat(void *handle, uint32_t *colourSpace, uint32_t *width,
                                  uint32_t *height, QBOOL *interlaced, double *frameRate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int deviceId = -1;
    const SimDevice *device = deviceOfLocked(handle, &deviceId);
    recordLocked(QStringLiteral("QCAP_GET_VIDEO_CURRENT_INPUT_FORMAT"), deviceId, {});
    // There is no fault check here, only the silent-read check.
    if (device && device->readsSilently())
        return QCAP_RS_SUCCESSFUL;
    // currentFormat returns a configured answer when one was set, instead of the device's input.
    const InputFormat format = device ? device->currentFormat() : InputFormat();
    const bool known = device != nullptr;
    if (colourSpace)
        *colourSpace = known ? format.colourSpace : 0;
    if (width)
        *width = known ? format.width : 0;
    if (height)
        *height = known ? format.height : 0;
    if (interlaced)
        *interlaced = known ? format.interlaced : 0;
    if (frameRate)
        *frameRate = known ? format.frameRate : 0.0;
    return known ? QCAP_RS_SUCCESSFUL : QCAP_RS_ERROR_INVALID_DEVICE;
}

} // namespace qcapsim
