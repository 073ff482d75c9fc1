// Whole runs of the real program on a given simulated world: it opens what the
// world holds, survives a world file it cannot read (starting with an empty
// list and naming the file in the log), and closing the window ends it with 0
// after the devices were released. On a display whose buffer swap does not wait
// (this virtual X server), an animating window still draws no faster than the
// screen refreshes.
#include "ProgramSandbox.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <QtTest>

namespace {

// When each frame was drawn, in seconds since the start, from the scene graph's
// frame log written with a time stamp in front of each message.
QList<double> frameTimes(const QString &output)
{
    QList<double> times;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("Frame rendered")))
            continue;
        bool ok = false;
        const double time = line.simplified().section(QLatin1Char(' '), 0, 0).toDouble(&ok);
        if (ok)
            times.append(time);
    }
    return times;
}

// The most frames drawn within any one second.
int busiestSecond(const QList<double> &times)
{
    int most = 0;
    for (int first = 0; first < times.size(); ++first) {
        int last = first;
        while (last + 1 < times.size() && times.at(last + 1) < times.at(first) + 1.0)
            ++last;
        most = qMax(most, last - first + 1);
    }
    return most;
}
} // namespace

class ProgramRunTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runsOnItsWorldAndEndsWithZeroWhenClosed_data();
    void runsOnItsWorldAndEndsWithZeroWhenClosed();
    void aSpinningBusyIndicatorDrawsNoFasterThanTheScreenRefreshes();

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
    const QString journalPath = sandbox.useJournal();
    const QString worldPath = sandbox.worldPath();
    if (useWorldFile)
        QVERIFY(sandbox.useWorld(worldJson));

    const auto program = sandbox.start();
    QVERIFY2(program->waitForOutput(logLine::listening), qPrintable(program->output()));
    QVERIFY2(m_x11.closeWindowTitled(mainWindowTitle, RunningProgram::startTimeoutMs),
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
    QCOMPARE(journalCallCount(journal, "QCAP_CREATE"), openedDevices);
    QCOMPARE(journalCallCount(journal, "QCAP_DESTROY"), openedDevices);
}

void ProgramRunTest::aSpinningBusyIndicatorDrawsNoFasterThanTheScreenRefreshes()
{
    // With no device to list, the busy indicator spins for three seconds.
    ProgramSandbox sandbox;
    QVERIFY(sandbox.isValid());
    QVERIFY(sandbox.useWorld(R"({"devices": []})"));
    sandbox.setEnvironment(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("qt.qpa.*=false;vexon.*.debug=true;"
                                          "qt.scenegraph.time.renderloop=true"));
    sandbox.setEnvironment(QStringLiteral("QT_MESSAGE_PATTERN"),
                           QStringLiteral("%{time process} %{message}"));

    const auto program = sandbox.start();
    QVERIFY2(program->waitForOutput(logLine::listening), qPrintable(program->output()));
    QTest::qWait(2000);
    QVERIFY2(m_x11.closeWindowTitled(mainWindowTitle, RunningProgram::startTimeoutMs),
             qPrintable(program->output()));
    QVERIFY2(program->waitForExit(), qPrintable(program->output()));

    // The screen of the virtual X server refreshes 60 times a second; the log's
    // time stamps, taken a little after each frame, may squeeze in a frame or two
    // more. Unpaced, this machine draws several hundred.
    const QList<double> times = frameTimes(program->output());
    QVERIFY2(times.size() >= 10, qPrintable(program->output()));
    QVERIFY2(busiestSecond(times) <= 64, qPrintable(QString::number(busiestSecond(times))));
}

QTEST_GUILESS_MAIN(ProgramRunTest)

#include "tst_program_run.moc"
