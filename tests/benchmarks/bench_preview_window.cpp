// What one live preview costs against its floor. Under a virtual X server of its
// own, drawn with OpenGL (Mesa), it runs one after the other, in turns that
// rotate which goes first:
//   - the real program (vexon-config) on the default world, whose devices stream
//     1920x1080p60 YUY2 and a tone, with the second device's preview open;
//   - the same program with no preview open: what the tool costs by itself;
//   - the bare video window (bare-video-window): a window with only a
//     VideoOutput of the preview's picture size, fed frames of the same format
//     and size 60 times a second, made once;
//   - the same bare window copying each frame before it shows it, on a thread of
//     its own, as the tool's capture callback must copy the library's buffer.
// Each run settles, then the process's CPU time (user + system, all threads) is
// read over a fixed time, with the frames its windows drew in it. It prints
// every run, the medians and the ratio preview window / bare video window. Never
// fails on a timing; it fails only when a program or its window does not come up.
#include "ProgramSandbox.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

const QString previewTitle =
    QString::fromUtf8("Preview \u2014 Vexon SDI+ (22.07.12) [VXS220] VXS2207000456");
const QString bareTitle = QStringLiteral("Bare video window");
// The second row of the device list, in the main window's coordinates.
const QPoint secondRow(60, 370);
// Qt Quick's render loop logs a line with this text for every frame it draws.
const QString frameDrawn = QStringLiteral("Frame rendered");

// In the order of the columns; the value indexes them.
enum class Subject { PreviewWindow, BareVideoWindow, CopyingBareVideoWindow, ToolAlone };
constexpr std::array<Subject, 4> subjects = {Subject::PreviewWindow, Subject::BareVideoWindow,
                                             Subject::CopyingBareVideoWindow, Subject::ToolAlone};

struct Figures
{
    double cpuShare;     // CPU seconds per second: 1.0 is one core
    double framesPerSec; // frames drawn, all the process's windows together
};

