#include "FirmwareImage.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QtEndian>

namespace {

// Two zero bytes, then the header of a 28-byte USB string descriptor.
const char descriptorMarker[] = {'\x00', '\x00', '\x1C', '\x03'};
constexpr int descriptorMarkerSize = 4;
constexpr int serialCharacters = 13;
constexpr qint64 serialBytes = 2 * serialCharacters;
constexpr qint64 wordSize = 4;
// The first section header follows the four-byte image header.
constexpr qint64 firstSectionOffset = 4;
// A section header and the end-of-sections header: a length word and an address word.
constexpr qint64 sectionHeaderSize = 2 * wordSize;
// The end-of-sections header and the checksum word close every image.
constexpr qint64 trailerSize = sectionHeaderSize + wordSize;
// FX3 boot images fit the controller's 512 KiB of RAM; anything far larger is
// not one, and is not read into memory.
constexpr qint64 largestImageFile = 64 * 1024 * 1024;

quint32 wordAt(const QByteArray &image, qint64 offset)
{
    return qFromLittleEndian<quint32>(image.constData() + offset);
}

struct Section
{
    qint64 data;
    qint64 end;
};

// The section list of a sound image, its data sum and where the serial
// descriptor's characters begin.
struct ImageLayout
{
    FirmwareImageCheck check;
    QList<Section> sections;
    quint32 sum = 0;
};

FirmwareImageCheck refusal(const QString &problem)
{
    FirmwareImageCheck check;
    check.problem = problem;
    return check;
}

quint32 dataSum(const QByteArray &image, const QList<Section> &sections)
{
    quint32 sum = 0;
    for (const Section &section : sections) {
        for (qint64 at = section.data; at < section.end; at += wordSize)
            sum += wordAt(image, at);
    }
    return sum;
}

// Walks the section list; every header and all data must lie before the
// end-of-sections header, which must be followed by nothing but the checksum.
bool walkSections(const QByteArray &image, ImageLayout &layout)
{
    const qint64 size = image.size();
    qint64 offset = firstSectionOffset;
    while (true) {
        if (offset + trailerSize > size) {
            layout.check.problem =
                QStringLiteral("The section list runs past the end of the image.");
            return false;
        }
        const qint64 words = wordAt(image, offset);
        if (words == 0)
            break;
        const qint64 data = offset + sectionHeaderSize;
        const qint64 end = data + words * wordSize;
        if (end + trailerSize > size) {
            layout.check.problem = QStringLiteral("Section %1 runs past the end of the image.")
                                       .arg(layout.sections.size() + 1);
            return false;
        }
        layout.sections.append({data, end});
        offset = end;
    }
    const qint64 extra = size - (offset + trailerSize);
    if (extra != 0) {
        layout.check.problem =
            QStringLiteral("The image has %1 bytes after its checksum word.").arg(extra);
        return false;
    }
    return true;
}

bool locateDescriptor(const QByteArray &image, ImageLayout &layout)
{
    const int size = image.size();
    if (size <= descriptorMarkerSize)
        return true;
    const int marker = image.lastIndexOf(QByteArray(descriptorMarker, descriptorMarkerSize),
                                         size - descriptorMarkerSize - 1);
    if (marker < 0)
        return true;
    const qint64 characters = qint64(marker) + descriptorMarkerSize;
    for (const Section &section : qAsConst(layout.sections)) {
        if (characters >= section.data && characters + serialBytes <= section.end) {
            layout.check.serialDescriptor = characters;
            for (int j = 0; j < serialCharacters; ++j) {
                const char low = image.at(int(characters) + 2 * j);
                if (low == '\0')
                    break;
                layout.check.serialText += QChar::fromLatin1(low);
            }
            return true;
        }
    }
    layout.check.problem =
        QStringLiteral("The serial number descriptor does not lie inside one section.");
    return false;
}

ImageLayout layoutOf(const QByteArray &image)
{
    ImageLayout layout;
    if (image.size() % wordSize != 0) {
        layout.check.problem = QStringLiteral("The image is not made of whole 32-bit words.");
        return layout;
    }
    if (!walkSections(image, layout))
        return layout;
    layout.check.sections = layout.sections.size();
    layout.sum = dataSum(image, layout.sections);
    layout.check.checksum = wordAt(image, image.size() - wordSize);
    if (layout.check.checksum != layout.sum) {
        layout.check.problem =
            QStringLiteral("The checksum word does not match the sum of the image's data.");
        return layout;
    }
    if (!locateDescriptor(image, layout))
        return layout;
    layout.check.ok = true;
    return layout;
}

// Writes the serial text into the descriptor of a sound image that has one.
void writeSerial(QByteArray &image, const ImageLayout &layout, const QString &serialText)
{
    const QByteArray serial = serialText.toLatin1();
    const int characters = int(layout.check.serialDescriptor);
    for (int j = 0; j < serialCharacters; ++j) {
        const char filler = j == 0 ? '0' : '\0';
        image[characters + 2 * j] = j < serial.size() ? serial[j] : filler;
    }
    // The checksum always follows the data, a sum of 0 included: the image was
    // consistent before stamping and must stay so.
    qToLittleEndian<quint32>(dataSum(image, layout.sections),
                             image.data() + image.size() - wordSize);
}

// Reads a whole image file, refusing one that cannot be read or is far too big.
FirmwareImageCheck readImageFile(const QString &path, QByteArray &image)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refusal(QStringLiteral("The file cannot be read."));
    if (file.size() > largestImageFile)
        return refusal(QStringLiteral("The file is too large to be a firmware image."));
    image = file.readAll();
    if (image.size() != file.size())
        return refusal(QStringLiteral("The file cannot be read."));
    FirmwareImageCheck check;
    check.ok = true;
    return check;
}

} // namespace

