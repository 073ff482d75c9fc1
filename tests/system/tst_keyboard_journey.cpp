// The real program used with the keyboard alone, on a world of two devices: Tab
// reaches the device list, Down selects the second device, Enter raises the
// Settings tab, Down on the transfer pipe box changes that setting, and Enter on
// the list opens the preview. The world's journal tells which device the write
// reached; the preview window's title tells whose picture it shows.
#include "ProgramSandbox.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <QtTest>

#include <X11/keysym.h>

namespace {

const QByteArray twoDevices = QByteArrayLiteral(R"({"devices": [
    {"hardwareId": "4F195300", "description": "Vexon HD+", "serial": "VXH2207000123"},
    {"hardwareId": "4F195301", "description": "Vexon SDI+", "serial": "VXS2207000456"}]})");
const QString firstPreviewTitle =
    QString::fromUtf8("Preview \u2014 Vexon HD+ (22.07.12) [VXH220] VXH2207000123");
const QString secondPreviewTitle =
    QString::fromUtf8("Preview \u2014 Vexon SDI+ (22.07.12) [VXS220] VXS2207000456");

// The write of bulk transfers (the transfer pipe property 10 set to 0) to a device
// of the world; the world starts both devices on isochronous transfers.
QByteArray bulkPipeWrite(int worldId)
{
    return "QCAP_SET_DEVICE_CUSTOM_PROPERTY device=" + QByteArray::number(worldId) + " values=10,0";
}

// A pixel of the main window that tells one step's effect.
struct Probe
{
    QPoint at;
    QRgb colour;
    const char *what;
};

const QRgb focusRing = qRgb(0x2d, 0x6d, 0x9f);
const QRgb selectedRow = qRgb(0xb0, 0xc4, 0xde);
const QRgb raisedTab = qRgb(0xff, 0xff, 0xff);

// Main window coordinates: the left edges of the list frame (below the rows), of
// the Settings tab and of the transfer pipe box, where a focus ring is drawn;
// inside each list row; inside the Settings tab, beside its label.
const Probe listHasKeyboard{{10, 410}, focusRing, "the focus ring on the device list"};
const Probe settingsTabHasKeyboard{{114, 443}, focusRing, "the focus ring on the Settings tab"};
const Probe transferPipeHasKeyboard{
    {157, 586}, focusRing, "the focus ring on the transfer pipe box"};
const Probe firstRowSelected{{300, 346}, selectedRow, "the first device selected"};
const Probe secondRowSelected{{300, 370}, selectedRow, "the second device selected"};
const Probe settingsTabRaised{{120, 437}, raisedTab, "the Settings tab raised"};

// Where the pointer rests: on the logo, away from every control and row tooltip.
const QPoint pointerOnLogo(275, 130);
// The status line below this row shows and fades messages on its own, so only the
// part above it tells whether a key moved the focus.
constexpr int statusLineTop = 605;
// The program sends each frame to the X server in parts: a picture taken while one
// arrives is half old, half new. Two pictures alike this far apart are settled.
constexpr int settleMs = 50;

// A key's effect shows within this time, even on a busy machine under a sanitizer.
constexpr int stepTimeoutMs = 60000;
// A Tab that moves the focus onto a control draws its ring; a stop that draws none
// (the Firmware page's read-only file field) ends the wait for a change after this.
constexpr int tabDrawTimeoutMs = 4000;
// Three rounds through every stop of the window.
constexpr int maximumTabs = 45;

bool shows(const QImage &picture, const Probe &probe)
{
    constexpr int tolerance = 24;
    if (!picture.rect().contains(probe.at))
        return false;
    const QRgb pixel = picture.pixel(probe.at);
    return qAbs(qRed(pixel) - qRed(probe.colour)) <= tolerance &&
           qAbs(qGreen(pixel) - qGreen(probe.colour)) <= tolerance &&
           qAbs(qBlue(pixel) - qBlue(probe.colour)) <= tolerance;
}
} // namespace

class KeyboardJourneyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theKeyboardAloneChangesTheSecondDeviceAndOpensItsPreview();

private:
    // The main window above its status line.
    QImage picture() const;
    // The same once the frame being drawn has arrived whole.
    QImage settledPicture() const;
    // Waits until the window shows `probe`; false when it never does.
    bool waitToSee(const Probe &probe) const;
    // Presses `key` and waits until the window shows `effect`.
    bool pressAndSee(unsigned long key, const Probe &effect) const;
    // Presses Tab at least once and until the window shows `target`, waiting for
    // each Tab's ring to be drawn before the next; false when it never shows.
    bool tabTo(const Probe &target) const;
    // What the window shows now, kept for a look at the failure.
    QString failure(const char *what) const;

    VirtualDisplay m_display;
    X11Windows m_x11;
    unsigned long m_window = 0;
};

void KeyboardJourneyTest::initTestCase()
{
    QVERIFY(m_display.isRunning());
    QVERIFY(m_x11.isOpen());
}

