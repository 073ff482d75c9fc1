#include "EdidSummary.h"

#include "Edid.h"

#include <QFileInfo>

namespace {

constexpr int blockSize = 128;
constexpr unsigned char ctaExtensionTag = 0x02;
constexpr int firstDescriptor = 54;
constexpr int descriptorSize = 18;
constexpr int descriptorCount = 4;
constexpr unsigned char productNameTag = 0xFC;
constexpr int descriptorTextSize = 13;
const unsigned char header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

unsigned byteAt(const QByteArray &block, int position)
{
    return static_cast<unsigned char>(block.at(position));
}

bool checksumHolds(const QByteArray &block, int start)
{
    unsigned sum = 0;
    for (int i = start; i < start + blockSize; ++i)
        sum += byteAt(block, i);
    return sum % 256 == 0;
}

QString manufacturerOf(const QByteArray &block)
{
    const unsigned packed = byteAt(block, 8) << 8 | byteAt(block, 9);
    QString letters;
    for (int shift = 10; shift >= 0; shift -= 5)
        letters += QLatin1Char(char('A' - 1 + ((packed >> shift) & 0x1F)));
    return letters;
}

QString productNameOf(const QByteArray &block)
{
    for (int d = 0; d < descriptorCount; ++d) {
        const int at = firstDescriptor + d * descriptorSize;
        if (byteAt(block, at) != 0 || byteAt(block, at + 1) != 0 ||
            byteAt(block, at + 3) != productNameTag)
            continue;
        QByteArray text = block.mid(at + 5, descriptorTextSize);
        const int end = text.indexOf('\n');
        if (end >= 0)
            text.truncate(end);
        return QString::fromLatin1(text).trimmed();
    }
    return QString();
}

// The first detailed timing descriptor; false when it holds no timing.
bool preferredTimingOf(const QByteArray &block, EdidTiming &timing)
{
    const int at = firstDescriptor;
    const unsigned clock10kHz = byteAt(block, at) | byteAt(block, at + 1) << 8;
    if (clock10kHz == 0)
        return false;
    const unsigned hActive = byteAt(block, at + 2) | (byteAt(block, at + 4) >> 4) << 8;
    const unsigned hBlank = byteAt(block, at + 3) | (byteAt(block, at + 4) & 0x0F) << 8;
    const unsigned vActive = byteAt(block, at + 5) | (byteAt(block, at + 7) >> 4) << 8;
    const unsigned vBlank = byteAt(block, at + 6) | (byteAt(block, at + 7) & 0x0F) << 8;
    const double total = double(hActive + hBlank) * double(vActive + vBlank);
    timing.interlaced = (byteAt(block, at + 17) & 0x80) != 0;
    // An interlaced timing describes one field; the frame has twice its lines.
    timing.width = int(hActive);
    timing.height = int(timing.interlaced ? vActive * 2 : vActive);
    timing.refreshRate = total > 0 ? clock10kHz * 10000.0 / total : 0;
    return true;
}

QString wrongSize(qint64 size)
{
    return QStringLiteral("It holds %1 bytes; an EDID file holds exactly %2.")
        .arg(size)
        .arg(edidBlockSize);
}

} // namespace

EdidSummary summariseEdid(const QByteArray &block)
{
    EdidSummary summary;
    if (block.size() != edidBlockSize) {
        summary.problem = wrongSize(block.size());
        return summary;
    }
    if (!block.startsWith(QByteArray(reinterpret_cast<const char *>(header), sizeof header))) {
        summary.problem = QStringLiteral("It does not begin with the EDID header.");
        return summary;
    }
    if (!checksumHolds(block, 0)) {
        summary.problem = QStringLiteral("The checksum of the first EDID block is wrong.");
        return summary;
    }
    if (!checksumHolds(block, blockSize)) {
        summary.problem = QStringLiteral("The checksum of the extension block is wrong.");
        return summary;
    }
    if (byteAt(block, blockSize) != ctaExtensionTag) {
        summary.problem = QStringLiteral("The extension block is not a CTA-861 extension (tag "
                                         "0x%1).")
                              .arg(byteAt(block, blockSize), 2, 16, QLatin1Char('0'));
        return summary;
    }
    summary.valid = true;
    summary.manufacturer = manufacturerOf(block);
    summary.productName = productNameOf(block);
    summary.hasPreferredTiming = preferredTimingOf(block, summary.preferredTiming);
    return summary;
}

EdidSummary summariseEdidFile(const QString &path)
{
    const QFileInfo file(path);
    const QByteArray block = readFileOfExactSize(path, edidBlockSize);
    if (!block.isEmpty())
        return summariseEdid(block);
    EdidSummary summary;
    summary.problem = file.isFile() && file.size() != edidBlockSize
                          ? wrongSize(file.size())
                          : QStringLiteral("The file cannot be read.");
    return summary;
}

QByteArray edidFromHexDump(const QString &text)
{
    const QByteArray block = QByteArray::fromHex(text.toLatin1());
    return block.size() == edidBlockSize ? block : QByteArray();
}
