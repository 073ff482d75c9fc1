/*
 * Turns the argument list into a ParsedCommand, then carries it out. QCommandLineParser first
 * checks the option syntax. Help and version requests are answered before any command is matched.
 * The positional words are then tried against a fixed table of command forms, and the first form
 * whose words and operand count fit is chosen. A fitting form still fails if an option outside its
 * allowed bitmask was given. runCommandLine switches JSON output on before parsing, then prints
 * help, version or the usage problem, or calls the chosen command group, passing every result
 * through output::conclude.
 */
#include "CommandParser.h"

#include "CommandHelp.h"
#include "OptionProblem.h"
#include "Output.h"
#include "Suggestion.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// Distinct powers of two, so a set of options is one int built with | and tested with &. The same
// bits describe both what a command accepts and what the line gave.
enum Option {
    Json = 1,
    Yes = 2,
    Force = 4,
    From = 8,
    NoWait = 16,
    AllowUnchecked = 32,
    DryRun = 64
};

// The name of the first option among `options`.
QString optionName(int options)
{
    // The list order decides which option is named when several are present. With Force|DryRun
    // (4|64), the loop reaches Force first and returns "force".
    static const QList<QPair<Option, QString>> names{
        {Json, QStringLiteral("json")},      {Yes, QStringLiteral("yes")},
        {Force, QStringLiteral("force")},    {From, QStringLiteral("from")},
        {NoWait, QStringLiteral("no-wait")}, {AllowUnchecked, QStringLiteral("allow-unchecked")},
        {DryRun, QStringLiteral("dry-run")}};
    for (const auto &name : names) {
        if (options & name.first)
            return name.second;
    }
    // Only reached when `options` holds none of the bits; callers pass a nonzero mask.
    return QString();
}

// One row of the command table: the fixed words to match, the operand count, the accepted option
// mask, and the command group to run.
struct CommandForm
{
    QStringList words; // the command's fixed words
    int operands;      // how many words follow them (-1: one or more)
    int options;       // the options it takes
    std::function<ExitCode(const CommandLine &)> run;
};

// Part of the application description, so it appears in Qt's generated --help text under the
// tool's one-line summary.
const QString usage = QStringLiteral(R"(Commands:
  list [--json]                              the devices, one line each
  show DEVICE [--json]                       everything about one device
  watch [--json]                             a line per device plugged in,
                                             unplugged or changing its input
  set DEVICE SETTING=VALUE [SETTING=VALUE ...] [--force] [--dry-run] [--json]
  set DEVICE --from SETTINGS.json [--force] [--dry-run] [--json]
                                             change the settings that differ
  apply FILE [--dry-run] [--json]            set every device a JSON document
                                             matches to its settings there
  edid save DEVICE FILE                      save the device's EDID (256 bytes)
  edid check FILE [--json]                   check an EDID file
  firmware check FILE [--json]               check a firmware file
  firmware update DEVICE FILE [--yes] [--json] [--allow-unchecked]
                                             update a device's firmware
  recover FILE.img [--yes] [--json]          bring back a device stuck in its
                                             boot loader and update it
  metrics                                    the devices as Prometheus gauges
DEVICE is the number "list" prints or the device's full serial text.
Commands that open devices wait while another vexonctl changes them (a
  firmware update, for instance); with --no-wait they end with exit code 1.
Settings: edid=auto|1920x1200|...|1280x720|PATH.bin, audio-input=LABEL|INDEX,
  volume=0..100, transfer-pipe=isochronous|bulk, name=TEXT, output=off|WxH@FPS.
Exit codes: 0 done, 1 the device failed, is not there or did not finish,
  2 bad usage or an invalid value or file (nothing was written),
  3 the window program is running (nothing was done).)");

