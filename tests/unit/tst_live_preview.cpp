// The live preview of one device as a preview window gets it: frames of every
// pixel format the input can have reach the window's video surface at the
// input's size, the newest frame replaces one not yet shown, the meters get the
// tone's levels (announced only when they move) and the frame rate is measured
// as frames arrive.
#include "DevicePreview.h"
#include "PreviewFrame.h"
#include "TestSupport.h"

#include <QAbstractVideoSurface>
#include <QVideoSurfaceFormat>
#include <QtTest>

using namespace testsupport;

namespace {

const QString hdId = QStringLiteral("4F195300");

// A surface that takes the formats the scene graph's video output takes and
// records what it is asked to show.
class RecordingSurface : public QAbstractVideoSurface
{
public:
    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        if (type != QAbstractVideoBuffer::NoHandle)
            return {};
        return {QVideoFrame::Format_YUV420P, QVideoFrame::Format_YV12, QVideoFrame::Format_NV12,
                QVideoFrame::Format_UYVY,    QVideoFrame::Format_YUYV, QVideoFrame::Format_RGB32,
                QVideoFrame::Format_ARGB32,  QVideoFrame::Format_BGR32};
    }
    bool present(const QVideoFrame &frame) override
    {
        if (!isActive() || frame.pixelFormat() != surfaceFormat().pixelFormat() ||
            frame.size() != surfaceFormat().frameSize())
            return false;
        shown << frame;
        return true;
    }

    QList<QVideoFrame> shown;
};

std::shared_ptr<PreviewMailbox> mailboxOf(const DevicePreview &preview)
{
    return preview.watch().value<std::shared_ptr<PreviewMailbox>>();
}

std::shared_ptr<QVideoFrame> frameOf(int length, const QSize &size, int bytesPerLine,
                                     QVideoFrame::PixelFormat format, char fill)
{
    const QByteArray bytes(length, fill);
    PreviewFramePool pool;
    return pool.makeFrame(reinterpret_cast<const uint8_t *>(bytes.constData()), uint32_t(length),
                          size, bytesPerLine, format);
}

const uchar *memoryOf(QVideoFrame frame)
{
    if (!frame.map(QAbstractVideoBuffer::ReadOnly))
        return nullptr;
    const uchar *bits = frame.bits();
    frame.unmap();
    return bits;
}

char firstByte(QVideoFrame frame)
{
    if (!frame.map(QAbstractVideoBuffer::ReadOnly))
        return 0;
    const char byte = char(frame.bits()[0]);
    frame.unmap();
    return byte;
}

} // namespace

class TestLivePreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void framesOfEveryFormatReachTheSurface_data();
    void framesOfEveryFormatReachTheSurface();
    void newestFrameReplacesOneNotYetShown();
    void framePoolReusesMemoryOnlyOnceAFrameIsGone();
    void framePoolReusesTheMemoryGivenBackLast();
    void framesShorterThanTheirFormatAreNotShown();
    void metersGetTheTonesLevels();
    void levelsAreAnnouncedOnlyWhenTheyMove();
    void frameRateIsMeasured_data();
    void frameRateIsMeasured();
    void closedPreviewIsNoLongerWoken();

private:
    // A streaming device of this input opened through the engine, watched by `preview`.
    void watchStreamingDevice(const qcapsim::InputFormat &format, DevicePreview &preview);

    std::unique_ptr<EngineFixture> m_fixture;
};

void TestLivePreview::init()
{
    qcapsim::clear();
    m_fixture = std::make_unique<EngineFixture>();
}

void TestLivePreview::cleanup()
{
    m_fixture.reset();
}

void TestLivePreview::watchStreamingDevice(const qcapsim::InputFormat &format,
                                           DevicePreview &preview)
{
    qcapsim::DeviceSetup setup = deviceSetup(hdId, QStringLiteral("Vexon HD+"));
    setup.input = format;
    setup.lockOnOpen = true; // streams once locked
    setup.streaming = true;
    qcapsim::attach(setup);
    QCOMPARE(m_fixture->openReportedDevices({hdId}), 1);
    m_fixture->settle();
    m_fixture->recorder().emitAction("watchPreview", {0, preview.watch()});
}

