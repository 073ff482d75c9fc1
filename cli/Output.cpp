#include "Output.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString standardOutputFailure;
bool jsonResults = false;
QJsonDocument heldDocument;
QString firstError;

// A failed write to standard output is remembered rather than ended on: during
// a firmware update the program must carry on, and it is reported at the end.
void write(FILE *stream, const QByteArray &bytes)
{
    const bool toOutput = stream == stdout;
    if (toOutput && !standardOutputFailure.isEmpty())
        return;
    errno = 0;
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size()) &&
        std::fflush(stream) == 0;
    if (!written && toOutput)
        standardOutputFailure = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                           : QStringLiteral("the write failed");
}

// {"error": "...", "exitCode": N} on one line, spaced as people write it.
QByteArray errorObject(const QString &sentence, ExitCode code)
{
    // Qt writes a text as JSON only inside an array: ["..."].
    const QByteArray quoted = QJsonDocument(QJsonArray{sentence}).toJson(QJsonDocument::Compact);
    return "{\"error\": " + quoted.mid(1, quoted.size() - 2) +
           ", \"exitCode\": " + QByteArray::number(int(code)) + "}\n";
}

} // namespace

namespace output {

void line(const QString &text)
{
    write(stdout, text.toUtf8() + '\n');
}

void partialErrorLine(const QString &text)
{
    write(stderr, text.toUtf8());
}

void error(const QString &sentence)
{
    if (firstError.isEmpty())
        firstError = sentence;
    notice(sentence);
}

void notice(const QString &sentence)
{
    write(stderr, sentence.toUtf8() + '\n');
}

void document(const QJsonObject &object)
{
    heldDocument = QJsonDocument(object);
}

void document(const QJsonArray &array)
{
    heldDocument = QJsonDocument(array);
}

void record(const QJsonObject &object)
{
    write(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void useJson()
{
    jsonResults = true;
}

ExitCode conclude(ExitCode code)
{
    if (code != Done && jsonResults)
        write(stdout, errorObject(firstError, code));
    else if (!heldDocument.isNull())
        write(stdout, heldDocument.toJson(QJsonDocument::Indented));
    // A firmware update is never cut short for a failed write; it is told here.
    if (standardOutputFailure.isEmpty())
        return code;
    error(QStringLiteral("Standard output could not be written: %1.").arg(standardOutputFailure));
    return code == Done ? DeviceFailed : code;
}

} // namespace output
