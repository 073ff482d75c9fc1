/*
 * Turns a fixed output resolution into the text a person sees, and packs or unpacks the three
 * numbers of the device's 12-byte record, each a little-endian 32-bit value at offsets 0, 4 and 8.
 * The enable flag is not part of the record, so decoding leaves it untouched.
 */
#include "FixedResolution.h"

#include <QtEndian>

QString fixedOutputText(const FixedResolution &output)
{
    if (!output.enable)
        return QStringLiteral("off");
    // A disabled output reads "off" whatever its numbers hold; otherwise width 1920, height 1080
    // and rate 60 give "1920x1080@60".
    return QStringLiteral("%1x%2@%3").arg(output.width).arg(output.height).arg(output.framerate);
}

QByteArray encodeResolutionRecord(uint32_t width, uint32_t height, uint32_t framerate)
{
    QByteArray record(resolutionRecordSize, '\0');
    auto *bytes = reinterpret_cast<uchar *>(record.data());
    qToLittleEndian<quint32>(width, bytes);
    qToLittleEndian<quint32>(height, bytes + 4);
    qToLittleEndian<quint32>(framerate, bytes + 8);
    return record;
}

void decodeResolutionRecord(const QByteArray &record, FixedResolution &resolution)
{
    // A short record reads as zero-filled, so every field is read from a full copy.
    QByteArray full = record.left(resolutionRecordSize);
    // A 5-byte record gets 7 zero bytes: width comes from its first four bytes, its fifth byte
    // becomes the low byte of height, and frame rate reads 0. Bytes past the twelfth are dropped
    // by left().
    full.append(QByteArray(resolutionRecordSize - full.size(), '\0'));
    const auto *bytes = reinterpret_cast<const uchar *>(full.constData());
    resolution.width = qFromLittleEndian<quint32>(bytes);
    resolution.height = qFromLittleEndian<quint32>(bytes + 4);
    resolution.framerate = qFromLittleEndian<quint32>(bytes + 8);
}
