// Where the command line's texts go: results to standard output, each error as
// one sentence on standard error.
#pragma once

#include <QJsonObject>
#include <QString>

namespace output {

void line(const QString &text);
// Text on standard error that stays on the current line, such as a progress
// bar redrawn in place; standard output stays free for results.
void partialErrorLine(const QString &text);
void error(const QString &sentence);
// One JSON document, indented.
void document(const QJsonObject &object);
// One JSON object on one line, for a stream of readings.
void record(const QJsonObject &object);

// Why a write to standard output failed (it is not tried again after that);
// empty while every write has succeeded.
QString standardOutputProblem();

} // namespace output