void TestLivePreview::framesOfEveryFormatReachTheSurface_data()
{
    QTest::addColumn<uint>("colourSpace");
    QTest::addColumn<int>("shownFormat");

    // Formats a surface does not take are shown converted to ARGB32.
    QTest::newRow("RGB24") << 0u << int(QVideoFrame::Format_ARGB32);
    QTest::newRow("BGR24") << 1u << int(QVideoFrame::Format_ARGB32);
    QTest::newRow("ARGB32") << 2u << int(QVideoFrame::Format_ARGB32);
    QTest::newRow("ABGR32") << 3u << int(QVideoFrame::Format_ARGB32);
    QTest::newRow("I420") << fourCC("I420") << int(QVideoFrame::Format_YUV420P);
    QTest::newRow("NV12") << fourCC("NV12") << int(QVideoFrame::Format_NV12);
    QTest::newRow("YV12") << fourCC("YV12") << int(QVideoFrame::Format_YV12);
    QTest::newRow("YUY2") << fourCC("YUY2") << int(QVideoFrame::Format_YUYV);
}

void TestLivePreview::framesOfEveryFormatReachTheSurface()
{
    QFETCH(uint, colourSpace);
    QFETCH(int, shownFormat);

    DevicePreview preview;
    RecordingSurface surface;
    preview.setVideoSurface(&surface);
    watchStreamingDevice(worldFormat(colourSpace, 176, 144), preview);

    QTRY_VERIFY(surface.shown.size() >= 2);
    for (const QVideoFrame &frame : qAsConst(surface.shown)) {
        QCOMPARE(frame.size(), QSize(176, 144));
        QCOMPARE(int(frame.pixelFormat()), shownFormat);
    }
    QCOMPARE(preview.framesShown(), surface.shown.size());
}

