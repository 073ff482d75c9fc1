/*
 * Turns the raw values the capture library reports about a device into the texts of its
 * device-list line: buffers are cut at their first zero byte, the firmware property becomes three
 * two-digit numbers, and the serial is cut to six characters.
 */
#include "IdentityText.h"

QString libraryText(const QByteArray &buffer)
{
    const int end = buffer.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? buffer : buffer.left(end));
}

QString firmwareVersionText(uint32_t value)
{
    if (value == 0)
        return QStringLiteral("00.00.00");
    const auto part = [value](int shift) {
        // Pads to two digits, so a byte of 7 reads "07"; a byte above 99 still shows all three
        // digits.
        return QStringLiteral("%1").arg((value >> shift) & 0xFF, 2, 10, QLatin1Char('0'));
    };
    // The low byte comes first: 0x0C0716 gives part(0) = 22, part(8) = 7 and part(16) = 12, so
    // "22.07.12"; bits 24-31 are never shown.
    return part(0) + QLatin1Char('.') + part(8) + QLatin1Char('.') + part(16);
}

QString serialTextFromBuffer(const QByteArray &buffer)
{
    // Cutting to 13 bytes before the zero search means a buffer with no zero byte among them still
    // yields at most 13 characters.
    constexpr int serialLength = 13;
    return libraryText(buffer.left(serialLength));
}

QString serialNumberText(const QString &serialText)
{
    constexpr int shownLength = 6;
    // Short serials, including the empty text of a buffer that starts with a zero byte, all show
    // the same placeholder.
    if (serialText.size() < shownLength)
        return QStringLiteral("000000");
    return serialText.left(shownLength);
}

QString deviceListName(const QString &deviceName, const QString &firmwareVersion,
                       const QString &serialNumber)
{
    return QStringLiteral("%1 (%2) [%3]").arg(deviceName, firmwareVersion, serialNumber);
}
