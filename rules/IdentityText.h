// Texts of a device's identity as the device list shows them, and the rule for
// texts the capture library writes into our buffers.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// A text the capture library wrote into a buffer: the bytes before the first
// zero byte (all of them when there is none), in the local 8-bit encoding.
QString libraryText(const QByteArray &buffer);

// "22.07.12" from the firmware version property: bits 0-7, 8-15 and 16-23 as
// decimals of at least two digits; 0 reads "00.00.00".
QString firmwareVersionText(uint32_t value);

// The device's serial text from its 19-byte serial buffer: the first 13 bytes,
// up to the first zero byte among them.
QString serialTextFromBuffer(const QByteArray &buffer);

// The serial number the device list shows: the first 6 characters of the
// serial text, or "000000" when it is shorter.
QString serialNumberText(const QString &serialText);

// A device's line in the device list: "Vexon HD+ (22.07.12) [VXH220]".
QString deviceListName(const QString &deviceName, const QString &firmwareVersion,
                       const QString &serialNumber);
