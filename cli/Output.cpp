#include "Output.h"

#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString standardOutputFailure;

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
    write(stderr, sentence.toUtf8() + '\n');
}

void document(const QJsonObject &object)
{
    write(stdout, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void record(const QJsonObject &object)
{
    write(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

QString standardOutputProblem()
{
    return standardOutputFailure;
}

} // namespace output
