#include "FirmwareImage.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace {

// Two zero bytes, then the header of a 28-byte USB string descriptor.
const char descriptorMarker[] = {'\x00', '\x00', '\x1C', '\x03'};
constexpr int descriptorMarkerSize = 4;
constexpr int serialCharacters = 13;
constexpr qint64 wordSize = 4;
// The checksum word fills the last four bytes of the image.
constexpr int checksumSize = 4;
// The first section header follows the four-byte image header.
constexpr qint64 firstSectionOffset = 4;

quint32 wordAt(const QByteArray &image, qint64 offset)
{
    return qFromLittleEndian<quint32>(image.constData() + offset);
}

// The sum of all section data words, or false when a section header or its data
// lies past the end of the image.
bool sectionChecksum(const QByteArray &image, quint32 &sum)
{
    const qint64 size = image.size();
    sum = 0;
    qint64 offset = firstSectionOffset;
    while (true) {
        if (offset + wordSize > size)
            return false;
        const qint64 words = wordAt(image, offset);
        if (words == 0)
            return true;
        const qint64 data = offset + 2 * wordSize;
        const qint64 end = data + words * wordSize;
        if (end > size)
            return false;
        for (qint64 at = data; at < end; at += wordSize)
            sum += wordAt(image, at);
        offset = end;
    }
}

} // namespace

bool stampSerial(QByteArray &image, const QString &serialText)
{
    const int size = image.size();
    if (size <= descriptorMarkerSize)
        return false;
    const int marker = image.lastIndexOf(QByteArray(descriptorMarker, descriptorMarkerSize),
                                         size - descriptorMarkerSize - 1);
    if (marker < 0)
        return false;
    const qint64 characters = qint64(marker) + descriptorMarkerSize;
    // The low byte of the last character must lie inside the image.
    if (characters + 2 * (serialCharacters - 1) >= size)
        return false;
    quint32 unused = 0;
    if (!sectionChecksum(image, unused))
        return false;

    const QByteArray serial = serialText.toLatin1();
    for (int j = 0; j < serialCharacters; ++j) {
        const char filler = j == 0 ? '0' : '\0';
        image[int(characters) + 2 * j] = j < serial.size() ? serial[j] : filler;
    }

    quint32 sum = 0;
    sectionChecksum(image, sum);
    if (sum != 0) {
        for (int byte = 0; byte < checksumSize; ++byte)
            image[size - checksumSize + byte] = char(sum >> (8 * byte));
    }
    return true;
}

void stampSerialIntoImage(const QString &serialText, const QString &path)
{
    QFile file(path);
    // Read-and-write access is what decides whether the image may be stamped.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return;
    QByteArray image = file.readAll();
    file.close();
    if (!stampSerial(image, serialText))
        return;
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly))
        return;
    save.write(image);
    save.commit();
}
