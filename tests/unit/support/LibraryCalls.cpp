/*
 * Thin wrappers that call the capture library directly for tests of the simulated world. Each
 * helper takes a handle from openDevice and turns a status-returning call into a plain value, or
 * hands the status back in writeBuffer's case. Callers must open a device first and pass its
 * handle to the reads and writes.
 */
#include "LibraryCalls.h"

namespace testsupport {

void *openDevice(uint32_t number)
{
    void *handle = nullptr;
    if (QCAP_CREATE(DeviceModel, number, nullptr, &handle, 0, 0) != QCAP_RS_SUCCESSFUL)
        return nullptr;
    return handle;
}

uint32_t readProperty(void *handle, uint32_t property)
{
    uint32_t value = 0;
    QCAP_GET_DEVICE_CUSTOM_PROPERTY(handle, property, &value);
    return value;
}

QByteArray readBuffer(void *handle, uint32_t property, uint32_t size)
{
    QByteArray bytes(int(size), '\0');
    QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX(handle, property, reinterpret_cast<uint8_t *>(bytes.data()),
                                       size);
    return bytes;
}

QRESULT writeBuffer(void *handle, uint32_t property, const QByteArray &bytes)
{
    return QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX(handle, property,
                                              reinterpret_cast<const uint8_t *>(bytes.constData()),
                                              uint32_t(bytes.size()));
}

QByteArray serialOf(void *handle)
{
    // Asks for 19 bytes and keeps the first 13; the char-pointer constructor then stops at the
    // first zero byte. A serial that fills all 13 bytes keeps all 13, and a shorter one loses its
    // zero padding.
    return QByteArray(readBuffer(handle, 27, 19).left(13).constData()); // up to the first zero
}

} // namespace testsupport
