// Where the command line's texts go: results to standard output, each error as
// one sentence on standard error.
#pragma once

#include <QJsonObject>
#include <QString>

namespace output {

void line(const QString &text);
void error(const QString &sentence);
// One JSON document, indented.
void document(const QJsonObject &object);
// One JSON object on one line, for a stream of readings.
void record(const QJsonObject &object);

} // namespace output
