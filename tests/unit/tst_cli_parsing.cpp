// How vexonctl reads its command line, before anything runs: which command a
// line names, which options it may take, and the sentence for a line that is
// not a command.
#include "CommandParser.h"

#include <QCoreApplication>
#include <QTest>

Q_DECLARE_METATYPE(ParsedCommand::Kind)

class TestCliParsing : public QObject
{
    Q_OBJECT

private slots:
    void readsTheCommand_data();
    void readsTheCommand();
    void refusesALineThatIsNoCommand_data();
    void refusesALineThatIsNoCommand();
};

void TestCliParsing::readsTheCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<ParsedCommand::Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("fromFile");

    using Kind = ParsedCommand::Kind;
    QTest::newRow("list") << QStringList{"list"} << Kind::Run << "list" << QStringList{"list"}
                          << false << false << "";
    QTest::newRow("list --json") << QStringList{"list", "--json"} << Kind::Run << "list"
                                 << QStringList{"list"} << true << false << "";
    QTest::newRow("option first") << QStringList{"--json", "show", "VXH2207000123"} << Kind::Run
                                  << "show" << QStringList{"show", "VXH2207000123"} << true << false
                                  << "";
    QTest::newRow("firmware update --yes")
        << QStringList{"firmware", "update", "0", "fw.img", "--yes"} << Kind::Run
        << "firmware update" << QStringList{"firmware", "update", "0", "fw.img"} << false << true
        << "";
    QTest::newRow("set, several settings")
        << QStringList{"set", "1", "volume=40", "transfer-pipe=bulk"} << Kind::Run << "set"
        << QStringList{"set", "1", "volume=40", "transfer-pipe=bulk"} << false << false << "";
    QTest::newRow("set --from") << QStringList{"set", "0", "--from", "settings.json"} << Kind::Run
                                << "set" << QStringList{"set", "0"} << false << false
                                << "settings.json";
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

    const ParsedCommand parsed = parseCommandLine(QStringList{"vexonctl"} + arguments);
    QCOMPARE(parsed.kind, kind);
    if (kind == ParsedCommand::Kind::Help)
        QVERIFY(parsed.text.contains(QLatin1String("firmware update DEVICE FILE")));
    if (kind != ParsedCommand::Kind::Run)
        return;
    QCOMPARE(parsed.name, name);
    QVERIFY(parsed.run);
    QCOMPARE(parsed.command.words, words);
    QCOMPARE(parsed.command.json, json);
    QCOMPARE(parsed.command.yes, yes);
    QCOMPARE(parsed.command.force, false);
    QCOMPARE(parsed.command.fromFile, fromFile);
}

void TestCliParsing::refusesALineThatIsNoCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("sentence");

    const QString notACommand =
        QStringLiteral("\"%1\" is not a command of vexonctl, or its arguments are not complete.");
    QTest::newRow("nothing") << QStringList{} << "No command was given.";
    QTest::newRow("unknown word") << QStringList{"erase"} << notACommand.arg("erase");
    QTest::newRow("operand missing")
        << QStringList{"edid", "save", "0"} << notACommand.arg("edid save 0");
    QTest::newRow("operand too many") << QStringList{"list", "0"} << notACommand.arg("list 0");
    QTest::newRow("set without a device") << QStringList{"set"} << notACommand.arg("set");
    QTest::newRow("option the command does not take")
        << QStringList{"edid", "save", "0", "out.bin", "--json"}
        << "An option was given that \"edid save\" does not take.";
    QTest::newRow("--yes on a reading command")
        << QStringList{"list", "--yes"} << "An option was given that \"list\" does not take.";
    QTest::newRow("unknown option") << QStringList{"list", "--all"} << "Unknown option 'all'.";
    QTest::newRow("--from without its file")
        << QStringList{"set", "0", "--from"} << "Missing value after '--from'.";
}

void TestCliParsing::refusesALineThatIsNoCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, sentence);

    const ParsedCommand parsed = parseCommandLine(QStringList{"vexonctl"} + arguments);
    QCOMPARE(parsed.kind, ParsedCommand::Kind::BadUsage);
    QCOMPARE(parsed.text, sentence + " \"vexonctl --help\" lists the commands.");
    QVERIFY(!parsed.run);
}

QTEST_GUILESS_MAIN(TestCliParsing)
#include "tst_cli_parsing.moc"
