/*
 * Compares EDID blocks byte by byte, treating Latin-1 letters that differ only in case as equal,
 * renders blocks as hex text, and finds which built-in EDID file in a folder matches a block. A
 * file is compared only when its size equals the block's, and the lookup walks the indices from
 * first to last, returning the first match or 0 when none matches.
 */
#include "Edid.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Latin-1 letters that have a case partner 0x20 away; 0xD7 and 0xF7 are the
// multiplication and division signs, which sit among them but are not letters.
bool isCaseFoldableLetter(unsigned char byte)
{
    // Clearing bit 0x20 maps a lowercase letter to its uppercase partner, e.g. 0x61 to 0x41 and
    // 0xE9 to 0xC9; 0xDF and 0xFF fall outside the range.
    const unsigned char upper = byte & ~0x20u;
    if (upper >= 'A' && upper <= 'Z')
        return true;
    return upper >= 0xC0 && upper <= 0xDE && upper != 0xD7;
}

bool bytesEqualIgnoringCase(unsigned char a, unsigned char b)
{
    if (a == b)
        return true;
    // Both bytes must be letters, so 0x40 and 0x60, which also differ by 0x20, stay unequal.
    return (a ^ b) == 0x20 && isCaseFoldableLetter(a) && isCaseFoldableLetter(b);
}

const char *const builtInEdidFileNames[] = {
    "EDID.TARVELL.bin",
    "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1920x1200p60.bin",
    "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1920x1080p60.bin",
    "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1680x1050p60.bin",
    "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1600x900p60.bin",
    "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1440x1050p60.bin",
    "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1440x900p60.bin",
    "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1366x768p60.bin",
    "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1360x768p60.bin",
    "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1280x720p60.bin",
};

} // namespace

bool edidBlocksEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!bytesEqualIgnoringCase(static_cast<unsigned char>(a[i]),
                                    static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

QString edidHexDump(const QByteArray &block)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    // Three characters per byte, two hex digits and a space, so 0x0A gives "0A " and the text ends
    // with a space.
    text.reserve(block.size() * 3);
    for (const char byte : block) {
        const auto value = static_cast<unsigned char>(byte);
        text += QLatin1Char(digits[value >> 4]);
        text += QLatin1Char(digits[value & 0x0F]);
        text += QLatin1Char(' ');
    }
    return text;
}

QString builtInEdidFileName(int index)
{
    if (index < firstBuiltInEdidIndex || index > lastBuiltInEdidIndex)
        return QString();
    // Index firstBuiltInEdidIndex maps to the table's first entry.
    return QString::fromLatin1(builtInEdidFileNames[index - firstBuiltInEdidIndex]);
}

QString builtInEdidFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bin");
}

QByteArray readFileOfExactSize(const QString &path, int size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // A sequential device reports no fixed size, so for it only the read below checks the length.
    if (!file.isSequential() && file.size() != size)
        return QByteArray();
    // One byte more than wanted tells a longer stream from an exact one.
    const QByteArray content = file.read(qint64(size) + 1);
    return content.size() == size ? content : QByteArray();
}

bool edidFileMatches(const QString &folder, const QString &fileName, const QByteArray &block)
{
    const QByteArray content =
        readFileOfExactSize(folder + QLatin1Char('/') + fileName, block.size());
    // An empty content means a failed read or a wrong size, so an empty block never matches.
    return !content.isEmpty() && edidBlocksEqual(content, block);
}

int builtInEdidIndex(const QString &folder, const QByteArray &block)
{
    for (int index = firstBuiltInEdidIndex; index <= lastBuiltInEdidIndex; ++index) {
        if (edidFileMatches(folder, builtInEdidFileName(index), block))
            return index;
    }
    return 0;
}
