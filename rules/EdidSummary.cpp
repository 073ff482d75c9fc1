/*
 * Validates an EDID of one or two 128-byte blocks and reads its manufacturer, product name,
 * preferred timing and audio and HDMI declarations into an EdidSummary. summariseEdid runs its
 * checks in a fixed order and stops at the first failure with a one-sentence problem; only an EDID
 * that passes is read further. summariseEdidFile reads a file and passes a fitting size on to
 * summariseEdid. withHdmiAudioExtension uses summariseEdid to decide whether a 128-byte block may
 * get the fixed CTA-861 block appended, and edidBlockToWrite relies on that to produce the 256
 * bytes the device takes.
 */
#include "EdidSummary.h"

#include "Edid.h"

#include <QFile>

#include <algorithm>
#include <iterator>

namespace {

constexpr int blockSize = 128;
constexpr int extensionCountAt = 126;
constexpr int checksumAt = 127;
constexpr unsigned char ctaExtensionTag = 0x02;
// CTA-861 block: byte 2 is where its data blocks end, byte 3 holds the basic
// audio flag; a data block's header has its tag in the top three bits.
constexpr int ctaDataEndAt = 2;
constexpr int ctaFlagsAt = 3;
constexpr int ctaFirstDataBlock = 4;
constexpr unsigned ctaBasicAudio = 0x40;
constexpr unsigned audioDataBlockTag = 1;
constexpr unsigned vendorDataBlockTag = 3;
const unsigned char hdmiOui[] = {0x03, 0x0C, 0x00}; // 00-0C-03, least significant byte first
// Revision 3, data blocks end at 14, basic audio; an audio data block (2-channel
// LPCM, 32/44.1/48 kHz, 16/20/24 bit); HDMI's block with physical address 1.0.0.0.
const unsigned char hdmiAudioExtension[] = {0x02, 0x03, 0x0E, 0x40, 0x23, 0x09, 0x07,
                                            0x07, 0x65, 0x03, 0x0C, 0x00, 0x10, 0x00};
constexpr int firstDescriptor = 54;
constexpr int descriptorSize = 18;
constexpr int descriptorCount = 4;
constexpr unsigned char productNameTag = 0xFC;
constexpr int descriptorTextSize = 13;
const unsigned char header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// QByteArray::at returns a char that may be signed, so the cast gives 0..255 and keeps sums and
// bit tests from seeing negative values.
unsigned byteAt(const QByteArray &block, int position)
{
    return static_cast<unsigned char>(block.at(position));
}

unsigned sumOf(const QByteArray &block, int start, int end)
{
    unsigned sum = 0;
    for (int i = start; i < end; ++i)
        sum += byteAt(block, i);
    return sum;
}

// A block is consistent when all 128 of its bytes, the checksum byte included, add up to a
// multiple of 256.
bool checksumHolds(const QByteArray &block, int start)
{
    return sumOf(block, start, start + blockSize) % 256 == 0;
}

// Sets the last byte of the block at start so that its bytes add up to 0 mod 256.
void correctChecksum(QByteArray &block, int start)
{
    const unsigned sum = sumOf(block, start, start + checksumAt);
    // Example: if the first 127 bytes sum to 0x1234, sum % 256 is 0x34 and the last byte becomes
    // 0xCC. The outer % 256 turns a sum already divisible by 256 into 0, not 256.
    block[start + checksumAt] = char((256 - sum % 256) % 256);
}

// What the CTA-861 block at `start` declares: audio and HDMI.
void readCtaDeclarations(const QByteArray &edid, int start, EdidSummary &summary)
{
    // The basic audio flag alone declares audio; the data blocks below can only add to it.
    summary.declaresAudio = (byteAt(edid, start + ctaFlagsAt) & ctaBasicAudio) != 0;
    // Byte 2 is an offset inside this block, capped at the checksum position so the walk never
    // leaves the block. An offset of 4 or less leaves no data blocks to walk.
    const int dataEnd = start + qMin<int>(int(byteAt(edid, start + ctaDataEndAt)), checksumAt);
    int at = start + ctaFirstDataBlock;
    while (at < dataEnd) {
        // Each data block is a header byte followed by its payload; for example, header 0x43 is
        // tag 2 with a 3-byte payload.
        const unsigned tag = byteAt(edid, at) >> 5;
        const int length = int(byteAt(edid, at) & 0x1F);
        // A block claiming more bytes than remain before dataEnd ends the walk; blocks read before
        // it still count.
        if (at + 1 + length > dataEnd)
            break;
        // An audio data block with no payload declares nothing.
        if (tag == audioDataBlockTag && length > 0)
            summary.declaresAudio = true;
        // The HDMI vendor block is recognised by its first three payload bytes only.
        if (tag == vendorDataBlockTag && length >= int(sizeof hdmiOui) &&
            edid.mid(at + 1, sizeof hdmiOui) ==
                QByteArray(reinterpret_cast<const char *>(hdmiOui), sizeof hdmiOui))
            summary.declaresHdmi = true;
        // A zero length still advances by one header byte, so the loop always ends.
        at += 1 + length;
    }
}

QString manufacturerOf(const QByteArray &block)
{
    // Bytes 8 and 9 hold three 5-bit letters, high bits first, where 1 stands for 'A'. For
    // example, 0x0421 splits into 1, 1, 1 and gives "AAA"; a field of 0 gives '@'.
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
        // Only a display descriptor (first two bytes zero) with the product-name tag counts, and
        // the first one of the four wins.
        if (byteAt(block, at) != 0 || byteAt(block, at + 1) != 0 ||
            byteAt(block, at + 3) != productNameTag)
            continue;
        // The text is up to 13 bytes from offset 5 and ends at a newline when it is shorter;
        // trimming then drops the surrounding whitespace.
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
    // The pixel clock is little-endian in units of 10 kHz; a zero clock means the descriptor holds
    // no timing.
    const unsigned clock10kHz = byteAt(block, at) | byteAt(block, at + 1) << 8;
    if (clock10kHz == 0)
        return false;
    // Each count is 12 bits: a low byte plus a nibble of a shared byte, the upper nibble for the
    // active count and the lower for blanking.
    const unsigned hActive = byteAt(block, at + 2) | (byteAt(block, at + 4) >> 4) << 8;
    const unsigned hBlank = byteAt(block, at + 3) | (byteAt(block, at + 4) & 0x0F) << 8;
    const unsigned vActive = byteAt(block, at + 5) | (byteAt(block, at + 7) >> 4) << 8;
    const unsigned vBlank = byteAt(block, at + 6) | (byteAt(block, at + 7) & 0x0F) << 8;
    const double total = double(hActive + hBlank) * double(vActive + vBlank);
    timing.interlaced = (byteAt(block, at + 17) & 0x80) != 0;
    // An interlaced timing describes one field; the frame has twice its lines.
    timing.width = int(hActive);
    timing.height = int(timing.interlaced ? vActive * 2 : vActive);
    // Example: clock 14850 with 1920+280 by 1080+45 gives 148500000 / (2200 × 1125) = 60. A zero
    // total leaves the rate at 0 instead of dividing.
    timing.refreshRate = total > 0 ? clock10kHz * 10000.0 / total : 0;
    return true;
}

QString wrongSize(qint64 size)
{
    return QStringLiteral("It holds %1 bytes; an EDID file holds %2 or %3.")
        .arg(size)
        .arg(blockSize)
        .arg(edidBlockSize);
}

} // namespace

