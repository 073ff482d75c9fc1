// How vexonctl reads its command line, before anything runs: which command a
// line names, which options it may take, and the sentence for a line that is
// not a command.
#include "CommandParser.h"

#include <QCoreApplication>
#include <QTest>

// Registers the enum as a metatype so that it can serve as a QTest column type for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(ParsedCommand::Kind)

class TestCliParsing : public QObject
{
    Q_OBJECT

private slots:
    void readsTheCommand_data();
    void readsTheCommand();
    void refusesALineThatIsNoCommand_data();
    void refusesALineThatIsNoCommand();
    void givesTheHelpAsked_data();
    void givesTheHelpAsked();
};

void TestCliParsing::readsTheCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<ParsedCommand::Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("yes");
    // words is the command line without its options and their values; fromFile is the value given
    // after --from, or empty.
    QTest::addColumn<QString>("fromFile");

    using Kind = ParsedCommand::Kind;
    QTest::newRow("list") << QStringList{"list"} << Kind::Run << "list" << QStringList{"list"}
                          << false << false << "";
    QTest::newRow("list --json") << QStringList{"list", "--json"} << Kind::Run << "list"
                                 << QStringList{"list"} << true << false << "";
    // Options may come before the command word and are still read.
    QTest::newRow("option first") << QStringList{"--json", "show", "VXH2207000123"} << Kind::Run
                                  << "show" << QStringList{"show", "VXH2207000123"} << true << false
                                  << "";
    // A two-word command has a two-word name; --yes sets yes and is dropped from words.
    QTest::newRow("firmware update --yes")
        << QStringList{"firmware", "update", "0", "fw.img", "--yes"} << Kind::Run
        << "firmware update" << QStringList{"firmware", "update", "0", "fw.img"} << false << true
        << "";
    QTest::newRow("set, several settings")
        << QStringList{"set", "1", "volume=40", "transfer-pipe=bulk"} << Kind::Run << "set"
        << QStringList{"set", "1", "volume=40", "transfer-pipe=bulk"} << false << false << "";
    // Both --from and its value are dropped from words, and the value goes to fromFile.
    QTest::newRow("set --from") << QStringList{"set", "0", "--from", "settings.json"} << Kind::Run
                                << "set" << QStringList{"set", "0"} << false << false
                                << "settings.json";
    // --dry-run has no column of its own; readsTheCommand derives it from whether the arguments
    // contain it.
    QTest::newRow("apply --json --dry-run")
        << QStringList{"apply", "fleet.json", "--json", "--dry-run"} << Kind::Run << "apply"
        << QStringList{"apply", "fleet.json"} << true << false << "";
    // Rows that are not Run only have their kind checked, plus the help text for Help.
    QTest::newRow("--help") << QStringList{"--help"} << Kind::Help << "" << QStringList{} << false
                            << false << "";
    QTest::newRow("--version") << QStringList{"--version"} << Kind::Version << "" << QStringList{}
                               << false << false << "";
}

void TestCliParsing::readsTheCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(ParsedCommand::Kind, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, words);
    QFETCH(bool, json);
    QFETCH(bool, yes);
    QFETCH(QString, fromFile);

    // The parser takes the whole argument list, program name first, as argv would give it.
    const ParsedCommand parsed = parseCommandLine(QStringList{"vexonctl"} + arguments);
    QCOMPARE(parsed.kind, kind);
    // The general help must list the commands with their operands, here that of firmware update.
    if (kind == ParsedCommand::Kind::Help)
        QVERIFY(parsed.text.contains(QLatin1String("firmware update DEVICE FILE")));
    // Name, run and command are only filled for a command that runs, so other kinds stop here.
    if (kind != ParsedCommand::Kind::Run)
        return;
    QCOMPARE(parsed.name, name);
    QVERIFY(parsed.run);
    QCOMPARE(parsed.command.words, words);
    QCOMPARE(parsed.command.json, json);
    QCOMPARE(parsed.command.yes, yes);
    // No row passes --force, so it must stay false throughout.
    QCOMPARE(parsed.command.force, false);
    QCOMPARE(parsed.command.dryRun, arguments.contains(QStringLiteral("--dry-run")));
    QCOMPARE(parsed.command.fromFile, fromFile);
}

