#include "Output.h"

#include <QJsonDocument>

#include <cstdio>

namespace {

void write(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

namespace output {

void line(const QString &text)
{
    write(stdout, text.toUtf8() + '\n');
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

} // namespace output
