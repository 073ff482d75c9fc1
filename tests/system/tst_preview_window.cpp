// The live preview through the real program on two streaming devices: a
// double-click on the second row opens that device's preview window, which shows
// the colour bars and the tone on its meters. A search lists the device again and
// the window stays with it, also when the device's number changes because
// another was unplugged; unplugging the device itself closes the window.
#include "ProgramSandbox.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <QtTest>

namespace {
const QByteArray twoStreamingDevices = QByteArrayLiteral(R"({"devices": [
    {"hardwareId": "4F195300", "description": "Vexon HD+", "serial": "VXH2207000123", "streaming": true},
    {"hardwareId": "4F195301", "description": "Vexon SDI+", "serial": "VXS2207000456", "streaming": true}]})");
const QByteArray firstDeviceUnplugged = QByteArrayLiteral(R"({"devices": [
    {"hardwareId": "4F195301", "description": "Vexon SDI+", "serial": "VXS2207000456", "streaming": true}]})");
const QByteArray bothUnplugged = QByteArrayLiteral(R"({"devices": []})");
// Longer than a preview waits after a search for its device to be listed again.
constexpr int relistWaitMs = 4000;

// The second device of the default world, with its full serial text.
const QString previewTitle =
    QString::fromUtf8("Preview \u2014 Vexon SDI+ (22.07.12) [VXS220] VXS2207000456");

// Main window coordinates: the second list row, and the search button.
const QPoint secondRow(60, 370);
const QPoint searchButton(520, 315);

// The preview's default layout: a 640x360 picture with the two meters right of it.
constexpr int pictureWidth = 640;
constexpr int barsBottom = 270; // the moving block's band starts below three quarters
constexpr int leftMeterX = 660;
constexpr int rightMeterX = 696;

bool near(QRgb pixel, QRgb expected)
{
    constexpr int tolerance = 48;
    return qAbs(qRed(pixel) - qRed(expected)) <= tolerance &&
           qAbs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
           qAbs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

// Empty when the screenshot shows the seven 75% bars across the picture.
QString barsProblem(const QImage &shot)
{
    const QRgb bars[] = {qRgb(191, 191, 191), qRgb(191, 191, 0), qRgb(0, 191, 191), qRgb(0, 191, 0),
                         qRgb(191, 0, 191),   qRgb(191, 0, 0),   qRgb(0, 0, 191)};
    for (int bar = 0; bar < 7; ++bar) {
        const int x = (2 * bar + 1) * pictureWidth / 14;
        const QRgb pixel = shot.pixel(x, barsBottom / 2);
        if (!near(pixel, bars[bar]))
            return QStringLiteral("bar %1 at x %2 shows #%3").arg(bar).arg(x).arg(pixel, 6, 16);
    }
    return {};
}

// Empty when the left meter stands at -18 dB (a yellow bar reaching 80% of its
// track) and the right one at -36 dB (a green bar reaching 60%).
QString metersProblem(const QImage &shot)
{
    const QRgb track = qRgb(0x30, 0x30, 0x30);
    struct Probe
    {
        int x;
        int y;
        QRgb expected;
        const char *what;
    };
    const Probe probes[] = {
        {leftMeterX, 60, track, "left meter above -18 dB"},
        {leftMeterX, 200, qRgb(0xe0, 0xc0, 0x40), "left meter below -18 dB"},
        {rightMeterX, 110, track, "right meter above -36 dB"},
        {rightMeterX, 250, qRgb(0x40, 0xc0, 0x40), "right meter below -36 dB"},
    };
    for (const Probe &probe : probes) {
        const QRgb pixel = shot.pixel(probe.x, probe.y);
        if (!near(pixel, probe.expected))
            return QStringLiteral("%1 shows #%2").arg(QLatin1String(probe.what)).arg(pixel, 6, 16);
    }
    return {};
}
} // namespace

class PreviewWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void doubleClickShowsTheDeviceUntilItIsUnplugged();

private:
    // Waits until the preview window shows the colour bars and the tone's levels.
    bool showsBarsAndTone(unsigned long preview);

    VirtualDisplay m_display;
    X11Windows m_x11;
};

void PreviewWindowTest::initTestCase()
{
    QVERIFY(m_display.isRunning());
    QVERIFY(m_x11.isOpen());
}

void PreviewWindowTest::doubleClickShowsTheDeviceUntilItIsUnplugged()
{
    ProgramSandbox sandbox;
    QVERIFY(sandbox.isValid());
    QVERIFY(sandbox.useWorld(twoStreamingDevices));
    const QString journalPath = sandbox.useJournal();
    const auto openings = [&] { return journalCallCount(fileContent(journalPath), "QCAP_CREATE"); };
    const auto program = sandbox.start();
    QVERIFY2(program->waitForOutput(logLine::listening), qPrintable(program->output()));
    const unsigned long mainWindow =
        m_x11.waitForWindow(mainWindowTitle, RunningProgram::startTimeoutMs);
    QVERIFY(mainWindow);

    const unsigned long preview =
        m_x11.doubleClickUntil(mainWindow, secondRow, previewTitle, RunningProgram::startTimeoutMs);
    QVERIFY2(preview, qPrintable(program->output()));
    QVERIFY2(showsBarsAndTone(preview), qPrintable(program->output()));

    // A search closes and opens both devices again; the window follows its device
    // to the id the search gives it and keeps showing it.
    QCOMPARE(openings(), 2);
    m_x11.click(mainWindow, searchButton);
    QVERIFY2(QTest::qWaitFor([&] { return openings() == 4; }, RunningProgram::startTimeoutMs),
             qPrintable(program->output()));
    QTest::qWait(relistWaitMs);
    QCOMPARE(m_x11.findWindow(previewTitle), preview);
    QVERIFY2(showsBarsAndTone(preview), qPrintable(program->output()));

    // The first device unplugged, the window's device is listed first now.
    QVERIFY(sandbox.useWorld(firstDeviceUnplugged));
    QVERIFY2(QTest::qWaitFor([&] { return openings() == 5; }, RunningProgram::startTimeoutMs),
             qPrintable(program->output()));
    QTest::qWait(relistWaitMs);
    QCOMPARE(m_x11.findWindow(previewTitle), preview);
    QVERIFY2(showsBarsAndTone(preview), qPrintable(program->output()));

    // Unplugged, the device is not listed again: its window closes.
    QVERIFY(sandbox.useWorld(bothUnplugged));
    QVERIFY2(
        QTest::qWaitFor([&] { return !m_x11.isShown(preview); }, RunningProgram::startTimeoutMs),
        qPrintable(program->output()));

    m_x11.requestClose(mainWindow);
    QVERIFY2(program->waitForExit(), qPrintable(program->output()));
    QCOMPARE(program->process().exitCode(), 0);
}

bool PreviewWindowTest::showsBarsAndTone(unsigned long preview)
{
    QImage shot;
    QString problem;
    const bool shown = QTest::qWaitFor(
        [&] {
            shot = m_x11.grab(preview);
            problem = shot.isNull() ? QStringLiteral("no screenshot") : barsProblem(shot);
            if (problem.isEmpty())
                problem = metersProblem(shot);
            return problem.isEmpty();
        },
        30000);
    if (!shown) {
        const QString shotPath = QDir::temp().filePath(QStringLiteral("vexon-preview-failure.png"));
        if (!shot.isNull())
            shot.save(shotPath);
        qWarning("the preview shows no bars and tone: %s (screenshot: %s)", qPrintable(problem),
                 qPrintable(shotPath));
    }
    return shown;
}

QTEST_GUILESS_MAIN(PreviewWindowTest)

#include "tst_preview_window.moc"
