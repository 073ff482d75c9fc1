// What a vexonctl command line asks for, worked out before anything runs: one
// of the commands with its operands and options, the help or version text, or
// the sentence that says why the line is not a command.
#pragma once

#include "Commands.h"

#include <QString>
#include <QStringList>

#include <functional>

struct ParsedCommand
{
    enum class Kind { Run, Help, Version, BadUsage };
    Kind kind = Kind::BadUsage;
    // Help: the help text. BadUsage: the sentence to print.
    QString text;
    // Run: the command's fixed words ("firmware update"), what it was given,
    // and the command group that carries it out.
    QString name;
    CommandLine command;
    std::function<ExitCode(const CommandLine &)> run;
};

// `arguments` as QCoreApplication::arguments() gives them, the program first.
ParsedCommand parseCommandLine(const QStringList &arguments);

// Parses the arguments, prints the help, version or bad-usage sentence, or runs
// the command; the exit code.
ExitCode runCommandLine(const QStringList &arguments);
