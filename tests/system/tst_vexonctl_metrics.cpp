// vexonctl metrics as a textfile collector meets it: the exact samples of a
// world, readings that never came left out, a whole file even when the devices
// are in use, and every output accepted by promtool.
#include "ProgramSandbox.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The program under test comes from a build-time define, so every run uses the freshly built
// vexonctl.
const QString vexonctl = QStringLiteral(VEXONCTL_PROGRAM);

// One device entry of a world file with only the three keys it needs; behaviour keys such as
// failOpen or input are added afterwards with with().
QJsonObject device(const QString &hardwareId, const QString &description, const QString &serial)
{
    return {{QStringLiteral("hardwareId"), hardwareId},
            {QStringLiteral("description"), description},
            {QStringLiteral("serial"), serial}};
}

// The device is taken by value, so the shared base entries hd and sdi stay untouched; with(hd,
// "failOpen", true) returns a copy with a fourth key. Calls nest, giving a copy with two added
// keys.
QJsonObject with(QJsonObject device, const QString &key, const QJsonValue &value)
{
    device.insert(key, value);
    return device;
}

// The sample lines, without the HELP and TYPE lines.
QStringList samples(const QString &exposition)
{
    QStringList found;
    // SkipEmptyParts drops the empty piece after the final newline, so a trailing newline adds no
    // sample.
    for (const QString &line : exposition.split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith('#'))
            found.append(line);
    }
    return found;
}

// Every sample of one opened device, locked to the default world's input.
QStringList lockedDeviceSamples(const QString &serial, int volume = 50, int bulk = 0)
{
    // The trailing space lets name + label + value form a full line, e.g.
    // vexon_input_width{serial="AAA1"} 1920. The list follows the family order of the default
    // world's output. Volume and bulk must stay last, because callers cut them off with mid(0, 6).
    const QString label = QStringLiteral("{serial=\"%1\"} ").arg(serial);
    return {QStringLiteral("vexon_input_locked") + label + '1',
            QStringLiteral("vexon_input_width") + label + QStringLiteral("1920"),
            QStringLiteral("vexon_input_height") + label + QStringLiteral("1080"),
            QStringLiteral("vexon_input_frame_rate") + label + QStringLiteral("60"),
            QStringLiteral("vexon_input_interlaced") + label + '0',
            QStringLiteral("vexon_audio_sample_rate") + label + QStringLiteral("48000"),
            QStringLiteral("vexon_audio_volume") + label + QString::number(volume),
            QStringLiteral("vexon_transfer_pipe_bulk") + label + QString::number(bulk)};
}

// The firmware text is fixed, since every device of these worlds reports the same firmware.
QString info(const QString &serial, const QString &hardwareId, const QString &name)
{
    return QStringLiteral("vexon_device_info{serial=\"%1\",hardware_id=\"%2\",name=\"%3\","
                          "firmware=\"22.07.12\"} 1")
        .arg(serial, hardwareId, name);
}

// Exactly what vexonctl prints when it reads nothing: the vexon_up family alone, with value 0 and
// no other family, not even an empty one.
const QString helpedUpZero =
    QStringLiteral("# HELP vexon_up Whether vexonctl could read the devices (1) or not (0).\n"
                   "# TYPE vexon_up gauge\n"
                   "vexon_up 0\n");

// promtool's check of a metrics file: empty when it finds nothing to say.
QString promtoolProblems(const QString &exposition)
{
    // The executable is looked up on PATH. When it is missing, a non-empty message is returned, so
    // the caller's comparison with an empty string fails and shows the install hint instead of
    // passing unchecked.
    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    if (promtool.isEmpty())
        return QStringLiteral("promtool (Debian package prometheus) is not installed; "
                              "./scripts/install-deps.sh installs it");
    QProcess check;
    check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    check.write(exposition.toUtf8());
    // promtool reads the exposition from standard input until end of file. Without closing the
    // write channel it would keep waiting, and waitForFinished would time out.
    check.closeWriteChannel();
    if (!check.waitForFinished(RunningProgram::startTimeoutMs))
        return QStringLiteral("promtool did not finish");
    const QString said = QString::fromUtf8(check.readAll());
    // A pass needs both exit code 0 and nothing read back; otherwise the code and the text go into
    // one message, so a failed comparison shows why.
    return check.exitCode() == 0 && said.isEmpty()
               ? QString()
               : QStringLiteral("exit code %1: %2").arg(check.exitCode()).arg(said);
}

} // namespace

