#include "FirmwareImage.h"

#include <QFileInfo>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Two zero bytes, then the header of a 28-byte USB string descriptor.
const char descriptorMarker[] = {'\x00', '\x00', '\x1C', '\x03'};
constexpr qint64 descriptorMarkerSize = 4;
constexpr int serialCharacters = 13;
constexpr qint64 serialBytes = 2 * serialCharacters;
constexpr qint64 wordSize = 4;
constexpr qint64 imageHeaderSize = 4;
// Image control byte: bit 0 set marks a data image, which the boot loader does not run.
constexpr char dataImageBit = 0x01;
// Image type: a plain firmware image closed by a checksum word.
constexpr char checkedImageType = char(0xB0);
// A section header and the end-of-sections header: a length word and an address word.
constexpr qint64 sectionHeaderSize = 2 * wordSize;
// The end-of-sections header and the checksum word close every image.
constexpr qint64 trailerSize = sectionHeaderSize + wordSize;

struct Memory
{
    quint64 first;
    quint64 last;

    bool holds(quint64 from, quint64 size) const
    {
        return from >= first && from + size - 1 <= last;
    }
};

constexpr Memory instructionMemory{0x00000000, 0x00003FFF};
constexpr Memory dataMemory{0x10000000, 0x10001FFF};
constexpr Memory systemMemory{0x40000000, 0x4007FFFF};

quint32 wordAt(const QByteArray &image, qint64 offset)
{
    return qFromLittleEndian<quint32>(image.constData() + offset);
}

struct Section
{
    qint64 data; // position of the first data byte in the image
    qint64 end;  // position after the last data byte
    quint64 address;

    quint64 size() const { return quint64(end - data); }
};

// The sections of an image and what the checks found so far.
struct ImageLayout
{
    FirmwareImageCheck check;
    QVector<Section> sections;
    quint32 entry = 0;
    quint32 sum = 0;
};

quint32 dataSum(const QByteArray &image, const QVector<Section> &sections)
{
    quint32 sum = 0;
    for (const Section &section : sections) {
        for (qint64 at = section.data; at < section.end; at += wordSize)
            sum += wordAt(image, at);
    }
    return sum;
}

QString headerProblem(const QByteArray &image)
{
    if (image.size() < imageHeaderSize || image.at(0) != 'C' || image.at(1) != 'Y')
        return QStringLiteral("The file does not begin with the header of an FX3 boot image.");
    if (image.at(2) & dataImageBit)
        return QStringLiteral("The image is a data image, not a code image.");
    if (image.at(3) != checkedImageType)
        return QStringLiteral("The image is not a plain firmware image with a checksum.");
    return QString();
}

// Walks the section list; every header and all data must lie before the
// end-of-sections header, which must be followed by nothing but the checksum.
QString walkSections(const QByteArray &image, ImageLayout &layout)
{
    const qint64 size = image.size();
    qint64 offset = imageHeaderSize;
    while (true) {
        if (offset + trailerSize > size)
            return QStringLiteral("The section list runs past the end of the image.");
        const qint64 words = wordAt(image, offset);
        if (words == 0)
            break;
        const qint64 data = offset + sectionHeaderSize;
        const qint64 end = data + words * wordSize;
        if (end + trailerSize > size)
            return QStringLiteral("Section %1 runs past the end of the image.")
                .arg(layout.sections.size() + 1);
        layout.sections.append({data, end, wordAt(image, offset + wordSize)});
        offset = end;
    }
    layout.entry = wordAt(image, offset + wordSize);
    const qint64 extra = size - (offset + trailerSize);
    if (extra != 0)
        return QStringLiteral("The image has %1 bytes after its checksum word.").arg(extra);
    return QString();
}

