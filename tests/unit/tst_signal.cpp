// Input signal status: the current input format record and the text the user reads.
#include "InputFormat.h"
#include "QcapDevice.h"
#include "TestSupport.h"

#include <QLocale>
#include <QTest>

#include <atomic>
#include <thread>

using namespace testsupport;

namespace {

// Whether a record holds exactly what the world reported as `format`.
bool holds(const InputFormat &record, const qcapsim::InputFormat &format)
{
    // The world's format has no pixel format or line length. Those are derived here the same way
    // the record derives them, by applyColourSpace on a record holding only the colour space and
    // size.
    InputFormat expected;
    expected.colourSpace = format.colourSpace;
    expected.width = format.width;
    expected.height = format.height;
    applyColourSpace(expected);
    return record.colourSpace == expected.colourSpace &&
           record.pixelFormat == expected.pixelFormat && record.width == format.width &&
           record.height == format.height && record.bytesPerLine == expected.bytesPerLine &&
           record.interlaced == format.interlaced && record.frameRate == format.frameRate &&
           record.audioChannels == format.audioChannels &&
           record.audioBitsPerSample == format.audioBitsPerSample &&
           record.audioSampleRate == format.audioSampleRate;
}

// A record before any format arrives: colour space 0xFFFFFFFF and zero width, frame rate and
// sample rate.
bool isInitial(const InputFormat &record)
{
    return record.colourSpace == 0xFFFFFFFF && record.width == 0 && record.frameRate == 0 &&
           record.audioSampleRate == 0;
}

} // namespace

// init builds a fresh world and engine fixture for each test. cleanup destroys the fixture and
// puts the default locale back.
class TestSignal : public QObject
{
    Q_OBJECT

private slots:
    // The world is cleared before the fixture is made, so the engine sees only the devices the
    // test attaches afterwards.
    void init();
    void cleanup();

    void displayText_data();
    void displayText();
    void displayTextIgnoresTheUserLocale();
    void colourSpaceTable_data();
    void colourSpaceTable();

    void recordTakesTheColourSpaceFromTheLibrary();
    void unansweredFormatReadKeepsTheColourSpaceUnknown();
    void recordIsNeverSeenHalfWritten();
    void eventsReachOnlyTheirOwnRow_data();
    void eventsReachOnlyTheirOwnRow();
    void statusForAnIdWithoutDeviceChangesNothing_data();
    void statusForAnIdWithoutDeviceChangesNothing();

private:
    // Owned engine fixture, rebuilt by init and destroyed by cleanup for each test.
    std::unique_ptr<EngineFixture> m_fixture;
};

void TestSignal::init()
{
    qcapsim::clear();
    m_fixture = std::make_unique<EngineFixture>();
}

void TestSignal::cleanup()
{
    m_fixture.reset();
    // Restores the C locale, which displayTextIgnoresTheUserLocale replaces with German.
    QLocale::setDefault(QLocale::c());
}

// Only the exact status Signal Lock shows a format; any other status, including other letter case,
// gives no signal. The scan letter is i only for an interlaced value of exactly 1. The rate has
// two decimals, so 23.976 shows as 23.98.
void TestSignal::displayText_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<int>("interlaced");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<QString>("text");

    QTest::newRow("1080p60") << "Signal Lock" << 1920u << 1080u << 0 << 60.0 << "1920x1080p @60.00";
    QTest::newRow("59.94") << "Signal Lock" << 1920u << 1080u << 0 << 59.94 << "1920x1080p @59.94";
    QTest::newRow("29.97") << "Signal Lock" << 1280u << 720u << 0 << 29.97 << "1280x720p @29.97";
    QTest::newRow("720p50") << "Signal Lock" << 1280u << 720u << 0 << 50.0 << "1280x720p @50.00";
    QTest::newRow("interlaced") << "Signal Lock" << 1920u << 1080u << 1 << 25.0
                                << "1920x1080i @25.00";
    QTest::newRow("interlaced flag 2 reads p")
        << "Signal Lock" << 720u << 576u << 2 << 25.0 << "720x576p @25.00";
    QTest::newRow("interlaced flag -1 reads p")
        << "Signal Lock" << 720u << 576u << -1 << 25.0 << "720x576p @25.00";
    QTest::newRow("0 fps") << "Signal Lock" << 640u << 480u << 0 << 0.0 << "640x480p @0.00";
    QTest::newRow("rounded to two decimals")
        << "Signal Lock" << 640u << 480u << 0 << 23.976 << "640x480p @23.98";
    QTest::newRow("unlock") << "Signal Unlock" << 1920u << 1080u << 0 << 60.0 << "no signal";
    QTest::newRow("removed") << "No Signal" << 1920u << 1080u << 0 << 60.0 << "no signal";
    QTest::newRow("lock in other case")
        << "signal lock" << 1920u << 1080u << 0 << 60.0 << "no signal";
}