// Rows are tried in order and the first fit wins. No two rows fit the same words, because their
// fixed words or operand counts differ. "set" is the only row with -1: one or more operands, so it
// takes DEVICE plus any number of SETTING=VALUE words.
QList<CommandForm> commandForms()
{
    return {
        {{QStringLiteral("list")}, 0, Json | NoWait, listDevices},
        {{QStringLiteral("show")}, 1, Json | NoWait, showDevice},
        {{QStringLiteral("watch")}, 0, Json | NoWait, watchDevices},
        {{QStringLiteral("set")}, -1, Force | From | NoWait | DryRun | Json, setSettings},
        {{QStringLiteral("apply")}, 1, DryRun | Json | NoWait, applyDocument},
        {{QStringLiteral("edid"), QStringLiteral("save")}, 2, NoWait, saveEdid},
        {{QStringLiteral("edid"), QStringLiteral("check")}, 1, Json, checkEdid},
        {{QStringLiteral("firmware"), QStringLiteral("check")}, 1, Json, checkFirmware},
        {{QStringLiteral("firmware"), QStringLiteral("update")},
         2,
         Yes | Json | NoWait | AllowUnchecked,
         updateFirmware},
        {{QStringLiteral("recover")}, 1, Yes | Json | NoWait, recoverFirmware},
        {{QStringLiteral("metrics")}, 0, 0, printMetrics},
    };
}

// The line's words must begin with the form's fixed words. Whatever follows counts as operands.
// For example, ["edid", "save", "1", "out.bin"] against the "edid save" row leaves 4 - 2 = 2
// operands, which matches the row's 2.
bool matches(const CommandForm &form, const QStringList &words)
{
    if (words.mid(0, form.words.size()) != form.words)
        return false;
    const int operands = words.size() - form.words.size();
    return form.operands < 0 ? operands >= 1 : operands == form.operands;
}

// hint: where to read what the line should have been.
ParsedCommand
badUsage(const QString &sentence,
         const QString &hint = QStringLiteral("\"vexonctl --help\" lists the commands."))
{
    // The kind is set explicitly even though BadUsage is the default, so the result does not
    // depend on that default.
    ParsedCommand parsed;
    parsed.kind = ParsedCommand::Kind::BadUsage;
    parsed.text = sentence + QLatin1Char(' ') + hint;
    return parsed;
}

} // namespace