EdidSummary summariseEdid(const QByteArray &edid)
{
    EdidSummary summary;
    // Size is checked first, so every later read of bytes 0..127, and of the second block when
    // there are 256 bytes, stays in range.
    if (edid.size() != blockSize && edid.size() != edidBlockSize) {
        summary.problem = wrongSize(edid.size());
        return summary;
    }
    if (!edid.startsWith(QByteArray(reinterpret_cast<const char *>(header), sizeof header))) {
        summary.problem = QStringLiteral("It does not begin with the EDID header.");
        return summary;
    }
    if (!checksumHolds(edid, 0)) {
        summary.problem = QStringLiteral("The checksum of the first EDID block is wrong.");
        return summary;
    }
    const unsigned extensions = byteAt(edid, extensionCountAt);
    // Byte 126 must equal the number of blocks after the first: 0 for 128 bytes, 1 for 256.
    if (extensions != unsigned(edid.size() / blockSize - 1)) {
        summary.problem = QStringLiteral("Its first block gives an extension count of %1, but "
                                         "the file is %2 bytes long.")
                              .arg(extensions)
                              .arg(edid.size());
        return summary;
    }
    if (edid.size() == edidBlockSize) {
        if (!checksumHolds(edid, blockSize)) {
            summary.problem = QStringLiteral("The checksum of the extension block is wrong.");
            return summary;
        }
        // Only a CTA-861 extension is accepted, since only that block is read for audio and HDMI.
        if (byteAt(edid, blockSize) != ctaExtensionTag) {
            summary.problem = QStringLiteral("The extension block is not a CTA-861 extension "
                                             "(tag 0x%1).")
                                  .arg(byteAt(edid, blockSize), 2, 16, QLatin1Char('0'));
            return summary;
        }
        readCtaDeclarations(edid, blockSize, summary);
    }
    summary.valid = true;
    // A valid 128-byte EDID gains the CTA-861 block when written, so edidSoundWarning treats it as
    // getting audio and HDMI.
    summary.extendedWhenWritten = edid.size() == blockSize;
    // Manufacturer, name and timing come from the first block, whichever size the EDID has.
    summary.manufacturer = manufacturerOf(edid);
    summary.productName = productNameOf(edid);
    summary.hasPreferredTiming = preferredTimingOf(edid, summary.preferredTiming);
    return summary;
}

