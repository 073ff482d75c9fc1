// The capture library's calls made directly, as the engine makes them, for the
// tests of the simulated world itself.
#pragma once

#include "qcap.h"

#include <QByteArray>

#include <cstdint>

namespace testsupport {

// The model every device of the default world opens as.
inline constexpr char DeviceModel[] = "RX5120 USB";

// A handle on the `number`th device of the model; null when opening failed.
void *openDevice(uint32_t number = 0);
// A plain custom property; 0 when the read failed.
uint32_t readProperty(void *handle, uint32_t property);
// `size` bytes of a byte-buffer custom property, zeros where nothing was read.
QByteArray readBuffer(void *handle, uint32_t property, uint32_t size);
QRESULT writeBuffer(void *handle, uint32_t property, const QByteArray &bytes);
// The serial text (property 27) up to its first zero.
QByteArray serialOf(void *handle);

} // namespace testsupport
