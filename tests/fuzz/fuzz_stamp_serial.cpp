// Feeds arbitrary images and serial texts to the serial stamping. A refused
// image must stay byte for byte as it was; a stamped one may differ only in the
// low bytes of the descriptor's 13 characters and in the checksum word, which
// must then be the sum of the data words. The descriptor is found here again,
// by its own rule: the last 00 00 1C 03 whose four bytes and 26 character bytes
// all lie inside one section's data.
#include "FirmwareImage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

quint32 wordAt(const QByteArray &image, qint64 offset)
{
    return qFromLittleEndian<quint32>(image.constData() + offset);
}

// The sum of the data words of an image the stamping accepted, walked here
// again so that the property does not rest on the code under test.
quint32 sumOfDataWords(const QByteArray &image)
{
    quint32 sum = 0;
    qint64 offset = 4;
    for (quint32 words = wordAt(image, offset); words != 0; words = wordAt(image, offset)) {
        for (quint32 word = 0; word < words; ++word)
            sum += wordAt(image, offset + 8 + 4 * qint64(word));
        offset += 8 + 4 * qint64(words);
    }
    return sum;
}

struct Span
{
    qint64 begin;
    qint64 end;
};

// The data spans of an image the stamping accepted.
QList<Span> dataSpans(const QByteArray &image)
{
    QList<Span> spans;
    qint64 offset = 4;
    for (quint32 words = wordAt(image, offset); words != 0; words = wordAt(image, offset)) {
        spans.append({offset + 8, offset + 8 + 4 * qint64(words)});
        offset += 8 + 4 * qint64(words);
    }
    return spans;
}

// Position of the descriptor's first character, -1 when there is none.
qint64 descriptorCharacters(const QByteArray &image)
{
    qint64 found = -1;
    for (const Span &span : dataSpans(image)) {
        for (qint64 at = span.begin; at + 30 <= span.end; ++at) {
            const bool marker = image[int(at)] == '\0' && image[int(at + 1)] == '\0' &&
                                image[int(at + 2)] == '\x1C' && image[int(at + 3)] == '\x03';
            if (marker && at + 4 > found)
                found = at + 4;
        }
    }
    return found;
}

bool isSerialLowByte(qint64 at, qint64 characters)
{
    return at >= characters && at < characters + 26 && (at - characters) % 2 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how many of the following bytes form the serial.
    const size_t serialSize = data[0] % 20;
    if (size < 1 + serialSize)
        return 0;
    const QString serial =
        QString::fromLatin1(reinterpret_cast<const char *>(data + 1), int(serialSize));
    const QByteArray original(reinterpret_cast<const char *>(data + 1 + serialSize),
                              int(size - 1 - serialSize));

    QByteArray image = original;
    const FirmwareImageCheck before = checkFirmwareImage(original);
    const bool stamped = stampSerial(image, serial);
    if (image.size() != original.size())
        __builtin_trap();
    if (!stamped) {
        if (image != original || (before.ok && descriptorCharacters(original) >= 0))
            __builtin_trap();
        return 0;
    }
    if (!before.ok || before.serialDescriptor < 0)
        __builtin_trap();

    const qint64 characters = descriptorCharacters(original);
    if (characters < 0)
        __builtin_trap();
    const qint64 checksumWord = image.size() - 4;
    const QByteArray serialBytes = serial.toLatin1();
    for (qint64 at = 0; at < image.size(); ++at) {
        if (at >= checksumWord)
            continue;
        if (isSerialLowByte(at, characters)) {
            const qint64 j = (at - characters) / 2;
            const char expected =
                j < serialBytes.size() ? serialBytes[int(j)] : (j == 0 ? '0' : '\0');
            if (image[int(at)] != expected)
                __builtin_trap();
        } else if (image[int(at)] != original[int(at)]) {
            __builtin_trap();
        }
    }
    if (wordAt(image, checksumWord) != sumOfDataWords(image) || !checkFirmwareImage(image).ok)
        __builtin_trap();
    return 0;
}
