// A device's media preview: video frames and audio levels from the library's
// preview callbacks, and the audio renderer started by "Signal Lock".
#include "QcapDevice.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

using namespace testsupport;

// Lets AudioPlayback be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(AudioPlayback)

namespace {

// Passed to every QcapDevice the tests open.
const QString model = QStringLiteral("RX5120 USB");

// A device that stays unlocked until the test fires a format change.
int attachQuietDevice()
{
    // Default setup with lockOnOpen off, so no signal lock is reported until fireFormatChanged.
    // The returned handle is what buffers and events are sent to.
    qcapsim::DeviceSetup setup;
    setup.lockOnOpen = false;
    return qcapsim::attach(setup);
}

QByteArray pattern(int length)
{
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// Interleaved little-endian 16-bit stereo: `frames` frames of the two samples.
QByteArray stereo16(int frames, qint16 left, qint16 right)
{
    // Four bytes per frame, two for each channel, so stereo16(100, ...) is 400 bytes.
    QByteArray bytes(frames * 4, '\0');
    for (int frame = 0; frame < frames; ++frame) {
        qToLittleEndian<qint16>(left, bytes.data() + frame * 4);
        qToLittleEndian<qint16>(right, bytes.data() + frame * 4 + 2);
    }
    return bytes;
}

// Collects the frames a device publishes, on the test's thread.
class FrameReceiver : public QObject
{
    Q_OBJECT
public:
    // Holds shared pointers, so every received frame stays alive after the slot returns.
    QList<std::shared_ptr<QVideoFrame>> frames;

public slots:
    void take(std::shared_ptr<QVideoFrame> frame) { frames.append(frame); }
};

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void videoFrames_data();
    void videoFrames();
    void audioLevelsBeforeAnySignalLock();
    void audioLevelsPerChannel_data();
    void audioLevelsPerChannel();
    void renderStatus_data();
    void renderStatus();
    void everySignalLockRestartsWithTheNewestFormat();
    void aLockPlaysAudioOnlyWhenPlaybackWasAskedFor_data();
    void aLockPlaysAudioOnlyWhenPlaybackWasAskedFor();
};

void TestPreview::init()
{
    // Removes attached devices and the journal left by the previous test.
    qcapsim::clear();
}

void TestPreview::videoFrames_data()
{
    QTest::addColumn<bool>("formatChanged");
    QTest::addColumn<uint>("colourSpace");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("bytesPerLine");
    QTest::addColumn<int>("pixelFormat");

    // YUY2 takes 2 bytes a pixel, so a 1920-pixel line is 3840 bytes.
    QTest::newRow("YUY2 1920x1080") << true << fourCC("YUY2") << QSize(1920, 1080)
                                    << 1920 * 1080 * 2 << 3840 << int(QVideoFrame::Format_YUYV);
    // With no format reported, the frame is 0x0 and Invalid, but all 4000 bytes still arrive.
    QTest::newRow("before any format change")
        << false << 0u << QSize(0, 0) << 4000 << 0 << int(QVideoFrame::Format_Invalid);
    // P010 gets no Qt pixel format and comes out Invalid, while the size is still reported.
    QTest::newRow("P010") << true << fourCC("P010") << QSize(1280, 720) << 1280 * 720 * 3 << 2560
                          << int(QVideoFrame::Format_Invalid);
    // 640x480 NV12 would need 460800 bytes; the 100 delivered bytes are published as they are.
    QTest::newRow("length not matching the format")
        << true << fourCC("NV12") << QSize(640, 480) << 100 << 640 << int(QVideoFrame::Format_NV12);
}

void TestPreview::videoFrames()
{
    QFETCH(bool, formatChanged);
    QFETCH(uint, colourSpace);
    QFETCH(QSize, size);
    QFETCH(int, length);
    QFETCH(int, bytesPerLine);
    QFETCH(int, pixelFormat);

    const int world = attachQuietDevice();
    QcapDevice device(0, model, 0);
    QVERIFY(device.isOpen());
    if (formatChanged)
        qcapsim::fireFormatChanged(
            world, worldFormat(colourSpace, uint32_t(size.width()), uint32_t(size.height())));

    // Emitted on the library's thread and queued to this one, which needs the
    // frame's type registered by name.
    FrameReceiver receiver;
    connect(&device, &QcapDevice::videoPreview, &receiver, &FrameReceiver::take);
    const QByteArray delivered = pattern(length);
    // An empty buffer publishes no frame, which is why exactly one frame is expected.
    qcapsim::deliverVideoBuffer(world, QByteArray());
    qcapsim::deliverVideoBuffer(world, delivered);
    QTRY_COMPARE(receiver.frames.size(), 1);
    // Processing events once more shows that no second frame was still queued.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.frames.size(), 1);

    QVideoFrame &frame = *receiver.frames.first();
    QCOMPARE(frame.size(), size);
    QCOMPARE(int(frame.pixelFormat()), pixelFormat);
    // Both times are -1, so the frame carries no timestamps.
    QCOMPARE(frame.startTime(), qint64(-1));
    QCOMPARE(frame.endTime(), qint64(-1));
    QVERIFY(frame.map(QAbstractVideoBuffer::ReadOnly));
    // The frame holds a copy of every delivered byte, checked byte for byte below.
    QCOMPARE(frame.mappedBytes(), length);
    QCOMPARE(frame.bytesPerLine(), bytesPerLine);
    const QByteArray copied(reinterpret_cast<const char *>(frame.bits()), frame.mappedBytes());
    frame.unmap();
    QVERIFY(copied == delivered);
}

void TestPreview::audioLevelsBeforeAnySignalLock()
{
    const int world = attachQuietDevice();
    QcapDevice device(0, model, 0);
    QVERIFY(device.isOpen());
    QSignalSpy levels(&device, &QcapDevice::audioVolumeDB);

    // Three buffers: an empty one, 400 bytes and 8 bytes; the empty one gives no levels.
    qcapsim::deliverAudioBuffer(world, QByteArray());
    qcapsim::deliverAudioBuffer(world, stereo16(100, -32768, -32768));
    qcapsim::deliverAudioBuffer(world, QByteArray(8, '\1'));

    // Nothing is played before the first lock, but every non-empty buffer is
    // measured, with the format the device has not reported yet.
    QCOMPARE(levels.size(), 2);
    QVERIFY(!device.audioRender().isStarted());
    const QList<qcapsim::JournalEntry> measured =
        journalOf(QStringLiteral("QCAP_GET_AUDIO_BUFFER_VOLUME_DB"));
    // Two measurements per non-empty buffer, one per channel. Each is the length, three zeros
    // where the format not yet reported would go, and the index of the channel measured.
    QCOMPARE(measured.size(), 4);
    QCOMPARE(measured.at(0).values, (QList<qlonglong>{400, 0, 0, 0, 0}));
    QCOMPARE(measured.at(1).values, (QList<qlonglong>{400, 0, 0, 0, 1}));
    QCOMPARE(measured.at(3).values, (QList<qlonglong>{8, 0, 0, 0, 1}));
}

void TestPreview::audioLevelsPerChannel_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("leftLevel");
    QTest::addColumn<int>("rightLevel");