// Each slot runs vexonctl metrics in a fresh ProgramSandbox, so no world, lock or journal carries
// over between tests.
class VexonctlMetricsTest : public QObject
{
    Q_OBJECT

private slots:
    void theDefaultWorldInFull();
    void samplesOfAWorld_data();
    void samplesOfAWorld();
    void devicesInUseGiveOnlyUpZeroAtOnce_data();
    void devicesInUseGiveOnlyUpZeroAtOnce();
};

// With no useWorld call the sandbox's default world has two devices. The whole output is compared
// byte for byte, HELP and TYPE lines included. Within each family the devices keep their order,
// and the open-failure family is printed even when it has no sample.
void VexonctlMetricsTest::theDefaultWorldInFull()
{
    ProgramSandbox sandbox;
    const FinishedProgram result = sandbox.run(vexonctl, {QStringLiteral("metrics")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.standardError, QString());
    QCOMPARE(
        result.standardOutput,
        QStringLiteral(
            "# HELP vexon_up Whether vexonctl could read the devices (1) or not (0).\n"
            "# TYPE vexon_up gauge\n"
            "vexon_up 1\n"
            "# HELP vexon_device_info An opened device: its serial text, hardware ID, name and "
            "firmware version.\n"
            "# TYPE vexon_device_info gauge\n"
            "vexon_device_info{serial=\"VXH2207000123\",hardware_id=\"4F195300\",name=\"Vexon "
            "HD+\",firmware=\"22.07.12\"} 1\n"
            "vexon_device_info{serial=\"VXS2207000456\",hardware_id=\"4F195301\",name=\"Vexon "
            "SDI+\",firmware=\"22.07.12\"} 1\n"
            "# HELP vexon_input_locked Whether the device's input is locked to a signal.\n"
            "# TYPE vexon_input_locked gauge\n"
            "vexon_input_locked{serial=\"VXH2207000123\"} 1\n"
            "vexon_input_locked{serial=\"VXS2207000456\"} 1\n"
            "# HELP vexon_input_width Width of the locked input signal in pixels.\n"
            "# TYPE vexon_input_width gauge\n"
            "vexon_input_width{serial=\"VXH2207000123\"} 1920\n"
            "vexon_input_width{serial=\"VXS2207000456\"} 1920\n"
            "# HELP vexon_input_height Height of the locked input signal in pixels.\n"
            "# TYPE vexon_input_height gauge\n"
            "vexon_input_height{serial=\"VXH2207000123\"} 1080\n"
            "vexon_input_height{serial=\"VXS2207000456\"} 1080\n"
            "# HELP vexon_input_frame_rate Frame rate of the locked input signal in frames per "
            "second.\n"
            "# TYPE vexon_input_frame_rate gauge\n"
            "vexon_input_frame_rate{serial=\"VXH2207000123\"} 60\n"
            "vexon_input_frame_rate{serial=\"VXS2207000456\"} 60\n"
            "# HELP vexon_input_interlaced Whether the locked input signal is interlaced.\n"
            "# TYPE vexon_input_interlaced gauge\n"
            "vexon_input_interlaced{serial=\"VXH2207000123\"} 0\n"
            "vexon_input_interlaced{serial=\"VXS2207000456\"} 0\n"
            "# HELP vexon_audio_sample_rate Audio sample rate of the locked input signal in "
            "hertz.\n"
            "# TYPE vexon_audio_sample_rate gauge\n"
            "vexon_audio_sample_rate{serial=\"VXH2207000123\"} 48000\n"
            "vexon_audio_sample_rate{serial=\"VXS2207000456\"} 48000\n"
            "# HELP vexon_audio_volume The device's audio volume, 0 to 100.\n"
            "# TYPE vexon_audio_volume gauge\n"
            "vexon_audio_volume{serial=\"VXH2207000123\"} 50\n"
            "vexon_audio_volume{serial=\"VXS2207000456\"} 50\n"
            "# HELP vexon_transfer_pipe_bulk Whether the device transfers by bulk (1) or "
            "isochronously (0).\n"
            "# TYPE vexon_transfer_pipe_bulk gauge\n"
            "vexon_transfer_pipe_bulk{serial=\"VXH2207000123\"} 0\n"
            "vexon_transfer_pipe_bulk{serial=\"VXS2207000456\"} 0\n"
            "# HELP vexon_device_open_failed A supported device that did not open.\n"
            "# TYPE vexon_device_open_failed gauge\n"));
    // The full output is also passed through promtool, so an exposition that matches the expected
    // text but is malformed still fails.
    QCOMPARE(promtoolProblems(result.standardOutput), QString());
}

// Each row gives the world's devices, the expected sample lines in order, and the exact text
// vexonctl must write to standard error, with engine debug lines removed.
void VexonctlMetricsTest::samplesOfAWorld_data()
{
    QTest::addColumn<QJsonArray>("devices");
    QTest::addColumn<QStringList>("expected"); // the sample lines
    QTest::addColumn<QString>("errors");

    const QJsonObject hd =
        device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"), QStringLiteral("AAA1"));
    const QJsonObject sdi =
        device(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"), QStringLiteral("BBB2"));
    const QString hdInfo =
        info(QStringLiteral("AAA1"), QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"));
    const QString sdiInfo =
        info(QStringLiteral("BBB2"), QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"));
    const QStringList up{QStringLiteral("vexon_up 1")};

    // The device that fails to open has no serial, so its one sample is labelled by its number and
    // hardware ID. It comes last, after every family of the opened device, in the place its family
    // holds in the default output.
    QTest::newRow("a device that did not open")
        << QJsonArray{with(hd, QStringLiteral("failOpen"), true), sdi}
        << up + QStringList{sdiInfo} + lockedDeviceSamples(QStringLiteral("BBB2")) +
               QStringList{QStringLiteral(
                   "vexon_device_open_failed{number=\"0\",hardware_id=\"4F195300\"} 1")}
        << QString();
    // The reads of a silent device come back empty: not even its serial text
    // names it, so none of its samples is shown.
    QTest::newRow("a silent device")
        << QJsonArray{with(hd, QStringLiteral("silentReads"), true), sdi}
        << up + QStringList{sdiInfo} + lockedDeviceSamples(QStringLiteral("BBB2"))
        << QStringLiteral(
               "Device 0 reports no serial text of its own; its metrics are left out.\n");
    // Both devices report AAA1, so neither serial can label its samples: both are dropped, only
    // vexon_up 1 remains, and each device gets its own sentence.
    QTest::newRow("two devices reporting one serial text")
        << QJsonArray{hd, with(sdi, QStringLiteral("serial"), QStringLiteral("AAA1"))} << up
        << QStringLiteral(
               "Device 0 reports no serial text of its own; its metrics are left out.\n"
               "Device 1 reports no serial text of its own; its metrics are left out.\n");
    // Only the volume and transfer pipe reads go unanswered: the device's other
    // samples stay.
    QTest::newRow("a volume and a transfer pipe not answered")
        << QJsonArray{with(hd, QStringLiteral("failProperties"), QJsonArray{251, 10})}
        << up + QStringList{hdInfo} + lockedDeviceSamples(QStringLiteral("AAA1")).mid(0, 6)
        << QString();
    // Nothing at its input: the device never reports a signal, so neither a
    // lock nor a format is shown.
    QTest::newRow("a signal never reported")
        << QJsonArray{with(hd, QStringLiteral("input"), QJsonValue::Null)}
        << up + QStringList{hdInfo, QStringLiteral("vexon_audio_volume{serial=\"AAA1\"} 50"),
                            QStringLiteral("vexon_transfer_pipe_bulk{serial=\"AAA1\"} 0")}
        << QString();
    const QJsonObject pal{{QStringLiteral("width"), 720},
                          {QStringLiteral("height"), 576},
                          {QStringLiteral("interlaced"), true},
                          {QStringLiteral("frameRate"), 25},
                          {QStringLiteral("audioSampleRate"), 44100}};
    // Property 251 holds the volume's level, property 10 reads 0 for bulk.
    const QJsonObject properties{{QStringLiteral("251"), 108}, {QStringLiteral("10"), 0}};
    // The raw property value 108 must come out as volume 80, so vexonctl converts the property and
    // does not print it as is. Property 10 at 0 must come out as bulk 1.
    QTest::newRow("an interlaced input, bulk, another volume")
        << QJsonArray{with(with(hd, QStringLiteral("input"), pal), QStringLiteral("properties"),
                           properties)}
        << up + QStringList{hdInfo,
                            QStringLiteral("vexon_input_locked{serial=\"AAA1\"} 1"),
                            QStringLiteral("vexon_input_width{serial=\"AAA1\"} 720"),
                            QStringLiteral("vexon_input_height{serial=\"AAA1\"} 576"),
                            QStringLiteral("vexon_input_frame_rate{serial=\"AAA1\"} 25"),
                            QStringLiteral("vexon_input_interlaced{serial=\"AAA1\"} 1"),
                            QStringLiteral("vexon_audio_sample_rate{serial=\"AAA1\"} 44100"),
                            QStringLiteral("vexon_audio_volume{serial=\"AAA1\"} 80"),
                            QStringLiteral("vexon_transfer_pipe_bulk{serial=\"AAA1\"} 1")}
        << QString();
    QTest::newRow("label values escaped")
        << QJsonArray{with(
               with(hd, QStringLiteral("description"), QStringLiteral("Studio \"A\" \\ 1\nB")),
               QStringLiteral("serial"), QStringLiteral("Q\"1\\"))}
        << up +
               QStringList{QStringLiteral(
                   "vexon_device_info{serial=\"Q\\\"1\\\\\",hardware_id=\"4F195300\","
                   "name=\"Studio \\\"A\\\" \\\\ 1\\nB\",firmware=\"22.07.12\"} 1")} +
               lockedDeviceSamples(QStringLiteral("Q\\\"1\\\\"))
        << QString();
}

void VexonctlMetricsTest::samplesOfAWorld()
{
    QFETCH(QJsonArray, devices);
    QFETCH(QStringList, expected);
    QFETCH(QString, errors);
    ProgramSandbox sandbox;
    // The row's devices become the sandbox's world file; a false return fails the row before
    // vexonctl runs.
    QVERIFY(sandbox.useWorld(
        QJsonDocument(QJsonObject{{QStringLiteral("devices"), devices}}).toJson()));

    const FinishedProgram result = sandbox.run(vexonctl, {QStringLiteral("metrics")});
    QCOMPARE(result.exitCode, 0);
    // The sandbox turns the engine's debug lines on; only vexonctl's own
    // sentences are compared.
    QStringList sentences = result.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Lines from the engine's logging categories start with "vexon." and are dropped; everything
    // left must be one of vexonctl's own sentences.
    sentences.erase(std::remove_if(sentences.begin(), sentences.end(),
                                   [](const QString &line) {
                                       return line.startsWith(QLatin1String("vexon."));
                                   }),
                    sentences.end());
    // Split in the same way, an empty errors column gives an empty list, so a row without
    // sentences demands a silent standard error.
    QCOMPARE(sentences, errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    // Only sample lines are compared here; the HELP and TYPE text is covered by
    // theDefaultWorldInFull and by promtool on the next line.
    QCOMPARE(samples(result.standardOutput), expected);
    QCOMPARE(promtoolProblems(result.standardOutput), QString());
}

void VexonctlMetricsTest::devicesInUseGiveOnlyUpZeroAtOnce_data()
{
    QTest::addColumn<bool>("windowRuns"); // else another vexonctl changes the devices
    QTest::newRow("another vexonctl changes the devices") << false;
    QTest::newRow("the window runs") << true;
}

void VexonctlMetricsTest::devicesInUseGiveOnlyUpZeroAtOnce()
{
    QFETCH(bool, windowRuns);
    // The display first: the sandbox hands its programs the environment it saw.
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<X11Windows> x11;
    if (windowRuns) {
        // The X connection is opened only so the window can be closed by its title at the end of
        // the test.
        display = std::make_unique<VirtualDisplay>();
        QVERIFY(display->isRunning());
        x11 = std::make_unique<X11Windows>();
        QVERIFY(x11->isOpen());
    }
    ProgramSandbox sandbox;
    // The journal is named now, but its variable is set only after the window has started or the
    // lock is held, so only the metrics run could write it. An existing file would therefore mean
    // vexonctl itself touched a device.
    const QString journal = sandbox.filePath(QStringLiteral("journal.log"));
    std::unique_ptr<RunningProgram> window;
    // Stays -1 in the window row; only the other row opens and later closes it.
    int held = -1;
    if (windowRuns) {
        window = sandbox.start();
        QVERIFY2(window->waitForOutput(logLine::listening), qPrintable(window->output()));
    } else {
        // The lock file is created when absent. O_CLOEXEC keeps the descriptor out of the
        // processes the sandbox starts later, so only this test holds the lock.
        held = ::open(QFile::encodeName(sandbox.deviceLockPath()).constData(),
                      O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        QVERIFY(held >= 0);
        // LOCK_EX without LOCK_NB waits until the lock is granted; nothing else holds it yet, so
        // it is granted at once, and vexonctl then finds it taken.
        QCOMPARE(::flock(held, LOCK_EX), 0);
    }
    sandbox.setEnvironment(QStringLiteral("VEXON_SIM_JOURNAL"), journal);

    // Well under the time it would take to wait for the devices, or to open them.
    constexpr int atOnceMs = 20000;
    // If vexonctl waited for the devices instead of giving up, the run would exceed atOnceMs and
    // result.finished would be false.
    const FinishedProgram result = sandbox.run(vexonctl, {QStringLiteral("metrics")}, atOnceMs);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    // The whole output must be the lone vexon_up 0 family, so no partial file reaches the
    // collector.
    QCOMPARE(result.standardOutput, helpedUpZero);
    // Each cause has its own sentence, so the row shows which holder vexonctl detected.
    QCOMPARE(result.standardError,
             windowRuns ? QStringLiteral("The Vexon+ configuration tool is running; close its "
                                         "window first, so that only one program drives the "
                                         "devices.\n")
                        : QStringLiteral("Another vexonctl is using the devices; they were not "
                                         "read.\n"));
    // No device was touched.
    QVERIFY(!QFile::exists(journal));

    // The window is closed and awaited, or the descriptor closed, which releases the flock, so
    // nothing outlives the sandbox.
    if (windowRuns) {
        QVERIFY(x11->closeWindowTitled(mainWindowTitle, RunningProgram::startTimeoutMs));
        QVERIFY(window->waitForExit());
    } else {
        ::close(held);
    }
    QCOMPARE(promtoolProblems(result.standardOutput), QString());
}

// The test needs an event loop but no GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(VexonctlMetricsTest)

#include "tst_vexonctl_metrics.moc"
