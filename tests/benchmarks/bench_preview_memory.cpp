// The real program on the default world (two devices streaming 1920x1080p60
// YUY2 with a tone), under a virtual X server of its own, with the second
// device's preview window open: prints the program's resident size at the
// first reading and every 15 s after it, and how much it grew. Never fails on
// a size; it fails only when the program or its preview does not stay up.
#include "ProgramSandbox.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>

namespace {

const QString previewTitle =
    QString::fromUtf8("Preview \u2014 Vexon SDI+ (22.07.12) [VXS220] VXS2207000456");
// The second row of the device list, in the main window's coordinates.
const QPoint secondRow(60, 370);
constexpr int readingIntervalSeconds = 15;

// The resident size of process `pid` in KiB, from /proc; -1 when unknown.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        bool ok = false;
        const qint64 kib = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? kib : -1;
    }
    return -1;
}

int argumentValue(int argc, char *argv[], const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return qMax(1, QByteArray(argv[i + 1]).toInt());
    return fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    // The first reading once the preview has run this long, the last this much later.
    const int settleSeconds = argumentValue(argc, argv, "--settle", 15);
    const int watchSeconds = argumentValue(argc, argv, "--seconds", 60);

    QCoreApplication application(argc, argv);
    VirtualDisplay display;
    X11Windows x11;
    if (!display.isRunning() || !x11.isOpen()) {
        std::fprintf(stderr, "no virtual X server\n");
        return 1;
    }
    qunsetenv("VEXON_SIM_WORLD"); // the default world, as ./scripts/run.sh shows it
    ProgramSandbox sandbox;
    const auto program = sandbox.start();
    const unsigned long mainWindow =
        program->waitForOutput(logLine::listening)
            ? x11.waitForWindow(mainWindowTitle, RunningProgram::startTimeoutMs)
            : 0;
    if (!mainWindow) {
        std::fprintf(stderr, "the window did not appear:\n%s\n", qPrintable(program->output()));
        return 1;
    }
    if (!x11.doubleClickUntil(mainWindow, secondRow, previewTitle,
                              RunningProgram::startTimeoutMs)) {
        std::fprintf(stderr, "the preview did not open:\n%s\n", qPrintable(program->output()));
        return 1;
    }

    const qint64 pid = program->process().processId();
    std::printf("Resident size of vexon-config, default world, one 1920x1080p60 preview open, "
                "Xvfb (OpenGL)\n");
    QElapsedTimer sincePreview;
    sincePreview.start();
    const int lastSecond = settleSeconds + watchSeconds;
    qint64 first = -1;
    qint64 last = -1;
    for (int second = settleSeconds;; second = qMin(second + readingIntervalSeconds, lastSecond)) {
        QTest::qWait(int(qMax<qint64>(0, second * 1000LL - sincePreview.elapsed())));
        last = residentKiB(pid);
        if (last < 0 || !x11.findWindow(previewTitle)) {
            std::fprintf(stderr, "the program or its preview ended:\n%s\n",
                         qPrintable(program->output()));
            return 1;
        }
        if (first < 0)
            first = last;
        std::printf("  at %3d s: %7.1f MiB\n", second, last / 1024.0);
        std::fflush(stdout);
        if (second == lastSecond)
            break;
    }
    std::printf("  growth from %d s to %d s: %.1f MiB (goal under 3 MiB)\n", settleSeconds,
                lastSecond, (last - first) / 1024.0);

    x11.requestClose(mainWindow);
    if (!program->waitForExit()) {
        std::fprintf(stderr, "the program did not end\n");
        return 1;
    }
    return 0;
}
