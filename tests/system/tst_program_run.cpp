// Whole runs of the real program on a given simulated world: it opens what the
// world holds, survives a world file it cannot read (starting with an empty
// list and naming the file in the log), and closing the window ends it with 0
// after the devices were released.
#include "ProgramSandbox.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <QtTest>

namespace {
const QString windowTitle = QStringLiteral("Tarvell Vexon+ configuration tool");

int countCalls(const QByteArray &journal, const QByteArray &function)
{
    int count = 0;
    for (const QByteArray &line : journal.split('\n'))
        count += line.startsWith(function + ' ') ? 1 : 0;
    return count;
}
} // namespace

class ProgramRunTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runsOnItsWorldAndEndsWithZeroWhenClosed_data();
    void runsOnItsWorldAndEndsWithZeroWhenClosed();

private:
    VirtualDisplay m_display;
    X11Windows m_x11;
};

void ProgramRunTest::initTestCase()
{
    QVERIFY(m_display.isRunning());
    QVERIFY(m_x11.isOpen());
}

void ProgramRunTest::runsOnItsWorldAndEndsWithZeroWhenClosed_data()
{
    QTest::addColumn<bool>("useWorldFile");
    QTest::addColumn<QByteArray>("worldJson");
    QTest::addColumn<int>("openedDevices");
    QTest::addColumn<bool>("worldRefused");

    QTest::newRow("default world") << false << QByteArray() << 2 << false;
    QTest::newRow("one device") << true
                                << QByteArrayLiteral(R"({"devices": [{"hardwareId": "4F195301"}]})")
                                << 1 << false;
    QTest::newRow("no devices") << true << QByteArrayLiteral(R"({"devices": []})") << 0 << false;
    QTest::newRow("malformed JSON")
        << true << QByteArrayLiteral(R"({"devices": [{"hard)") << 0 << true;
    QTest::newRow("not an object") << true << QByteArrayLiteral("[1, 2, 3]") << 0 << true;
    QTest::newRow("binary junk") << true << QByteArray("\xff\xfe\x00\x01junk", 8) << 0 << true;
}

void ProgramRunTest::runsOnItsWorldAndEndsWithZeroWhenClosed()
{
    QFETCH(bool, useWorldFile);
    QFETCH(QByteArray, worldJson);
    QFETCH(int, openedDevices);
    QFETCH(bool, worldRefused);

    ProgramSandbox sandbox;
    QVERIFY(sandbox.isValid());
    const QString worldPath = sandbox.filePath(QStringLiteral("world.json"));
    const QString journalPath = sandbox.filePath(QStringLiteral("journal.txt"));
    if (useWorldFile) {
        QFile world(worldPath);
        QVERIFY(world.open(QIODevice::WriteOnly));
        QCOMPARE(world.write(worldJson), qint64(worldJson.size()));
        sandbox.setEnvironment(QStringLiteral("VEXON_SIM_WORLD"), worldPath);
    }
    sandbox.setEnvironment(QStringLiteral("VEXON_SIM_JOURNAL"), journalPath);

    const auto program = sandbox.start();
    QVERIFY2(program->waitForOutput(logLine::listening), qPrintable(program->output()));
    QVERIFY2(m_x11.closeWindowTitled(windowTitle, RunningProgram::startTimeoutMs),
             qPrintable(program->output()));
    QVERIFY2(program->waitForExit(), qPrintable(program->output()));
    QCOMPARE(program->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->process().exitCode(), 0);
    QCOMPARE(program->output().contains(worldPath), worldRefused);

    // Devices are opened before the close request is handled and released
    // before the program ends, so the finished journal tells both.
    QFile journalFile(journalPath);
    QVERIFY(journalFile.open(QIODevice::ReadOnly));
    const QByteArray journal = journalFile.readAll();
    QCOMPARE(countCalls(journal, "QCAP_CREATE"), openedDevices);
    QCOMPARE(countCalls(journal, "QCAP_DESTROY"), openedDevices);
}

QTEST_GUILESS_MAIN(ProgramRunTest)

#include "tst_program_run.moc"