void TestCliParsing::refusesALineThatIsNoCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");

    // Every refusal ends with this pointer to the general help, except incomplete arguments, which
    // point to the command's own help.
    const QString listsCommands = QStringLiteral(" \"vexonctl --help\" lists the commands.");
    const QString notComplete = QStringLiteral(
        "The arguments of \"%1\" are not complete. \"vexonctl help %2\" shows them.");
    QTest::newRow("nothing") << QStringList{} << "No command was given." + listsCommands;
    QTest::newRow("unknown word") << QStringList{"erase"}
                                  << "\"erase\" is not a command of vexonctl." + listsCommands;
    // A near miss gets a suggestion, while "erase" in the row before gets none.
    QTest::newRow("misspelt command")
        << QStringList{"shwo", "0"}
        << "\"shwo\" is not a command of vexonctl. Did you mean \"show\"?" + listsCommands;
    QTest::newRow("misspelt watch")
        << QStringList{"wacth"}
        << "\"wacth\" is not a command of vexonctl. Did you mean \"watch\"?" + listsCommands;
    QTest::newRow("operand missing")
        << QStringList{"edid", "save", "0"} << notComplete.arg("edid save 0", "edid");
    QTest::newRow("operand too many")
        << QStringList{"list", "0"} << notComplete.arg("list 0", "list");
    QTest::newRow("set without a device") << QStringList{"set"} << notComplete.arg("set", "set");
    QTest::newRow("apply without its file")
        << QStringList{"apply"} << notComplete.arg("apply", "apply");
    QTest::newRow("apply of two files") << QStringList{"apply", "a.json", "b.json"}
                                        << notComplete.arg("apply a.json b.json", "apply");
    // An option vexonctl knows but the command does not take gets its own sentence, distinct from
    // the one for an unknown option.
    QTest::newRow("apply does not force")
        << QStringList{"apply", "fleet.json", "--force"}
        << "\"apply\" does not take the option --force." + listsCommands;
    QTest::newRow("option the command does not take")
        << QStringList{"edid", "save", "0", "out.bin", "--json"}
        << "\"edid save\" does not take the option --json." + listsCommands;
    QTest::newRow("--yes on a reading command")
        << QStringList{"list", "--yes"}
        << "\"list\" does not take the option --yes." + listsCommands;
    QTest::newRow("unknown option") << QStringList{"list", "--all"}
                                    << "\"--all\" is not an option of vexonctl." + listsCommands;
    QTest::newRow("misspelt option")
        << QStringList{"list", "--jsno"}
        << "\"--jsno\" is not an option of vexonctl. Did you mean \"--json\"?" + listsCommands;
    // A dash followed by a digit is read as an option, not as a device number, and is quoted
    // exactly as typed.
    QTest::newRow("a dash and a number, named as typed")
        << QStringList{"set", "-1", "volume=3"}
        << "\"-1\" is not an option of vexonctl." + listsCommands;
    // A missing option value gets a sentence of its own, without any suggestion.
    QTest::newRow("--from without its file")
        << QStringList{"set", "0", "--from"} << "Missing value after '--from'." + listsCommands;
}

void TestCliParsing::refusesALineThatIsNoCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);

    // Bad usage never yields something to run.
    const ParsedCommand parsed = parseCommandLine(QStringList{"vexonctl"} + arguments);
    QCOMPARE(parsed.kind, ParsedCommand::Kind::BadUsage);
    QCOMPARE(parsed.text, text);
    QVERIFY(!parsed.run);
}

void TestCliParsing::givesTheHelpAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");

    // The first argument is a path here, yet the usage line names the program plainly.
    QTest::newRow("help word") << QStringList{"/home/me/build/cli/vexonctl", "help", "set"}
                               << "Usage: vexonctl set DEVICE SETTING=VALUE [SETTING=VALUE ...] "
                                  "[--force] [--dry-run]";
    QTest::newRow("watch --help") << QStringList{"vexonctl", "watch", "--help"}
                                  << "Usage: vexonctl watch [--json] [--no-wait]";
    // The first line expected for firmware update --help is the usage of firmware check, so only
    // that line is compared.
    QTest::newRow("--help after the command")
        << QStringList{"vexonctl", "firmware", "update", "--help"}
        << "Usage: vexonctl firmware check FILE [--json]";
    // The general help names the program vexonctl, not the path it was started by.
    QTest::newRow("--help") << QStringList{"/home/me/build/cli/vexonctl", "--help"}
                            << "Usage: vexonctl [options] command";
    // Help for a word that is no command gives the general help rather than a refusal.
    QTest::newRow("help of an unknown word")
        << QStringList{"./vexonctl", "help", "erase"} << "Usage: vexonctl [options] command";
}

void TestCliParsing::givesTheHelpAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);

    // These rows already carry the program name, so the arguments are passed unchanged.
    const ParsedCommand parsed = parseCommandLine(arguments);
    QCOMPARE(parsed.kind, ParsedCommand::Kind::Help);
    // section with 0, 0 keeps the text up to the first newline, so only the usage line is
    // compared.
    QCOMPARE(parsed.text.section(QLatin1Char('\n'), 0, 0), firstLine);
}

QTEST_GUILESS_MAIN(TestCliParsing)
#include "tst_cli_parsing.moc"
