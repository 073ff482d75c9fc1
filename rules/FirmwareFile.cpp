/*
 * Reads a firmware file once within the size limit of its kind and checks the bytes it read.
 * readFirmwareFile picks the kind from the path and reads through readRegularFile. checkContent
 * then checks by kind: boot images through checkFirmwareImage, Intel HEX through intelHexProblem,
 * and bitstreams only for being non-empty and not text. The content is kept only when the check
 * passes, so the bytes handed on are exactly those that were checked.
 */
#include "FirmwareFile.h"

#include "IntelHex.h"
#include "RegularFile.h"

namespace {

// A bitstream is binary: a file whose first 4 KiB are all printable ASCII or
// whitespace is a text, not a bitstream.
constexpr int textProbeSize = 4096;

bool looksLikeText(const QByteArray &content)
{
    const QByteArray probe = content.left(textProbeSize);
    for (const char c : probe) {
        // Whether char is signed or not, bytes 0x80 and above fall outside 0x20..0x7E and mark the
        // content as binary.
        const bool printable = c >= 0x20 && c <= 0x7E;
        const bool whitespace = c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (!printable && !whitespace)
            return false;
    }
    return true;
}

qint64 largestFileOf(FirmwareKind kind)
{
    switch (kind) {
    case FirmwareKind::Image:
        return largestImageFile;
    case FirmwareKind::IntelHex:
        return largestIntelHexFile;
    // Bitstream and NotFirmware both land here; readFirmwareFile refuses NotFirmware before
    // asking.
    default:
        return largestBitstreamFile;
    }
}

QString readProblem(RegularFileRead::Result result)
{
    switch (result) {
    case RegularFileRead::NotRegular:
        return QStringLiteral("The file is not a regular file.");
    case RegularFileRead::TooLarge:
        return QStringLiteral("The file is too large for its kind of firmware.");
    default:
        return QStringLiteral("The file cannot be read.");
    }
}

FirmwareImageCheck checkContent(FirmwareKind kind, const QByteArray &content)
{
    if (kind == FirmwareKind::Image)
        return checkFirmwareImage(content);
    FirmwareImageCheck check;
    check.kind = kind;
    if (kind == FirmwareKind::IntelHex) {
        check.problem = intelHexProblem(content);
    } else {
        // A bitstream is tested only for emptiness and text below, and contentChecked reports
        // that.
        check.contentChecked = false;
        if (content.isEmpty())
            check.problem = QStringLiteral("The file is empty.");
        else if (looksLikeText(content))
            check.problem = QStringLiteral("The file is plain text, not an FPGA bitstream.");
    }
    check.ok = check.problem.isEmpty();
    return check;
}

} // namespace

FirmwareFile readFirmwareFile(const QString &path)
{
    FirmwareFile file;
    const FirmwareKind kind = firmwareKindOf(path);
    file.check.kind = kind;
    // Set before reading, so a refusal because of the path or the read still reports whether the
    // content would have been checked.
    file.check.contentChecked = kind != FirmwareKind::Bitstream;
    if (kind == FirmwareKind::NotFirmware) {
        file.check.problem = QStringLiteral("The file is not a firmware file.");
        return file;
    }
    RegularFileRead read = readRegularFile(path, largestFileOf(kind));
    if (read.result != RegularFileRead::Read) {
        file.check.problem = readProblem(read.result);
        return file;
    }
    // checkContent builds a whole new check, replacing the kind and contentChecked set above with
    // its own.
    file.check = checkContent(kind, read.content);
    if (file.check.ok)
        file.content = read.content;
    return file;
}

FirmwareImageCheck checkFirmwareFile(const QString &path)
{
    return readFirmwareFile(path).check;
}

bool recoveryTakes(FirmwareKind kind)
{
    return kind == FirmwareKind::Image;
}