    // Full scale is 0 dB, half scale -6.02 dB, a quarter -12.04 dB.
    QTest::newRow("left full, right half") << -32768 << 16384 << 100 << 93;
    QTest::newRow("left quarter, right full") << 8192 << -32768 << 86 << 100;
    QTest::newRow("silence") << 0 << 0 << 0 << 0;
}

void TestPreview::audioLevelsPerChannel()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, leftLevel);
    QFETCH(int, rightLevel);

    const int world = attachQuietDevice();
    QcapDevice device(0, model, 0);
    QVERIFY(device.isOpen());
    // Gives the measurements a format of 2 channels, 16 bits and 48000 Hz.
    qcapsim::fireFormatChanged(world, worldFormat(fourCC("YUY2"), 1920, 1080));
    // Leaves only this buffer's measurements in the journal.
    qcapsim::clearJournal();
    QSignalSpy levels(&device, &QcapDevice::audioVolumeDB);

    // 480 frames, 1920 bytes.
    const QByteArray samples = stereo16(480, qint16(left), qint16(right));
    qcapsim::deliverAudioBuffer(world, samples);
    QCOMPARE(levels.size(), 1);
    QCOMPARE(levels.first().at(0).toInt(), leftLevel);
    QCOMPARE(levels.first().at(1).toInt(), rightLevel);

    const QList<qcapsim::JournalEntry> measured =
        journalOf(QStringLiteral("QCAP_GET_AUDIO_BUFFER_VOLUME_DB"));
    QCOMPARE(measured.size(), 2);
    QCOMPARE(measured.at(0).values, (QList<qlonglong>{samples.size(), 2, 16, 48000, 0}));
    QCOMPARE(measured.at(1).values, (QList<qlonglong>{samples.size(), 2, 16, 48000, 1}));
}