EdidSummary summariseEdidFile(const QString &path, QByteArray *content)
{
    QFile file(path);
    // One byte more than the largest EDID tells a longer file from one that fits.
    const QByteArray edid =
        file.open(QIODevice::ReadOnly) ? file.read(edidBlockSize + 1) : QByteArray();
    if (content)
        *content = edid;
    // Only a readable file of a fitting size reaches summariseEdid; content still receives
    // whatever was read, including the extra byte of a longer file.
    if (file.isOpen() && (edid.size() == blockSize || edid.size() == edidBlockSize))
        return summariseEdid(edid);
    EdidSummary summary;
    // A sequential device has no known size, so the count read is reported, at most 257; for other
    // files the full size is reported.
    summary.problem = file.isOpen() ? wrongSize(file.isSequential() ? edid.size() : file.size())
                                    : QStringLiteral("The file cannot be read.");
    return summary;
}

QByteArray edidBlockToWrite(const QByteArray &content)
{
    // 256 bytes pass unchecked. Any other input goes through withHdmiAudioExtension, which returns
    // it unchanged unless it is a valid 128-byte block, so the size test then yields empty.
    if (content.size() == edidBlockSize)
        return content;
    const QByteArray extended = withHdmiAudioExtension(content);
    return extended.size() == edidBlockSize ? extended : QByteArray();
}

QString edidSoundWarning(const EdidSummary &summary)
{
    // No warning when writing adds the extension, or when both declarations are already present.
    if (summary.extendedWhenWritten || (summary.declaresAudio && summary.declaresHdmi))
        return QString();
    return QStringLiteral("%1, %2: a capture device with this EDID receives no sound")
        .arg(summary.declaresAudio ? QStringLiteral("audio declared")
                                   : QStringLiteral("no audio declared"),
             summary.declaresHdmi ? QStringLiteral("HDMI declared")
                                  : QStringLiteral("no HDMI declared"));
}

QByteArray withHdmiAudioExtension(const QByteArray &edid)
{
    // A block that is not 128 bytes, or is invalid, comes back as it was; edidBlockToWrite detects
    // this by its size.
    if (edid.size() != blockSize || !summariseEdid(edid).valid)
        return edid;
    QByteArray extended = edid;
    // The count is one of the summed bytes, so it must change before the first block's checksum is
    // recomputed.
    extended[extensionCountAt] = 1;
    correctChecksum(extended, 0);
    // The fixed bytes fill the start of the new block and the rest stays zero; its checksum is set
    // only after the block is appended.
    QByteArray cta(blockSize, '\0');
    std::copy(std::begin(hdmiAudioExtension), std::end(hdmiAudioExtension), cta.begin());
    extended += cta;
    correctChecksum(extended, blockSize);
    return extended;
}

QByteArray edidFromHexDump(const QString &text)
{
    // fromHex skips characters that are not hex digits, so the spaces of edidHexDump are ignored;
    // any result other than exactly 256 bytes yields empty.
    const QByteArray block = QByteArray::fromHex(text.toLatin1());
    return block.size() == edidBlockSize ? block : QByteArray();
}
