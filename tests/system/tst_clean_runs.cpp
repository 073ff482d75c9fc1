// Both programs run with every warning fatal (QT_FATAL_WARNINGS=1), so a
// connection that fails or a message nobody reads shows up as a crash; and
// only the window plays the devices' audio: vexonctl never opens the sound
// system, while the window opens an output once a device's input locks.
// Without a sound server (as here) opening the sound system warns, so the
// window's fatal run uses inputs that do not lock.
#include "ProgramSandbox.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <QtTest>

namespace {
// What the audio renderer logs when it opens an output (vexon.audio).
const QString audioOutputLine = QStringLiteral("audio output ");
} // namespace

class CleanRunsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void vexonctlListsWithWarningsFatalAndNoSound();
    void windowStartsAndClosesWithWarningsFatal();
    void windowPlaysTheAudioOfALockedInput();

private:
    static bool makeWarningsFatal(ProgramSandbox &sandbox);
    void closeAndExpectZero(RunningProgram &program);

    VirtualDisplay m_display;
    X11Windows m_x11;
};

void CleanRunsTest::initTestCase()
{
    QVERIFY(m_display.isRunning());
    QVERIFY(m_x11.isOpen());
}

bool CleanRunsTest::makeWarningsFatal(ProgramSandbox &sandbox)
{
    sandbox.setEnvironment(QStringLiteral("QT_FATAL_WARNINGS"), QStringLiteral("1"));
    sandbox.setEnvironment(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("qt.qpa.*=false;vexon.audio.debug=true"));
    // A desktop session has a runtime folder; without one Qt warns at start.
    const QString runtime = sandbox.filePath(QStringLiteral("runtime"));
    sandbox.setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return QDir().mkpath(runtime) &&
           QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
}

void CleanRunsTest::closeAndExpectZero(RunningProgram &program)
{
    QVERIFY2(m_x11.closeWindowTitled(mainWindowTitle, RunningProgram::startTimeoutMs),
             qPrintable(program.output()));
    QVERIFY2(program.waitForExit(), qPrintable(program.output()));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
}

void CleanRunsTest::vexonctlListsWithWarningsFatalAndNoSound()
{
    ProgramSandbox sandbox;
    QVERIFY(sandbox.isValid());
    QVERIFY(makeWarningsFatal(sandbox));

    // The default world's two devices are locked and carry audio.
    const FinishedProgram run = sandbox.run(QStringLiteral(VEXONCTL_PROGRAM), {"list"});
    QVERIFY2(run.finished, qPrintable(run.standardError));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardOutput.count(QStringLiteral("1920x1080p @60.00")), 2);
    // Nothing on standard error: no warning, and no audio output opened.
    QVERIFY2(run.standardError.isEmpty(), qPrintable(run.standardError));
}

void CleanRunsTest::windowStartsAndClosesWithWarningsFatal()
{
    ProgramSandbox sandbox;
    QVERIFY(sandbox.isValid());
    QVERIFY(makeWarningsFatal(sandbox));
    QVERIFY(sandbox.useWorld(R"({"devices": [{"hardwareId": "4F195300", "lockOnOpen": false},
                                             {"hardwareId": "4F195301", "lockOnOpen": false}]})"));
    const QString journalPath = sandbox.useJournal();

    const auto program = sandbox.start();
    QVERIFY2(program->waitForOutput(logLine::listening), qPrintable(program->output()));
    closeAndExpectZero(*program);
    QVERIFY(!program->output().contains(audioOutputLine));
    // Both devices were opened and released: the actions went their whole way.
    QFile journal(journalPath);
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QByteArray calls = journal.readAll();
    QCOMPARE(journalCallCount(calls, "QCAP_CREATE"), 2);
    QCOMPARE(journalCallCount(calls, "QCAP_DESTROY"), 2);
}

void CleanRunsTest::windowPlaysTheAudioOfALockedInput()
{
    ProgramSandbox sandbox;
    QVERIFY(sandbox.isValid());
    sandbox.setEnvironment(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("qt.qpa.*=false;vexon.audio.debug=true"));

    // The default world's devices lock when they are opened.
    const auto program = sandbox.start();
    QVERIFY2(program->waitForOutput(audioOutputLine), qPrintable(program->output()));
    closeAndExpectZero(*program);
}

QTEST_GUILESS_MAIN(CleanRunsTest)
#include "tst_clean_runs.moc"