void TestSignal::displayText()
{
    QFETCH(QString, status);
    QFETCH(uint, width);
    QFETCH(uint, height);
    QFETCH(int, interlaced);
    QFETCH(double, frameRate);
    QFETCH(QString, text);

    // Colour space and audio fields keep their defaults; the text uses only size, scan and rate.
    InputFormat format;
    format.width = width;
    format.height = height;
    format.interlaced = interlaced;
    format.frameRate = frameRate;
    QCOMPARE(signalDisplayText(status, format), text);
}

void TestSignal::displayTextIgnoresTheUserLocale()
{
    // German formatting would write 59,94; the text must keep the dot whatever the default locale
    // is.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InputFormat format;
    format.width = 3840;
    format.height = 2160;
    format.frameRate = 59.94;
    QCOMPARE(signalDisplayText(QStringLiteral("Signal Lock"), format),
             QStringLiteral("3840x2160p @59.94"));
}

// Bytes per line for a width of 100: 3 per pixel for the 24-bit forms and 4 for the 32-bit ones.
// I420, NV12 and YV12 give 1 per pixel for the luma line, and YUY2 and P010 give 2, though P010
// still gets pixel format 0. Spaces not in the table, and 0xFFFFFFFF before any format is known,
// give 0 for both.
void TestSignal::colourSpaceTable_data()
{
    QTest::addColumn<uint>("colourSpace");
    QTest::addColumn<uint>("pixelFormat");
    QTest::addColumn<uint>("bytesPerLine"); // for a width of 100

    QTest::newRow("0 RGB24") << 0u << 4u << 300u;
    QTest::newRow("1 BGR24") << 1u << 11u << 300u;
    QTest::newRow("2 ARGB32") << 2u << 1u << 400u;
    QTest::newRow("3 ABGR32") << 3u << 33u << 400u;
    QTest::newRow("I420") << fourCC("I420") << 18u << 100u;
    QTest::newRow("NV12") << fourCC("NV12") << 22u << 100u;
    QTest::newRow("YV12") << fourCC("YV12") << 19u << 100u;
    QTest::newRow("YUY2") << fourCC("YUY2") << 21u << 200u;
    QTest::newRow("P010") << fourCC("P010") << 0u << 200u;
    QTest::newRow("4") << 4u << 0u << 0u;
    QTest::newRow("UYVY") << fourCC("UYVY") << 0u << 0u;
    QTest::newRow("not yet known") << 0xFFFFFFFFu << 0u << 0u;
}

void TestSignal::colourSpaceTable()
{
    QFETCH(uint, colourSpace);
    QFETCH(uint, pixelFormat);
    QFETCH(uint, bytesPerLine);

    InputFormat format;
    format.colourSpace = colourSpace;
    format.width = 100;
    // Both outputs start at 99, so a zero in the table shows applyColourSpace overwrote them
    // rather than leaving them alone.
    format.pixelFormat = 99;
    format.bytesPerLine = 99;
    applyColourSpace(format);
    QCOMPARE(format.pixelFormat, pixelFormat);
    QCOMPARE(format.bytesPerLine, bytesPerLine);
}

