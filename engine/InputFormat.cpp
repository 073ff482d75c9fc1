/*
 * Maps a device's colour-space code to a Qt pixel format and a first-plane line length, and turns
 * an InputFormat into the status text and field map a person reads. applyColourSpace clears both
 * outputs before its table lookup, so an unlisted code leaves FormatInvalid with zero bytes per
 * line. signalDisplayText and inputFormatFields only read the record.
 */
#include "InputFormat.h"

namespace {

constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    // Packs the first character into the lowest byte, the order colourSpaceName reads back; going
    // through uint8_t keeps a char with its top bit set from filling the higher bytes with ones.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// QVideoFrame::PixelFormat values of Qt 5.
enum PixelFormat : uint32_t {
    FormatInvalid = 0,
    FormatARGB32 = 1,
    FormatRGB24 = 4,
    FormatBGR24 = 11,
    FormatYUV420P = 18,
    FormatYV12 = 19,
    FormatYUYV = 21,
    FormatNV12 = 22,
    FormatABGR32 = 33,
};

struct ColourSpaceRow
{
    uint32_t colourSpace;
    uint32_t pixelFormat;
    uint32_t bytesPerPixel; // bytes per line of the first plane = width * this
};

// Plain RGB layouts use the small codes 0 to 3 and the others use FourCCs, so the two kinds cannot
// collide.
constexpr ColourSpaceRow colourSpaceTable[] = {
    {0, FormatRGB24, 3},
    {1, FormatBGR24, 3},
    {2, FormatARGB32, 4},
    {3, FormatABGR32, 4},
    {fourCC('I', '4', '2', '0'), FormatYUV420P, 1},
    {fourCC('N', 'V', '1', '2'), FormatNV12, 1},
    {fourCC('Y', 'V', '1', '2'), FormatYV12, 1},
    {fourCC('Y', 'U', 'Y', '2'), FormatYUYV, 2},
    {fourCC('P', '0', '1', '0'), FormatInvalid, 2},
};

} // namespace

void applyColourSpace(InputFormat &format)
{
    format.pixelFormat = FormatInvalid;
    format.bytesPerLine = 0;
    for (const ColourSpaceRow &row : colourSpaceTable) {
        if (row.colourSpace == format.colourSpace) {
            format.pixelFormat = row.pixelFormat;
            // Width 1920 gives 3840 for YUY2 and 1920 for I420, whose first plane is luma only.
            format.bytesPerLine = format.width * row.bytesPerPixel;
            return;
        }
    }
}

QString signalDisplayText(const QString &statusWord, const InputFormat &format)
{
    // Any other word, such as "Signal Unlock" or "No Signal", gives "no signal".
    if (statusWord != QLatin1String("Signal Lock"))
        return QStringLiteral("no signal");
    // QString::number ignores the user's locale, so the separator is always a full stop.
    const QString scan = format.interlaced == 1 ? QStringLiteral("i") : QStringLiteral("p");
    // Width 1920, height 1080, interlaced 0 and rate 59.94 give "1920x1080p @59.94".
    return QStringLiteral("%1x%2%3 @%4")
        .arg(format.width)
        .arg(format.height)
        .arg(scan, QString::number(format.frameRate, 'f', 2));
}

namespace {

// "YUY2" for a FourCC whose four characters are letters or digits, else the number.
QVariant colourSpaceName(uint32_t colourSpace)
{
    QString text;
    // One byte that is not a letter or digit gives the number, so codes 0 to 3 and the unknown
    // 0xFFFFFFFF stay numeric.
    for (int shift = 0; shift < 32; shift += 8) {
        const char character = char((colourSpace >> shift) & 0xFF);
        const bool printable = (character >= 'A' && character <= 'Z') ||
                               (character >= 'a' && character <= 'z') ||
                               (character >= '0' && character <= '9');
        if (!printable)
            return QVariant(uint(colourSpace));
        text += QLatin1Char(character);
    }
    return text;
}

} // namespace

QVariantMap inputFormatFields(const InputFormat &format)
{
    return {
        {QStringLiteral("width"), uint(format.width)},
        {QStringLiteral("height"), uint(format.height)},
        {QStringLiteral("interlaced"), format.interlaced == 1},
        {QStringLiteral("frameRate"), format.frameRate},
        {QStringLiteral("colourSpace"), colourSpaceName(format.colourSpace)},
        {QStringLiteral("audioChannels"), uint(format.audioChannels)},
        {QStringLiteral("audioBitsPerSample"), uint(format.audioBitsPerSample)},
        {QStringLiteral("audioSampleRate"), uint(format.audioSampleRate)},
    };
}