// User + system CPU seconds of process `pid` and all its threads; -1 when unknown.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces; the fields after it are plain numbers,
    // utime and stime the 12th and 13th after the closing parenthesis.
    const int nameEnd = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    if (nameEnd < 0 || fields.size() < 13)
        return -1;
    return (fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

struct Options
{
    int runs = 5;
    int settleSeconds = 3;
    int seconds = 5;
};

Options options(int argc, char *argv[])
{
    Options chosen;
    for (int i = 1; i + 1 < argc; ++i) {
        const int value = qMax(1, QByteArray(argv[i + 1]).toInt());
        if (qstrcmp(argv[i], "--runs") == 0)
            chosen.runs = value;
        else if (qstrcmp(argv[i], "--settle") == 0)
            chosen.settleSeconds = value;
        else if (qstrcmp(argv[i], "--seconds") == 0)
            chosen.seconds = value;
    }
    return chosen;
}

class Bench
{
public:
    explicit Bench(const Options &chosen) : m_options(chosen) {}

    bool isReady() const { return m_display.isRunning() && m_x11.isOpen(); }

    // One run of `subject`; empty when its program or window did not come up.
    std::optional<Figures> run(Subject subject)
    {
        ProgramSandbox sandbox;
        // Only the frame log, as a user's run logs nothing else.
        sandbox.setEnvironment(QStringLiteral("QT_LOGGING_RULES"),
                               QStringLiteral("*.debug=false;qt.scenegraph.time.renderloop=true"));
        const bool bare =
            subject == Subject::BareVideoWindow || subject == Subject::CopyingBareVideoWindow;
        const auto program =
            bare ? sandbox.start(QStringLiteral(VEXON_BARE_VIDEO_WINDOW),
                                 subject == Subject::CopyingBareVideoWindow
                                     ? QStringList{QStringLiteral("--copy-each-frame")}
                                     : QStringList())
                 : sandbox.start();
        const unsigned long window =
            m_x11.waitForWindow(bare ? bareTitle : mainWindowTitle, RunningProgram::startTimeoutMs);
        if (!window) {
            std::fprintf(stderr, "the window did not appear:\n%s\n", qPrintable(program->output()));
            return std::nullopt;
        }
        if (subject == Subject::PreviewWindow &&
            !m_x11.doubleClickUntil(window, secondRow, previewTitle,
                                    RunningProgram::startTimeoutMs)) {
            std::fprintf(stderr, "the preview did not open:\n%s\n", qPrintable(program->output()));
            return std::nullopt;
        }
        QTest::qWait(m_options.settleSeconds * 1000);

        const qint64 pid = program->process().processId();
        const int framesBefore = program->output().count(frameDrawn);
        const double cpuBefore = cpuSeconds(pid);
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(m_options.seconds * 1000);
        const double cpuAfter = cpuSeconds(pid);
        const double elapsed = timer.nsecsElapsed() / 1e9;
        const int frames = program->output().count(frameDrawn) - framesBefore;
        if (cpuBefore < 0 || cpuAfter < 0) {
            std::fprintf(stderr, "the program ended:\n%s\n", qPrintable(program->output()));
            return std::nullopt;
        }

        m_x11.requestClose(window);
        if (!program->waitForExit()) {
            std::fprintf(stderr, "the program did not end\n");
            return std::nullopt;
        }
        return Figures{(cpuAfter - cpuBefore) / elapsed, frames / elapsed};
    }

private:
    // The rows arrive shortly after the window: double-click until the preview opens.
    Options m_options;
    VirtualDisplay m_display;
    X11Windows m_x11;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    const Options chosen = options(argc, argv);
    // The default world, as ./scripts/run.sh shows it; the sandboxes copy this
    // environment.
    qunsetenv("VEXON_SIM_WORLD");
    QCoreApplication application(argc, argv);
    Bench bench(chosen);
    if (!bench.isReady()) {
        std::fprintf(stderr, "no virtual X server\n");
        return 1;
    }

    std::printf("1920x1080p60 YUY2 under Xvfb (OpenGL): CPU (user + system, %% of one core) over "
                "%d s after %d s settling,\nand frames drawn per second by all the process's "
                "windows\n",
                chosen.seconds, chosen.settleSeconds);
    std::printf("run  %-22s%-22s%-22s%s\n", "preview window", "bare video window",
                "bare, copying frames", "tool, no preview");
    std::array<std::vector<double>, subjects.size()> cpu;
    for (int run = 0; run < chosen.runs; ++run) {
        std::array<Figures, subjects.size()> figures{};
        // Each subject goes first in turn.
        for (size_t turn = 0; turn < subjects.size(); ++turn) {
            const size_t index = (turn + size_t(run)) % subjects.size();
            const std::optional<Figures> measured = bench.run(subjects[index]);
            if (!measured)
                return 1;
            figures[index] = *measured;
            cpu[index].push_back(measured->cpuShare);
        }
        std::printf("%3d", run + 1);
        for (const Figures &each : figures)
            std::printf("  %5.1f %% (%4.1f fps)  ", each.cpuShare * 100, each.framesPerSec);
        std::printf("\n");
        std::fflush(stdout);
    }
    std::array<double, subjects.size()> medians{};
    std::printf("med");
    for (size_t index = 0; index < subjects.size(); ++index) {
        medians[index] = median(cpu[index]);
        std::printf("  %5.1f %%             ", medians[index] * 100);
    }
    const auto medianOf = [&](Subject subject) { return medians[size_t(subject)]; };
    const double bare = medianOf(Subject::BareVideoWindow);
    const double preview = medianOf(Subject::PreviewWindow);
    std::printf("\ntool without a preview / bare video window CPU: %.2f\n",
                medianOf(Subject::ToolAlone) / bare);
    std::printf("preview window / bare video window copying frames CPU: %.2f\n",
                preview / medianOf(Subject::CopyingBareVideoWindow));
    std::printf("preview window / bare video window CPU: %.2f\n", preview / bare);
    return 0;
}