void TestSignal::recordTakesTheColourSpaceFromTheLibrary()
{
    const int world =
        qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
    // Opened directly, without the engine; no format has arrived yet.
    QcapDevice device(0, QStringLiteral("RX5120 USB"), 0);
    QVERIFY(device.isOpen());
    QVERIFY(isInitial(device.currentInputFormat()));

    // The library's read and the callback disagree on everything but the colour
    // space, which only the read carries.
    qcapsim::setCurrentFormatAnswer(world, worldFormat(fourCC("NV12"), 3840, 2160, 1, 30.0));
    qcapsim::fireFormatChanged(world,
                               worldFormat(fourCC("YUY2"), 1280, 720, 2, 50.0, 1, 24, 44100));
    const InputFormat record = device.currentInputFormat();
    // The colour space comes from the library's answer. Pixel format 22 and 1280 bytes per line
    // follow from the NV12 row of the table applied to the callback's width of 1280, not the
    // read's 3840.
    QCOMPARE(record.colourSpace, 0x3231564Eu);
    QCOMPARE(record.pixelFormat, 22u);
    QCOMPARE(record.width, 1280u);
    QCOMPARE(record.height, 720u);
    QCOMPARE(record.bytesPerLine, 1280u);
    QCOMPARE(record.interlaced, 2);
    QCOMPARE(record.frameRate, 50.0);
    QCOMPARE(record.audioChannels, 1u);
    QCOMPARE(record.audioBitsPerSample, 24u);
    QCOMPARE(record.audioSampleRate, 44100u);

    // Losing the signal keeps the last format.
    qcapsim::fireNoSignal(world);
    qcapsim::fireSignalRemoved(world);
    const InputFormat kept = device.currentInputFormat();
    QCOMPARE(kept.colourSpace, 0x3231564Eu);
    QCOMPARE(kept.width, 1280u);
    QCOMPARE(kept.interlaced, 2);
    QCOMPARE(kept.audioSampleRate, 44100u);
}

// With silent reads the library's format read gives no answer. The colour space stays at the
// initial 0xFFFFFFFF and the derived pixel format and line length stay 0, while the callback's
// size and rate still land.
void TestSignal::unansweredFormatReadKeepsTheColourSpaceUnknown()
{
    const int world =
        qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
    QcapDevice device(0, QStringLiteral("RX5120 USB"), 0);
    QVERIFY(device.isOpen());
    qcapsim::setSilentReads(world, true);

    qcapsim::fireFormatChanged(world, worldFormat(fourCC("YUY2"), 1280, 720, 0, 50.0));
    const InputFormat record = device.currentInputFormat();
    QCOMPARE(record.colourSpace, 0xFFFFFFFFu);
    QCOMPARE(record.pixelFormat, 0u);
    QCOMPARE(record.bytesPerLine, 0u);
    QCOMPARE(record.width, 1280u);
    QCOMPARE(record.frameRate, 50.0);
}

void TestSignal::recordIsNeverSeenHalfWritten()
{
    const int world =
        qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
    QcapDevice device(0, QStringLiteral("RX5120 USB"), 0);
    QVERIFY(device.isOpen());

    const qcapsim::InputFormat formats[] = {
        worldFormat(fourCC("YUY2"), 1920, 1080, false, 60.0, 2, 16, 48000),
        worldFormat(fourCC("NV12"), 720, 576, true, 25.0, 1, 24, 44100),
    };
    // A reader thread polls the record while 5000 format changes alternate between the two
    // formats. Any record that is neither the initial one nor exactly one of the two counts as
    // torn.
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const InputFormat record = device.currentInputFormat();
            if (!isInitial(record) && !holds(record, formats[0]) && !holds(record, formats[1]))
                ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 5000; ++i)
        qcapsim::fireFormatChanged(world, formats[i % 2]);
    // Waits up to five seconds for more than 1000 reads, so the reader has run often enough for
    // the check to mean something.
    QVERIFY(QTest::qWaitFor([&] { return reads.load() > 1000; }, 5000));
    stop = true;
    reader.join();
    QCOMPARE(torn.load(), 0);
    // The last change is number 4999, which is odd, so formats[1] must be the record left behind.
    QVERIFY(holds(device.currentInputFormat(), formats[1]));
}

