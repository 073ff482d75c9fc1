// Where the command line's texts go: results to standard output, each error as
// one sentence on standard error.
#pragma once

#include "ExitCode.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace output {

void line(const QString &text);
// Text on standard error that stays on the current line, such as a progress
// bar redrawn in place; standard output stays free for results.
void partialErrorLine(const QString &text);
// The reason a command fails; the first one is what a JSON run reports.
void error(const QString &sentence);
// A sentence for the user that is not the reason of a failure (a wait, a warning).
void notice(const QString &sentence);
// One JSON document, indented. It is held until conclude(), so that a command
// that fails prints no partial result.
void document(const QJsonObject &object);
void document(const QJsonArray &array);
// One JSON object on one line, for a stream of readings.
void record(const QJsonObject &object);

// Results are JSON: a failing command ends with {"error": ..., "exitCode": ...}.
void useJson();
// Ends the run: prints the held document after success, or in JSON the error
// object after a failure; a failed write to standard output makes a success
// exit code 1. Returns the exit code to end with.
ExitCode conclude(ExitCode code);

} // namespace output