FirmwareImageCheck checkFirmwareImage(const QByteArray &image)
{
    return layoutOf(image).check;
}

FirmwareKind firmwareKindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("img"))
        return FirmwareKind::Image;
    if (suffix == QLatin1String("hex"))
        return FirmwareKind::IntelHex;
    if (suffix == QLatin1String("bit"))
        return FirmwareKind::Bitstream;
    return FirmwareKind::NotFirmware;
}

bool isStampedImageFile(const QString &path)
{
    return firmwareKindOf(path) == FirmwareKind::Image;
}

FirmwareImageCheck checkFirmwareFile(const QString &path)
{
    QByteArray image;
    FirmwareImageCheck read = readImageFile(path, image);
    read.kind = firmwareKindOf(path);
    read.contentChecked = read.kind != FirmwareKind::Bitstream;
    if (!read.ok || !isStampedImageFile(path))
        return read;
    FirmwareImageCheck check = checkFirmwareImage(image);
    check.kind = read.kind;
    return check;
}

bool stampSerial(QByteArray &image, const QString &serialText)
{
    const ImageLayout layout = layoutOf(image);
    if (!layout.check.ok || layout.check.serialDescriptor < 0)
        return false;
    writeSerial(image, layout, serialText);
    return true;
}

StampOutcome stampSerialIntoImage(const QString &serialText, const QString &path)
{
    QByteArray image;
    const FirmwareImageCheck read = readImageFile(path, image);
    if (!read.ok)
        return {StampOutcome::Refused, read.problem};
    const ImageLayout layout = layoutOf(image);
    if (!layout.check.ok)
        return {StampOutcome::Refused, layout.check.problem};
    if (layout.check.serialDescriptor < 0)
        return {StampOutcome::NoDescriptor, QString()};

    const QByteArray original = image;
    writeSerial(image, layout, serialText);
    // An image that already carries this serial needs no write, even where the
    // file may not be written.
    if (image == original)
        return {StampOutcome::Stamped, QString()};

    // A file that may not be written is not replaced behind its owner's back.
    QFile writable(path);
    if (!writable.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return {StampOutcome::NotSaved, QStringLiteral("The file cannot be written.")};
    writable.close();

    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly))
        return {StampOutcome::NotSaved,
                QStringLiteral("The stamped image cannot be written beside the file.")};
    if (save.write(image) != image.size() || !save.commit())
        return {StampOutcome::NotSaved, QStringLiteral("The stamped image could not be saved.")};
    return {StampOutcome::Stamped, QString()};
}