void TestLivePreview::newestFrameReplacesOneNotYetShown()
{
    DevicePreview preview;
    RecordingSurface surface;
    preview.setVideoSurface(&surface);
    const auto mailbox = mailboxOf(preview);

    const QSize size(64, 36);
    mailbox->putFrame(frameOf(64 * 36 * 2, size, 128, QVideoFrame::Format_YUYV, 'a'));
    mailbox->putFrame(frameOf(64 * 36 * 2, size, 128, QVideoFrame::Format_YUYV, 'b'));
    QTRY_COMPARE(preview.framesShown(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(surface.shown.size(), 1);
    QCOMPARE(firstByte(surface.shown.first()), 'b');

    mailbox->putFrame(frameOf(64 * 36 * 2, size, 128, QVideoFrame::Format_YUYV, 'c'));
    QTRY_COMPARE(surface.shown.size(), 2);
    QCOMPARE(firstByte(surface.shown.last()), 'c');
}

// A device reuses the memory of frames nobody holds any more, and never the
// memory of a frame a window still holds.
void TestLivePreview::framePoolReusesMemoryOnlyOnceAFrameIsGone()
{
    const QSize size(4, 2);
    const QByteArray a(16, 'a'), b(16, 'b'), c(16, 'c');
    auto frameOf = [&](PreviewFramePool &pool, const QByteArray &bytes) {
        return pool.makeFrame(reinterpret_cast<const uint8_t *>(bytes.constData()),
                              uint32_t(bytes.size()), size, 8, QVideoFrame::Format_YUYV);
    };
    PreviewFramePool pool;
    const std::shared_ptr<QVideoFrame> held = frameOf(pool, a);
    std::shared_ptr<QVideoFrame> next = frameOf(pool, b);
    QVERIFY(memoryOf(*next) != memoryOf(*held));
    QCOMPARE(firstByte(*held), 'a');

    const uchar *released = memoryOf(*next);
    next.reset();
    // Memory the frame had given back to the heap would go to this first.
    const QByteArray sameSize(16, 'x');
    const std::shared_ptr<QVideoFrame> reused = frameOf(pool, c);
    QCOMPARE(memoryOf(*reused), released);
    QCOMPARE(firstByte(*reused), 'c');
    QCOMPARE(firstByte(*held), 'a');
    QVERIFY(isCompleteFrame(*reused));

    std::shared_ptr<QVideoFrame> outlives;
    {
        PreviewFramePool shortLived;
        outlives = frameOf(shortLived, b);
    }
    QCOMPARE(firstByte(*outlives), 'b');
}

// The window has just read the memory of the frame it let go of last: that is
// the memory the next frame is copied into.
void TestLivePreview::framePoolReusesTheMemoryGivenBackLast()
{
    const QByteArray bytes(16, 'a');
    PreviewFramePool pool;
    auto frame = [&] {
        return pool.makeFrame(reinterpret_cast<const uint8_t *>(bytes.constData()),
                              uint32_t(bytes.size()), QSize(4, 2), 8, QVideoFrame::Format_YUYV);
    };
    std::shared_ptr<QVideoFrame> shownFirst = frame();
    std::shared_ptr<QVideoFrame> shownNext = frame();
    const uchar *givenBackLast = memoryOf(*shownNext);
    shownFirst.reset();
    shownNext.reset();

    QCOMPARE(memoryOf(*frame()), givenBackLast);
}

void TestLivePreview::framesShorterThanTheirFormatAreNotShown()
{
    DevicePreview preview;
    RecordingSurface surface;
    preview.setVideoSurface(&surface);
    const auto mailbox = mailboxOf(preview);

    // The library's buffer length is not checked against the format: a surface
    // must never read past its end.
    mailbox->putFrame(frameOf(100, QSize(640, 480), 640, QVideoFrame::Format_NV12, 'x'));
    mailbox->putFrame(frameOf(0, QSize(0, 0), 0, QVideoFrame::Format_Invalid, 'x'));
    mailbox->putLevels(1, 2);
    QTRY_COMPARE(preview.leftLevel(), 1);
    mailbox->putFrame(
        frameOf(640 * 480 * 3 / 2 - 1, QSize(640, 480), 640, QVideoFrame::Format_NV12, 'x'));
    mailbox->putLevels(3, 4);
    QTRY_COMPARE(preview.leftLevel(), 3);
    QCOMPARE(surface.shown.size(), 0);

    mailbox->putFrame(
        frameOf(640 * 480 * 3 / 2, QSize(640, 480), 640, QVideoFrame::Format_NV12, 'x'));
    QTRY_COMPARE(surface.shown.size(), 1);
}

void TestLivePreview::metersGetTheTonesLevels()
{
    DevicePreview preview;
    QSignalSpy levels(&preview, &DevicePreview::levelsChanged);
    watchStreamingDevice(worldFormat(fourCC("YUY2"), 64, 36), preview);

    // -18 dBFS on the left and -36 dBFS on the right: (dB + 90) / 90 * 100.
    QTRY_COMPARE(preview.leftLevel(), 80);
    QCOMPARE(preview.rightLevel(), 60);
    QVERIFY(!levels.isEmpty());
}

void TestLivePreview::levelsAreAnnouncedOnlyWhenTheyMove()
{
    DevicePreview preview;
    const auto mailbox = mailboxOf(preview);
    QSignalSpy levels(&preview, &DevicePreview::levelsChanged);
    QSignalSpy frameRate(&preview, &DevicePreview::frameRateChanged);

    mailbox->putLevels(80, 60);
    QTRY_COMPARE(levels.size(), 1);
    // The same levels again, taken with the frame rate that shows the mail was read.
    mailbox->putLevels(80, 60);
    mailbox->putFrameRate(QStringLiteral("60.0"));
    QTRY_COMPARE(frameRate.size(), 1);
    QCOMPARE(levels.size(), 1);

    mailbox->putLevels(80, 61);
    QTRY_COMPARE(levels.size(), 2);
    QCOMPARE(preview.rightLevel(), 61);
}

void TestLivePreview::frameRateIsMeasured_data()
{
    QTest::addColumn<double>("frameRate");
    QTest::newRow("60 fps") << 60.0;
    QTest::newRow("25 fps") << 25.0;
}

void TestLivePreview::frameRateIsMeasured()
{
    QFETCH(double, frameRate);

    DevicePreview preview;
    watchStreamingDevice(worldFormat(fourCC("YUY2"), 64, 36, false, frameRate), preview);

    // A measurement covers a second of frames; the second one is over two seconds in.
    QSignalSpy measured(&preview, &DevicePreview::frameRateChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!preview.frameRate().isEmpty(), 5000);
    QTest::qWait(1100);
    const double rate = preview.frameRate().toDouble();
    QVERIFY2(qAbs(rate - frameRate) <= 1.0, qPrintable(preview.frameRate()));
}

void TestLivePreview::closedPreviewIsNoLongerWoken()
{
    auto preview = std::make_unique<DevicePreview>();
    const auto mailbox = mailboxOf(*preview);
    QSignalSpy levels(preview.get(), &DevicePreview::levelsChanged);
    mailbox->putLevels(10, 20);
    QTRY_COMPARE(levels.size(), 1);

    // What the device still sends after the window went away is dropped.
    preview.reset();
    mailbox->putLevels(30, 40);
    QCoreApplication::processEvents();
    QVERIFY(!mailbox->take().levels);
}

QTEST_MAIN(TestLivePreview)

#include "tst_live_preview.moc"
