// The sentence for a command line the option parser refused, naming the word
// as it was typed: Qt reads "-1" as the short option "1" and says "Unknown
// option '1'", which is no help to someone who meant a device.
#pragma once

#include <QString>
#include <QStringList>

// arguments: the whole command line, program first. optionNames: the long and
// short names of vexonctl's options. valueOptions: those that take a value.
// parserError: the parser's reason, used when no word is unknown.
QString optionProblem(const QStringList &arguments, const QStringList &optionNames,
                      const QStringList &valueOptions, const QString &parserError);