// Options are declared before parsing so that Qt can recognise them and build the help text from
// their descriptions.
ParsedCommand parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Lists, inspects, configures, checks and updates Vexon+ capture devices.\n\n") +
        usage);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Do not ask; go ahead."));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Write an EDID file that fails the check."));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("Take the settings from a JSON file."),
                                  QStringLiteral("SETTINGS.json"));
    const QCommandLineOption noWait(
        QStringLiteral("no-wait"),
        QStringLiteral("Do not wait for another vexonctl that uses the devices; end instead."));
    const QCommandLineOption allowUnchecked(
        QStringLiteral("allow-unchecked"),
        QStringLiteral("Send a firmware file whose content cannot be checked (\"bit\")."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Show what would change; write nothing."));
    parser.addOptions({json, yes, force, from, noWait, allowUnchecked, dryRun});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("See above."));

    // parse fails on unknown options or on a missing value for --from. Nothing else has been
    // looked at by then.
    if (!parser.parse(arguments)) {
        // Qt's sentence may already end with a full stop.
        QString sentence = parser.errorText();
        if (!sentence.endsWith(QLatin1Char('.')))
            sentence += QLatin1Char('.');
        // Gathers every spelling the parser accepts, including "help-all" by hand, alongside the
        // declared options' own names. The names of --from, the only option that takes a value,
        // are passed separately as well.
        QStringList names{QStringLiteral("help-all")};
        for (const QCommandLineOption &option :
             {help, version, json, yes, force, from, noWait, allowUnchecked, dryRun})
            names << option.names();
        return badUsage(optionProblem(arguments, names, from.names(), sentence));
    }
    ParsedCommand parsed;
    const QStringList words = parser.positionalArguments();
    // Covers three spellings of the same request. For "help set" the topic is the second word. For
    // "--help set" or "set --help" it is the first word.
    const bool helpWord = words.value(0) == QLatin1String("help");
    // Checked before the command table, so a help request wins even on a line whose options or
    // operands would otherwise be refused.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")) || helpWord) {
        const QString topic = words.value(helpWord ? 1 : 0);
        parsed.kind = ParsedCommand::Kind::Help;
        parsed.text = commandHelp(topic);
        // An empty text means the topic is no known command, or that no topic was given.
        if (parsed.text.isEmpty())
            // Qt's text names the program as this process was started.
            parsed.text = generalHelp(parser.helpText(), QCoreApplication::arguments().value(0));
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.kind = ParsedCommand::Kind::Version;
        return parsed;
    }

    // Filled before matching, so the chosen group receives every option as given. fromFile stays
    // empty when --from is absent.
    CommandLine &command = parsed.command;
    command.words = words;
    command.json = parser.isSet(json);
    command.yes = parser.isSet(yes);
    command.force = parser.isSet(force);
    command.fromFile = parser.value(from);
    command.allowUnchecked = parser.isSet(allowUnchecked);
    command.dryRun = parser.isSet(dryRun);
    command.whenBusy = parser.isSet(noWait) ? WhenBusy::Refuse : WhenBusy::Wait;
    // From and NoWait are tested on the parser itself because the CommandLine fields do not hold
    // them as flags.
    const int given = (command.json ? Json : 0) | (command.yes ? Yes : 0) |
                      (command.force ? Force : 0) | (parser.isSet(from) ? From : 0) |
                      (parser.isSet(noWait) ? NoWait : 0) |
                      (command.allowUnchecked ? AllowUnchecked : 0) | (command.dryRun ? DryRun : 0);

    // Options are checked only against the form the words select. Example: "list --force" gives 4,
    // the list row allows Json|NoWait (17), and 4 & ~17 = 4 names --force.
    for (const CommandForm &form : commandForms()) {
        if (!matches(form, command.words))
            continue;
        const QString name = form.words.join(QLatin1Char(' '));
        if (given & ~form.options)
            return badUsage(QStringLiteral("\"%1\" does not take the option --%2.")
                                .arg(name, optionName(given & ~form.options)));
        parsed.kind = ParsedCommand::Kind::Run;
        parsed.name = name;
        parsed.run = form.run;
        return parsed;
    }
    // Reached only when no form fits. The three cases run from most to least basic: no words at
    // all, an unknown first word, then a known command with the wrong number of operands.
    if (command.words.isEmpty())
        return badUsage(QStringLiteral("No command was given."));
    const QString &first = command.words.first();
    // didYouMean's text is appended directly after the full stop, so any suggestion is expected to
    // carry its own leading space.
    if (!commandNames().contains(first))
        return badUsage(QStringLiteral("\"%1\" is not a command of vexonctl.%2")
                            .arg(first, didYouMean(first, commandNames())));
    // Example: "edid save 1" gives "The arguments of \"edid save 1\" are not complete." followed
    // by the hint "vexonctl help edid" in place of the general one.
    return badUsage(QStringLiteral("The arguments of \"%1\" are not complete.")
                        .arg(command.words.join(QLatin1Char(' '))),
                    QStringLiteral("\"vexonctl help %1\" shows them.").arg(first));
}

ExitCode runCommandLine(const QStringList &arguments)
{
    // Known before parsing, so that a bad command line is reported in JSON too.
    if (arguments.contains(QStringLiteral("--json")))
        output::useJson();
    // Each branch ends in output::conclude, so help, version and errors leave the program the same
    // way a command's result does.
    const ParsedCommand parsed = parseCommandLine(arguments);
    switch (parsed.kind) {
    case ParsedCommand::Kind::Help:
        output::line(parsed.text);
        return output::conclude(Done);
    case ParsedCommand::Kind::Version:
        output::line(QStringLiteral("vexonctl ") + QCoreApplication::applicationVersion());
        return output::conclude(Done);
    case ParsedCommand::Kind::BadUsage:
        output::error(parsed.text);
        return output::conclude(BadUsage);
    case ParsedCommand::Kind::Run:
        break;
    }
    // Only the Run case gets here, and only Run sets `run`.
    return output::conclude(parsed.run(parsed.command));
}
