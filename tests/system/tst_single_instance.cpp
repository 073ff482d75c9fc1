// Two copies of the real program on one machine: only one runs, a later start
// brings the running window back, and a start after the first one has gone
// (also after it was killed) runs normally.
#include "ProgramSandbox.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <QtTest>

#include <algorithm>
#include <vector>

namespace {
// The status a turned-away start ends with: an exit(-1) reaches the parent as the low eight bits
// of -1, which is 255, so every start that finds another copy running is expected to end normally
// with this code rather than with a crash status.
constexpr int exitCodeOfMinusOne = 255;
} // namespace

// Each test makes its own ProgramSandbox, so the programs it starts share one marker and socket
// with each other but with no other test. The display and the X connection are shared by all
// tests, and initTestCase checks both before any test runs.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void simultaneousStartsLetExactlyOneRun_data();
    void simultaneousStartsLetExactlyOneRun();
    void laterStartRestoresTheRunningWindow();
    void newStartRunsAfterTheFirstHasEnded_data();
    void newStartRunsAfterTheFirstHasEnded();

private:
    // QVERIFY and QCOMPARE inside this helper return only from the helper, not from the test that
    // called it. A caller that goes on after it must check QTest::currentTestFailed() itself.
    void closeAndExpectZero(RunningProgram &program);

    VirtualDisplay m_display;
    X11Windows m_x11;
};

void SingleInstanceTest::initTestCase()
{
    QVERIFY(m_display.isRunning());
    QVERIFY(m_x11.isOpen());
}

void SingleInstanceTest::closeAndExpectZero(RunningProgram &program)
{
    QVERIFY2(m_x11.closeWindowTitled(mainWindowTitle, RunningProgram::startTimeoutMs),
             qPrintable(program.output()));
    QVERIFY2(program.waitForExit(), qPrintable(program.output()));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
}

void SingleInstanceTest::simultaneousStartsLetExactlyOneRun_data()
{
    QTest::addColumn<int>("starts");
    QTest::newRow("two") << 2;
    QTest::newRow("four") << 4;
}

void SingleInstanceTest::simultaneousStartsLetExactlyOneRun()
{
    QFETCH(int, starts);
    ProgramSandbox sandbox;
    QVERIFY(sandbox.isValid());

    // All copies are started back to back before anything is awaited, so they race for the
    // single-instance claim.
    std::vector<std::unique_ptr<RunningProgram>> programs;
    for (int i = 0; i < starts; ++i)
        programs.push_back(sandbox.start());

    const auto running = [&] {
        return std::count_if(programs.begin(), programs.end(),
                             [](const auto &program) { return program->isRunning(); });
    };
    // The wait ends as soon as no more than one copy is left. The comparison after it then also
    // catches the case where every copy ended and none won.
    QVERIFY(QTest::qWaitFor([&] { return running() <= 1; }, RunningProgram::startTimeoutMs));
    QCOMPARE(running(), 1);

    // Exactly one copy still runs, so the loop finds one winner. Every other copy must have ended
    // on its own with 255 and not been killed.
    RunningProgram *winner = nullptr;
    for (const auto &program : programs) {
        if (program->isRunning()) {
            winner = program.get();
            continue;
        }
        QCOMPARE(program->process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->process().exitCode(), exitCodeOfMinusOne);
    }
    // The winner really runs on: its window comes up and only closing ends it.
    QVERIFY2(winner->waitForOutput(logLine::listening), qPrintable(winner->output()));
    QVERIFY(winner->isRunning());
    closeAndExpectZero(*winner);
}

void SingleInstanceTest::laterStartRestoresTheRunningWindow()
{
    ProgramSandbox sandbox;
    const auto first = sandbox.start();
    QVERIFY2(first->waitForOutput(logLine::listening), qPrintable(first->output()));
    QVERIFY(!first->output().contains(logLine::restored));

    // The second start finds the first one running, asks it to restore its window and ends. The
    // first then logs that it restored the window.
    const auto second = sandbox.start();
    QVERIFY2(second->waitForExit(), qPrintable(second->output()));
    QCOMPARE(second->process().exitCode(), exitCodeOfMinusOne);
    QVERIFY2(second->output().contains(logLine::askedToRestore), qPrintable(second->output()));
    QVERIFY2(first->waitForOutput(logLine::restored), qPrintable(first->output()));
    QVERIFY(first->isRunning());

    closeAndExpectZero(*first);
}

void SingleInstanceTest::newStartRunsAfterTheFirstHasEnded_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("closed") << false;
    QTest::newRow("killed") << true;
}

void SingleInstanceTest::newStartRunsAfterTheFirstHasEnded()
{
    QFETCH(bool, killed);
    ProgramSandbox sandbox;
    const auto first = sandbox.start();
    QVERIFY2(first->waitForOutput(logLine::listening), qPrintable(first->output()));
    if (killed) {
        first->process().kill(); // SIGKILL: the marker and the socket file stay behind
        QVERIFY(first->waitForExit());
        QCOMPARE(first->process().exitStatus(), QProcess::CrashExit);
    } else {
        closeAndExpectZero(*first);
        // closeAndExpectZero fails by returning only from itself, so without this check a failed
        // close would go on to start the next copy.
        if (QTest::currentTestFailed())
            return;
    }

    // After a kill the marker and socket file are still on disk, so this start must see them as
    // stale and take over instead of being turned away.
    const auto next = sandbox.start();
    QVERIFY2(next->waitForOutput(logLine::listening), qPrintable(next->output()));
    QVERIFY(next->isRunning());
    // And it is the one instance now: a further start is turned away.
    const auto further = sandbox.start();
    QVERIFY2(further->waitForExit(), qPrintable(further->output()));
    QCOMPARE(further->process().exitCode(), exitCodeOfMinusOne);
    QVERIFY2(next->waitForOutput(logLine::restored), qPrintable(next->output()));

    closeAndExpectZero(*next);
}

QTEST_GUILESS_MAIN(SingleInstanceTest)

#include "tst_single_instance.moc"