// Every section loads into one of the controller's memories, and no two
// sections load over each other.
QString placementProblem(const ImageLayout &layout)
{
    if (layout.sections.isEmpty())
        return QStringLiteral("The image has no section.");
    for (int at = 0; at < layout.sections.size(); ++at) {
        const Section &section = layout.sections.at(at);
        const bool placed = instructionMemory.holds(section.address, section.size()) ||
                            dataMemory.holds(section.address, section.size()) ||
                            systemMemory.holds(section.address, section.size());
        if (!placed)
            return QStringLiteral("Section %1 does not load into the controller's memory.")
                .arg(at + 1);
    }
    QVector<int> byAddress(layout.sections.size());
    for (int at = 0; at < byAddress.size(); ++at)
        byAddress[at] = at;
    std::sort(byAddress.begin(), byAddress.end(), [&](int a, int b) {
        return layout.sections.at(a).address < layout.sections.at(b).address;
    });
    for (int at = 1; at < byAddress.size(); ++at) {
        const Section &lower = layout.sections.at(byAddress.at(at - 1));
        const Section &upper = layout.sections.at(byAddress.at(at));
        if (lower.address + lower.size() > upper.address)
            return QStringLiteral("Sections %1 and %2 load over each other.")
                .arg(qMin(byAddress.at(at - 1), byAddress.at(at)) + 1)
                .arg(qMax(byAddress.at(at - 1), byAddress.at(at)) + 1);
    }
    if (!instructionMemory.holds(layout.entry, 1) && !systemMemory.holds(layout.entry, 1))
        return QStringLiteral("The entry address lies outside instruction and system memory.");
    return QString();
}

// The serial descriptor: the last descriptor pattern whose four bytes and 13
// characters all lie inside one section's data. Patterns elsewhere are code
// or headers that happen to hold the same bytes.
qint64 descriptorCharacters(const QByteArray &image, const QVector<Section> &sections)
{
    qint64 found = -1;
    const qint64 span = descriptorMarkerSize + serialBytes;
    for (const Section &section : sections) {
        for (qint64 at = section.end - span; at >= section.data; --at) {
            if (at + descriptorMarkerSize <= found)
                break;
            if (std::memcmp(image.constData() + at, descriptorMarker, descriptorMarkerSize) == 0) {
                found = at + descriptorMarkerSize;
                break;
            }
        }
    }
    return found;
}

QString serialTextAt(const QByteArray &image, qint64 characters)
{
    QString text;
    for (int j = 0; j < serialCharacters; ++j) {
        const char low = image.at(int(characters) + 2 * j);
        if (low == '\0')
            break;
        text += QChar::fromLatin1(low);
    }
    return text;
}

QString layoutProblem(const QByteArray &image, ImageLayout &layout)
{
    QString problem = headerProblem(image);
    if (!problem.isEmpty())
        return problem;
    if (image.size() % wordSize != 0)
        return QStringLiteral("The image is not made of whole 32-bit words.");
    problem = walkSections(image, layout);
    if (!problem.isEmpty())
        return problem;
    layout.check.sections = layout.sections.size();
    problem = placementProblem(layout);
    if (!problem.isEmpty())
        return problem;
    layout.sum = dataSum(image, layout.sections);
    layout.check.checksum = wordAt(image, image.size() - wordSize);
    if (layout.check.checksum != layout.sum)
        return QStringLiteral("The checksum word does not match the sum of the image's data.");
    layout.check.serialDescriptor = descriptorCharacters(image, layout.sections);
    if (layout.check.serialDescriptor >= 0)
        layout.check.serialText = serialTextAt(image, layout.check.serialDescriptor);
    return QString();
}

ImageLayout layoutOf(const QByteArray &image)
{
    ImageLayout layout;
    layout.check.kind = FirmwareKind::Image;
    layout.check.problem = layoutProblem(image, layout);
    layout.check.ok = layout.check.problem.isEmpty();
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

} // namespace

FirmwareImageCheck checkFirmwareImage(const QByteArray &image)
{
    return layoutOf(image).check;
}

QString firmwareSuffix(FirmwareKind kind)
{
    switch (kind) {
    case FirmwareKind::Image:
        return QStringLiteral("img");
    case FirmwareKind::IntelHex:
        return QStringLiteral("hex");
    case FirmwareKind::Bitstream:
        return QStringLiteral("bit");
    case FirmwareKind::NotFirmware:
        break;
    }
    return QString();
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

bool stampSerial(QByteArray &image, const QString &serialText)
{
    const ImageLayout layout = layoutOf(image);
    if (!layout.check.ok || layout.check.serialDescriptor < 0)
        return false;
    writeSerial(image, layout, serialText);
    return true;
}