// The format text comes from the callback's 1280x720 at 50 fps, and an interlaced value of 2 reads
// as p.
void TestSignal::eventsReachOnlyTheirOwnRow_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("text");

    QTest::newRow("format changed") << "format"
                                    << "1280x720p @50.00";
    QTest::newRow("no signal detected") << "unlock"
                                        << "no signal";
    QTest::newRow("signal removed") << "removed"
                                    << "no signal";
}

void TestSignal::eventsReachOnlyTheirOwnRow()
{
    QFETCH(QString, event);
    QFETCH(QString, text);

    qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
    const int second =
        qcapsim::attach(deviceSetup(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+")));
    // Two devices are opened so a status landing on the wrong row would show up. The recorder is
    // cleared after opening, so only the event's status counts, and it must carry id 1, the second
    // device.
    QCOMPARE(m_fixture->openReportedDevices(), 2);
    m_fixture->recorder().clear();

    if (event == QLatin1String("format")) {
        // The text comes from the callback, not from the library's read.
        qcapsim::setCurrentFormatAnswer(second, worldFormat(fourCC("NV12"), 3840, 2160, 1, 30.0));
        qcapsim::fireFormatChanged(second, worldFormat(fourCC("YUY2"), 1280, 720, 2, 50.0));
    } else if (event == QLatin1String("unlock"))
        qcapsim::fireNoSignal(second);
    else
        qcapsim::fireSignalRemoved(second);
    // Waits for the first status, then settles so that a second, wrong status would have arrived
    // as well.
    QVERIFY(m_fixture->recorder().waitForActions(QStringLiteral("deviceSignalStatus"), 1));
    m_fixture->settle();

    const QList<RecordedAction> statuses =
        m_fixture->recorder().actionsOfType(QStringLiteral("deviceSignalStatus"));
    QCOMPARE(statuses.size(), 1);
    QCOMPARE(statuses.first().message.value(QStringLiteral("id")).toInt(), 1);
    QCOMPARE(statuses.first().message.value(QStringLiteral("status")).toString(), text);
}

// Three world devices, the middle one failing to open. The rows aim a status at a device deleted
// by a new search, at the one that failed, and at an id past all three.
void TestSignal::statusForAnIdWithoutDeviceChangesNothing_data()
{
    QTest::addColumn<bool>("searchAgain");
    QTest::addColumn<int>("id");

    QTest::newRow("device deleted by a new search") << true << 0;
    QTest::newRow("device that did not open") << false << 1;
    QTest::newRow("id past the registry") << false << 3;
}

void TestSignal::statusForAnIdWithoutDeviceChangesNothing()
{
    QFETCH(bool, searchAgain);
    QFETCH(int, id);

    qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
    qcapsim::DeviceSetup broken =
        deviceSetup(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"));
    broken.failOpen = true;
    qcapsim::attach(broken);
    qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
    QCOMPARE(m_fixture->openReportedDevices(), 3);
    if (searchAgain) {
        m_fixture->recorder().emitAction("enumUsbDevicesQuery");
        m_fixture->settle();
    }
    m_fixture->recorder().clear();

    // As a status still queued from the device would arrive.
    invokeMember(&m_fixture->engine(), "signalStatus", {id, QStringLiteral("Signal Lock")},
                 Qt::QueuedConnection);
    // A status for id 2, the open third device, is sent as a control. Without a new search it must
    // be the only one reported.
    invokeMember(&m_fixture->engine(), "signalStatus", {2, QStringLiteral("No Signal")},
                 Qt::QueuedConnection);
    m_fixture->settle();

    const QList<RecordedAction> statuses =
        m_fixture->recorder().actionsOfType(QStringLiteral("deviceSignalStatus"));
    if (searchAgain) {
        // After a new search not even the control status is reported.
        QVERIFY(statuses.isEmpty());
    } else {
        // Only the open device at position 2 answers.
        QCOMPARE(statuses.size(), 1);
        QCOMPARE(statuses.first().message.value(QStringLiteral("id")).toInt(), 2);
    }
}

QTEST_MAIN(TestSignal)
#include "tst_signal.moc"
