/*
 * Checks a file's bytes against the Intel HEX layout. The content is cut into lines, each line is
 * decoded and checked on its own, and the whole file is then held to rules about where the
 * end-of-file record sits and whether any data record appears. The first problem found is returned
 * as a sentence naming its line, and later lines are not examined.
 */
#include "IntelHex.h"

#include <QList>

namespace {

enum RecordType : quint8 {
    DataRecord = 0x00,
    EndOfFileRecord = 0x01,
    ExtendedSegmentAddress = 0x02,
    StartSegmentAddress = 0x03,
    ExtendedLinearAddress = 0x04,
    StartLinearAddress = 0x05,
};

// Byte count, two address bytes, record type and checksum around the data.
constexpr int recordOverhead = 5;

// The data length each record type other than data must have.
int fixedLength(quint8 type)
{
    // Data records may carry any length, so -1 tells the caller to skip the length check.
    switch (type) {
    case EndOfFileRecord:
        return 0;
    case ExtendedSegmentAddress:
    case ExtendedLinearAddress:
        return 2;
    case StartSegmentAddress:
    case StartLinearAddress:
        return 4;
    default:
        return -1;
    }
}

bool isHexDigits(const QByteArray &text)
{
    for (const char c : text) {
        const bool digit =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!digit)
            return false;
    }
    return true;
}

// The record's type, or why the line is not a record.
QString recordProblem(QByteArray line, int number, quint8 *type)
{
    // Lines of a file with CRLF endings keep their carriage return after the split on newline;
    // dropping it lets such files pass.
    if (line.endsWith('\r'))
        line.chop(1);
    const QString where = QStringLiteral("Line %1").arg(number);
    // A record is a colon and then whole hex bytes, so its length is odd: ":00000001FF" has 11
    // characters.
    if (!line.startsWith(':') || line.size() % 2 != 1 || !isHexDigits(line.mid(1)))
        return where + QStringLiteral(" is not an Intel HEX record.");
    const QByteArray bytes = QByteArray::fromHex(line.mid(1));
    // The first byte counts only the data bytes, and the other five come on top: ":00000001FF" has
    // 0 data bytes and 5 bytes in all.
    if (bytes.size() < recordOverhead || bytes.size() != recordOverhead + quint8(bytes.at(0)))
        return where + QStringLiteral(" is not an Intel HEX record.");
    // All bytes, checksum included, must add to 0 modulo 256: 00 + 00 + 00 + 01 + FF is 0x100,
    // which wraps to 0.
    quint8 sum = 0;
    for (const char byte : bytes)
        sum = quint8(sum + quint8(byte));
    if (sum != 0)
        return where + QStringLiteral(" has a wrong checksum.");
    *type = quint8(bytes.at(3));
    if (*type > StartLinearAddress)
        return where + QStringLiteral(" has an unknown record type.");
    const int length = fixedLength(*type);
    if (length >= 0 && quint8(bytes.at(0)) != length)
        return where + QStringLiteral(" has a record of the wrong length.");
    return QString();
}

} // namespace

QString intelHexProblem(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    // A newline after the last record ends that line; it starts none.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    bool data = false;
    for (int at = 0; at < lines.size(); ++at) {
        quint8 type = 0;
        const QString problem = recordProblem(lines.at(at), at + 1, &type);
        if (!problem.isEmpty())
            return problem;
        data = data || type == DataRecord;
        // With the check that follows, this leaves room for exactly one end-of-file record, on the
        // last line.
        if (type == EndOfFileRecord && at != lines.size() - 1)
            return QStringLiteral("The end-of-file record is not the last line.");
        if (type != EndOfFileRecord && at == lines.size() - 1)
            return QStringLiteral("The file has no end-of-file record at its end.");
    }
    // Reached only when the last line was an end-of-file record, so a file made of that record
    // alone ends here.
    if (!data)
        return QStringLiteral("The file has no data record.");
    return QString();
}