QImage KeyboardJourneyTest::picture() const
{
    const QImage shot = m_x11.grab(m_window);
    return shot.copy(0, 0, shot.width(), qMin(shot.height(), statusLineTop));
}

QImage KeyboardJourneyTest::settledPicture() const
{
    QImage earlier;
    QImage later = picture();
    const QDeadlineTimer deadline(stepTimeoutMs);
    while (later != earlier && !deadline.hasExpired()) {
        earlier = later;
        QTest::qWait(settleMs);
        later = picture();
    }
    return later;
}

bool KeyboardJourneyTest::waitToSee(const Probe &probe) const
{
    return QTest::qWaitFor([&] { return shows(picture(), probe); }, stepTimeoutMs);
}

bool KeyboardJourneyTest::pressAndSee(unsigned long key, const Probe &effect) const
{
    m_x11.pressKey(m_window, key);
    return waitToSee(effect);
}

bool KeyboardJourneyTest::tabTo(const Probe &target) const
{
    for (int press = 0; press < maximumTabs; ++press) {
        const QImage before = settledPicture();
        m_x11.pressKey(m_window, XK_Tab);
        // A stop without a ring changes nothing: the wait running out is no failure.
        (void)QTest::qWaitFor([&] { return picture() != before; }, tabDrawTimeoutMs);
        if (shows(settledPicture(), target))
            return true;
    }
    return false;
}

QString KeyboardJourneyTest::failure(const char *what) const
{
    const QString shotPath = QDir::temp().filePath(QStringLiteral("vexon-keyboard-journey.png"));
    m_x11.grab(m_window).save(shotPath);
    return QStringLiteral("never saw %1; the window as it was: %2")
        .arg(QLatin1String(what), shotPath);
}

void KeyboardJourneyTest::theKeyboardAloneChangesTheSecondDeviceAndOpensItsPreview()
{
    ProgramSandbox sandbox;
    QVERIFY(sandbox.isValid());
    QVERIFY(sandbox.useWorld(twoDevices));
    const QString journalPath = sandbox.useJournal();
    const auto program = sandbox.start();
    QVERIFY2(program->waitForOutput(logLine::listening), qPrintable(program->output()));
    m_window = m_x11.waitForWindow(mainWindowTitle, RunningProgram::startTimeoutMs);
    QVERIFY(m_window);
    m_x11.movePointer(m_window, pointerOnLogo);
    // Both devices are open and listed, the first one selected as at every start.
    QVERIFY2(QTest::qWaitFor(
                 [&] { return journalCallCount(fileContent(journalPath), "QCAP_CREATE") == 2; },
                 RunningProgram::startTimeoutMs),
             qPrintable(program->output()));
    if (!waitToSee(firstRowSelected))
        QFAIL(qPrintable(failure(firstRowSelected.what)));

    // The list has the keyboard at start; Tab goes round every stop back to it.
    m_x11.giveKeyboard(m_window);
    if (!waitToSee(listHasKeyboard))
        QFAIL(qPrintable(failure(listHasKeyboard.what)));
    if (!tabTo(listHasKeyboard))
        QFAIL(qPrintable(failure(listHasKeyboard.what)));
    if (!pressAndSee(XK_Down, secondRowSelected))
        QFAIL(qPrintable(failure(secondRowSelected.what)));

    if (!tabTo(settingsTabHasKeyboard))
        QFAIL(qPrintable(failure(settingsTabHasKeyboard.what)));
    if (!pressAndSee(XK_Return, settingsTabRaised))
        QFAIL(qPrintable(failure(settingsTabRaised.what)));
    if (!tabTo(transferPipeHasKeyboard))
        QFAIL(qPrintable(failure(transferPipeHasKeyboard.what)));
    m_x11.pressKey(m_window, XK_Down);
    QVERIFY2(QTest::qWaitFor(
                 [&] { return fileContent(journalPath).split('\n').contains(bulkPipeWrite(1)); },
                 stepTimeoutMs),
             qPrintable(fileContent(journalPath)));

    if (!tabTo(listHasKeyboard))
        QFAIL(qPrintable(failure(listHasKeyboard.what)));
    m_x11.pressKey(m_window, XK_Return);
    if (!QTest::qWaitFor([&] { return m_x11.findWindow(secondPreviewTitle) != 0; }, stepTimeoutMs))
        QFAIL(qPrintable(failure("the second device's preview")));

    // The write and the preview went to the selected device alone.
    QCOMPARE(m_x11.findWindow(firstPreviewTitle), 0ul);
    const QList<QByteArray> journal = fileContent(journalPath).split('\n');
    QCOMPARE(journal.count(bulkPipeWrite(1)), 1);
    QCOMPARE(journal.count(bulkPipeWrite(0)), 0);

    m_x11.requestClose(m_window);
    QVERIFY2(program->waitForExit(), qPrintable(program->output()));
    QCOMPARE(program->process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(KeyboardJourneyTest)

#include "tst_keyboard_journey.moc"