void TestPreview::renderStatus_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("started");

    // Only "Signal Lock" carrying the device's own id 3, matching its first constructor argument,
    // starts the renderer; another id, another status or other letter case do not.
    QTest::newRow("own id, lock") << 3u << "Signal Lock" << true;
    QTest::newRow("another id, lock") << 2u << "Signal Lock" << false;
    QTest::newRow("own id, unlock") << 3u << "Signal Unlock" << false;
    QTest::newRow("own id, no signal") << 3u << "No Signal" << false;
    QTest::newRow("own id, lock in other case") << 3u << "signal lock" << false;
}

void TestPreview::renderStatus()
{
    QFETCH(uint, id);
    QFETCH(QString, status);
    QFETCH(bool, started);

    attachQuietDevice();
    QcapDevice device(3, model, 0);
    QVERIFY(device.isOpen());
    QVERIFY(!device.audioRender().isStarted());

    // As the device's own status signal delivers it: on the device's thread.
    QVERIFY(QMetaObject::invokeMethod(&device, "setAudioRenderStatus", Qt::BlockingQueuedConnection,
                                      Q_ARG(QVariant, QVariant(id)), Q_ARG(QString, status)));
    QCOMPARE(device.audioRender().isStarted(), started);
    // The output format has a codec only once the renderer has started.
    QCOMPARE(device.audioRender().outputFormat().codec().isEmpty(), !started);
}

void TestPreview::everySignalLockRestartsWithTheNewestFormat()
{
    const int world = attachQuietDevice();
    QcapDevice device(0, model, 0, AudioPlayback::OnSignalLock);
    QVERIFY(device.isOpen());

    // Mono 24-bit audio at 44100 Hz, distinct from the 48000 Hz, 2-channel, 16-bit format of the
    // next lock.
    qcapsim::fireFormatChanged(world,
                               worldFormat(fourCC("YUY2"), 1920, 1080, false, 60.0, 1, 24, 44100));
    // QTRY, because the start happens on the device's thread.
    QTRY_VERIFY(device.audioRender().isStarted());
    QTRY_COMPARE(device.audioRender().outputFormat().sampleRate(), 44100);
    QCOMPARE(device.audioRender().outputFormat().channelCount(), 1);
    QCOMPARE(device.audioRender().outputFormat().sampleSize(), 24);

    // A second lock restarts the renderer with the new format's audio.
    qcapsim::fireFormatChanged(world, worldFormat(fourCC("YUY2"), 1280, 720));
    QTRY_COMPARE(device.audioRender().outputFormat().sampleRate(), 48000);
    QCOMPARE(device.audioRender().outputFormat().channelCount(), 2);
    QCOMPARE(device.audioRender().outputFormat().sampleSize(), 16);

    // The status that no longer locks leaves the renderer playing.
    qcapsim::fireNoSignal(world);
    qcapsim::fireSignalRemoved(world);
    // Runs after the statuses queued to the device's thread.
    QVERIFY(QMetaObject::invokeMethod(
        &device, [] {}, Qt::BlockingQueuedConnection));
    QCOMPARE(device.audioRender().outputFormat().sampleRate(), 48000);
    QVERIFY(device.audioRender().isStarted());
}

void TestPreview::aLockPlaysAudioOnlyWhenPlaybackWasAskedFor_data()
{
    QTest::addColumn<AudioPlayback>("playback");
    QTest::addColumn<bool>("started");

    QTest::newRow("window: on lock") << AudioPlayback::OnSignalLock << true;
    // With playback off, a lock leaves the renderer stopped.
    QTest::newRow("command line: off") << AudioPlayback::Off << false;
}

void TestPreview::aLockPlaysAudioOnlyWhenPlaybackWasAskedFor()
{
    QFETCH(AudioPlayback, playback);
    QFETCH(bool, started);

    const int world = attachQuietDevice();
    QcapDevice device(0, model, 0, playback);
    QVERIFY(device.isOpen());
    QSignalSpy locks(&device, &QcapDevice::signalStatus);
    qcapsim::fireFormatChanged(world, worldFormat(fourCC("YUY2"), 1920, 1080));
    // Waits for the lock to be reported before checking the renderer.
    QTRY_COMPARE(locks.size(), 1);
    // Runs after everything the lock queued to the device's thread.
    QVERIFY(QMetaObject::invokeMethod(
        &device, [] {}, Qt::BlockingQueuedConnection));
    QCOMPARE(device.audioRender().isStarted(), started);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
