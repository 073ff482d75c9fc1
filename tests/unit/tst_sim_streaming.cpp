// A streaming simulated device: while locked it sends moving colour bars in its
// input's format and size at its frame rate, and a tone of a known level per
// channel; a format change changes what it sends, losing the signal stops it.
#include "TestSupport.h"
#include "qcap.h"
#include "qcap_sim_control.h"

#include <QtEndian>
#include <QtTest>

#include <mutex>

using namespace testsupport;

// Lets qcapsim::InputFormat be a column type in the data-driven tests.
Q_DECLARE_METATYPE(qcapsim::InputFormat)

namespace {

// What one handle's preview callbacks received.
struct Received
{
    // Guards all four lists: the preview callbacks append to them while the test thread polls and
    // reads them.
    std::mutex mutex;
    QList<QByteArray> pictures;
    // Buffer addresses as handed to the video callback. They are kept only to compare identity
    // between devices and are never read through after the callback returns.
    QList<const uint8_t *> pictureAddresses;
    // Sample times in seconds; multiplied by the frame rate they give the frame number.
    QList<double> pictureTimes;
    QList<QByteArray> tones;

    int pictureCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictures.size();
    }
    int toneCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return tones.size();
    }
    // An index out of range gives an empty array here, a null pointer from pictureAddress and 0.0
    // from pictureTime, rather than failing.
    QByteArray picture(int index)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictures.value(index);
    }
    const uint8_t *pictureAddress(int index)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictureAddresses.value(index);
    }
    double pictureTime(int index)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictureTimes.value(index);
    }
    QByteArray lastTone()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return tones.isEmpty() ? QByteArray() : tones.last();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        pictures.clear();
        pictureAddresses.clear();
        pictureTimes.clear();
        tones.clear();
    }
};

// Copies the bytes while still inside the callback, because the same buffer can be handed to
// another device and refilled later.
QRETURN onVideo(void *, double sampleTime, uint8_t *buffer, uint32_t length, void *user)
{
    auto *received = static_cast<Received *>(user);
    std::lock_guard<std::mutex> lock(received->mutex);
    received->pictures << QByteArray(reinterpret_cast<const char *>(buffer), int(length));
    received->pictureAddresses << buffer;
    received->pictureTimes << sampleTime;
    return 0;
}

QRETURN onAudio(void *, double, uint8_t *buffer, uint32_t length, void *user)
{
    auto *received = static_cast<Received *>(user);
    std::lock_guard<std::mutex> lock(received->mutex);
    received->tones << QByteArray(reinterpret_cast<const char *>(buffer), int(length));
    return 0;
}

// Accepts format changes without recording anything.
QRETURN onFormatChanged(void *, uint32_t, uint32_t, uint32_t, uint32_t, QBOOL, double, uint32_t,
                        uint32_t, uint32_t, void *)
{
    return 0;
}

// Attaches a device and opens it with its callbacks; it locks shortly afterwards.
// `index` counts the devices attached before it.
void *openStreaming(const qcapsim::InputFormat &format, Received *received, bool streaming = true,
                    uint32_t index = 0)
{
    qcapsim::DeviceSetup setup;
    setup.streaming = streaming;
    setup.input = format;
    // The world device must exist before QCAP_CREATE looks it up by model and index.
    qcapsim::attach(setup);
    void *handle = nullptr;
    // Gives null on failure; every caller checks the handle before using it.
    if (QCAP_CREATE("RX5120 USB", index, nullptr, &handle, 0, 0) != QCAP_RS_SUCCESSFUL)
        return nullptr;
    // All three callbacks are registered right after creation, before the device locks, so the
    // first pictures and tones are caught.
    QCAP_REGISTER_FORMAT_CHANGED_CALLBACK(handle, onFormatChanged, nullptr);
    QCAP_REGISTER_VIDEO_PREVIEW_CALLBACK(handle, onVideo, received);
    QCAP_REGISTER_AUDIO_PREVIEW_CALLBACK(handle, onAudio, received);
    return handle;
}

// Asks the library for the level in dB of one channel of interleaved samples, described by the
// format's channel count, bit depth and sample rate.
double levelOf(const QByteArray &samples, const qcapsim::InputFormat &format, uint32_t channel)
{
    double dB = 0;
    QCAP_GET_AUDIO_BUFFER_VOLUME_DB(
        reinterpret_cast<const uint8_t *>(samples.constData()), uint32_t(samples.size()),
        format.audioChannels, format.audioBitsPerSample, format.audioSampleRate, channel, &dB);
    return dB;
}

// The moving block's world: 320x180 YUY2 at 100 frames a second.
constexpr int blockWorldWidth = 320;
constexpr int blockWorldHeight = 180;

// The first three pictures of a device of the block's world.
bool blockWorldPictures(bool interlaced, QByteArrayList *pictures)
{
    Received received;
    void *handle = openStreaming(
        worldFormat(fourCC("YUY2"), blockWorldWidth, blockWorldHeight, interlaced, 100.0),
        &received);
    if (!handle)
        return false;
    // Waits up to the default five seconds for three pictures. Destroying the handle before
    // copying is fine, since Received holds its own copies.
    const bool arrived = QTest::qWaitFor([&] { return received.pictureCount() >= 3; });
    QCAP_DESTROY(handle);
    // The output list is filled only when all three pictures arrived.
    for (int i = 0; arrived && i < 3; ++i)
        pictures->append(received.picture(i));
    return arrived;
}

} // namespace

class TestSimStreaming : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts from an empty world, so world index 0 is the first device it attaches.
    void init() { qcapsim::clear(); }

    void picturesHaveTheInputsFormatAndSize_data()
    {
        QTest::addColumn<uint>("colourSpace");
        QTest::addColumn<int>("length");
        // Bytes expected at byte offsets of the second picture: the first pixel
        // of the second (yellow, 75% red and green) bar on the first line and on
        // the last line of the bars, its chroma in the chroma planes, and black
        // in the band below the bars, away from the moving block.
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<QByteArrayList>("expected");

        constexpr int w = 70;
        constexpr int h = 40;
        constexpr int yellowX = 10;     // bars are 10 pixels wide at 70
        constexpr int lastBarLine = 29; // the band starts at three quarters
        constexpr int blackX = 60;      // the block starts at the left
        constexpr int lastLine = h - 1;
        const auto packed = [&](const char *name, uint colourSpace, int pixelBytes,
                                const QByteArray &yellow, const QByteArray &black) {
            // Byte offset of a pixel in a packed picture. For RGB24 the yellow pixel at (10, 29)
            // sits at (29 * 70 + 10) * 3 = 6120.
            const auto at = [&](int x, int y) { return (y * w + x) * pixelBytes; };
            QTest::newRow(name) << colourSpace << w * h * pixelBytes
                                << QList<int>{at(yellowX, 0), at(yellowX, lastBarLine),
                                              at(blackX, lastLine)}
                                << QByteArrayList{yellow, yellow, black};
        };
        // Yellow at 75% is 0xbf in red and green. The two 32-bit forms carry an opaque 0xff alpha
        // in their last byte, black included.
        packed("RGB24", 0, 3, QByteArray("\xbf\xbf\x00", 3), QByteArray(3, '\0'));
        packed("BGR24", 1, 3, QByteArray("\x00\xbf\xbf", 3), QByteArray(3, '\0'));
        packed("ARGB32", 2, 4, QByteArray("\x00\xbf\xbf\xff", 4), QByteArray("\0\0\0\xff", 4));
        packed("ABGR32", 3, 4, QByteArray("\xbf\xbf\x00\xff", 4), QByteArray("\0\0\0\xff", 4));
        // Luma 161 and the two chroma values of 75% yellow (BT.601); black is 16
        // with neutral chroma.
        packed("YUY2", fourCC("YUY2"), 2, QByteArray("\xa1\x2c\xa1\x8e", 4),
               QByteArray("\x10\x80\x10\x80", 4));

        // 4:2:0: a chroma row per two lines; the bars' last chroma row is 14.
        constexpr int cw = w / 2;
        constexpr int ch = h / 2;
        constexpr int lastBarChromaRow = lastBarLine / 2;
        const int luma = w * h;
        const QByteArray yellowY("\xa1");
        const QByteArray blackY("\x10");
        const QByteArray u("\x2c");
        const QByteArray v("\x8e");
        const QByteArray neutral("\x80");
        // For 4:2:0 the chroma planes are 35x20 and follow 2800 luma bytes. The yellow chroma
        // sample is at 14 * 35 + 5 = 495 and the black one at 19 * 35 + 30 = 695. I420 puts U
        // before V, YV12 puts V before U, and the whole picture is 4200 bytes.
        const int chromaAt = lastBarChromaRow * cw + yellowX / 2;
        const int blackChromaAt = (ch - 1) * cw + blackX / 2;
        QTest::newRow("I420")
            << fourCC("I420") << luma * 3 / 2
            << QList<int>{yellowX,         lastBarLine * w + yellowX, lastLine * w + blackX,
                          luma + chromaAt, luma + cw * ch + chromaAt, luma + blackChromaAt}
            << QByteArrayList{yellowY, yellowY, blackY, u, v, neutral};
        QTest::newRow("YV12")
            << fourCC("YV12") << luma * 3 / 2
            << QList<int>{yellowX,         lastBarLine * w + yellowX, lastLine * w + blackX,
                          luma + chromaAt, luma + cw * ch + chromaAt, luma + blackChromaAt}
            << QByteArrayList{yellowY, yellowY, blackY, v, u, neutral};
        // NV12 interleaves U and V in one plane after the luma, so each chroma offset doubles and
        // two bytes are compared at once.
        QTest::newRow("NV12") << fourCC("NV12") << luma * 3 / 2
                              << QList<int>{yellowX, lastBarLine * w + yellowX,
                                            lastLine * w + blackX, luma + chromaAt * 2,
                                            luma + blackChromaAt * 2}
                              << QByteArrayList{yellowY, yellowY, blackY, u + v, neutral + neutral};
        // Ten significant bits at the top of little-endian 16-bit samples.
        QTest::newRow("P010") << fourCC("P010") << luma * 3
                              << QList<int>{yellowX * 2, (lastBarLine * w + yellowX) * 2,
                                            (lastLine * w + blackX) * 2, luma * 2 + chromaAt * 4,
                                            luma * 2 + blackChromaAt * 4}
                              << QByteArrayList{QByteArray("\0\xa1", 2), QByteArray("\0\xa1", 2),
                                                QByteArray("\0\x10", 2),
                                                QByteArray("\0\x2c\0\x8e", 4),
                                                QByteArray("\0\x80\0\x80", 4)};
    }

    void picturesHaveTheInputsFormatAndSize()
    {
        QFETCH(uint, colourSpace);
        QFETCH(int, length);
        QFETCH(QList<int>, offsets);
        QFETCH(QByteArrayList, expected);

        Received received;
        void *handle = openStreaming(worldFormat(colourSpace, 70, 40), &received);
        QVERIFY(handle);
        QTRY_VERIFY(received.pictureCount() >= 2);
        const QByteArray picture = received.picture(1);
        QCOMPARE(picture.size(), length);
        for (int i = 0; i < offsets.size(); ++i)
            QCOMPARE(picture.mid(offsets.at(i), expected.at(i).size()).toHex(' '),
                     expected.at(i).toHex(' '));
        QCAP_DESTROY(handle);
    }

    void unknownColourSpaceSendsNoPicture()
    {
        Received received;
        void *handle = openStreaming(worldFormat(fourCC("ABCD"), 64, 36), &received);
        QVERIFY(handle);
        // Tones keep flowing for an unknown colour space. After three of them a picture would have
        // had time to arrive, yet none may.
        QTRY_VERIFY(received.toneCount() >= 3);
        QCOMPARE(received.pictureCount(), 0);
        QCAP_DESTROY(handle);
    }

    void blockMovesBelowStillBars_data()
    {
        QTest::addColumn<bool>("interlaced");
        QTest::newRow("progressive") << false;
        QTest::newRow("interlaced") << true;
    }

    void blockMovesBelowStillBars()
    {
        QFETCH(bool, interlaced);
        // YUY2 takes two bytes per pixel, 640 per line.
        constexpr int line = blockWorldWidth * 2;
        // Three quarters of 180 is 135; 134 keeps the band starting on an even line.
        constexpr int bandTop = 134; // three quarters, even

        QByteArrayList pictures;
        QVERIFY(blockWorldPictures(interlaced, &pictures));
        const QByteArray first = pictures.at(1);
        const QByteArray second = pictures.at(2);
        // Above the band the bars must not change between the second and third pictures; within
        // the band something must.
        QCOMPARE(first.left(bandTop * line), second.left(bandTop * line));
        QVERIFY(first.mid(bandTop * line) != second.mid(bandTop * line));
        // The second field shows the block further on than the first.
        QCOMPARE(first.mid(bandTop * line, line) != first.mid((bandTop + 1) * line, line),
                 interlaced);
    }

    void blockCoversTheWholeBandAndLeavesNoTrail_data()
    {
        QTest::addColumn<bool>("interlaced");
        // The block's columns on the band's last two lines (even and odd field).
        QTest::addColumn<int>("evenLeft");
        QTest::addColumn<int>("oddLeft");
        // At 320 wide the block is 20 wide and moves 2 a frame: on the third
        // picture it starts at 4, half a step further on the odd field when
        // interlaced.
        QTest::newRow("progressive") << false << 4 << 4;
        QTest::newRow("interlaced") << true << 4 << 5;
    }

    void blockCoversTheWholeBandAndLeavesNoTrail()
    {
        QFETCH(bool, interlaced);
        QFETCH(int, evenLeft);
        QFETCH(int, oddLeft);
        constexpr int w = blockWorldWidth;
        constexpr int h = blockWorldHeight;
        constexpr int blockWidth = 20;
        // Video-range luma: 235 for the white block, 16 for black.
        constexpr char white = char(235);
        constexpr char black = char(16);

        QByteArrayList pictures;
        QVERIFY(blockWorldPictures(interlaced, &pictures));
        const QByteArray third = pictures.at(2);
        QCOMPARE(third.size(), w * h * 2);
        // In YUY2 the luma of pixel x is the byte at 2x of its line, so (y * w + x) * 2 reads it
        // directly.
        const auto luma = [&](int x, int y) { return third.at((y * w + x) * 2); };
        for (const auto &[line, left] : {std::pair{h - 2, evenLeft}, std::pair{h - 1, oddLeft}}) {
            const QByteArray where = QByteArray::number(line);
            QVERIFY2(luma(left, line) == white && luma(left + blockWidth - 1, line) == white,
                     where);
            // Where the block was on the pictures before, and right of it.
            QVERIFY2(luma(left - 1, line) == black && luma(left - 4, line) == black, where);
            QVERIFY2(luma(left + blockWidth, line) == black, where);
        }
    }

    // Sharing depends on width and scan, not on frame rate. A 50 fps device still gets the same
    // picture buffer as a 100 fps one.
    void devicesShareAPictureOnlyInTheSameFormat_data()
    {
        QTest::addColumn<qcapsim::InputFormat>("second");
        QTest::addColumn<bool>("shared");
        const auto format = [](uint32_t width, int32_t interlaced, double frameRate) {
            return worldFormat(fourCC("YUY2"), width, blockWorldHeight, interlaced, frameRate);
        };
        QTest::newRow("same format") << format(blockWorldWidth, 0, 100.0) << true;
        QTest::newRow("another frame rate") << format(blockWorldWidth, 0, 50.0) << true;
        QTest::newRow("another width") << format(blockWorldWidth + 2, 0, 100.0) << false;
        QTest::newRow("interlaced") << format(blockWorldWidth, 1, 100.0) << false;
    }

    // A 1080p picture takes 4 MiB: devices that send the same picture format
    // fill one picture in turn.
    void devicesShareAPictureOnlyInTheSameFormat()
    {
        QFETCH(qcapsim::InputFormat, second);
        QFETCH(bool, shared);
        Received first;
        Received other;
        void *firstHandle = openStreaming(
            worldFormat(fourCC("YUY2"), blockWorldWidth, blockWorldHeight, 0, 100.0), &first);
        // Index 1, because one device is attached before it.
        void *otherHandle = openStreaming(second, &other, true, 1);
        QVERIFY(firstHandle && otherHandle);
        QTRY_VERIFY(first.pictureCount() >= 1 && other.pictureCount() >= 1);
        // Only the first buffer address of each device is compared, as pointers.
        QCOMPARE(first.pictureAddress(0) == other.pictureAddress(0), shared);
        QCAP_DESTROY(firstHandle);
        QCAP_DESTROY(otherHandle);
    }

    // Two devices of one format, the second opened some frames later: each
    // picture shows its own device's block, and only that one.
    void sharedPictureShowsEachDevicesOwnFrame()
    {
        constexpr int w = blockWorldWidth;
        constexpr int h = blockWorldHeight;
        constexpr int blockWidth = 20;
        constexpr int step = 2;
        constexpr double frameRate = 100.0;
        const qcapsim::InputFormat format = worldFormat(fourCC("YUY2"), w, h, 0, frameRate);
        Received first;
        Received later;
        void *firstHandle = openStreaming(format, &first);
        QVERIFY(firstHandle);
        // Waiting for five pictures opens the later device some frames after the first.
        QTRY_VERIFY(first.pictureCount() >= 5);
        void *laterHandle = openStreaming(format, &later, true, 1);
        QVERIFY(laterHandle);
        QTRY_VERIFY(later.pictureCount() >= 6);
        QCAP_DESTROY(firstHandle);
        QCAP_DESTROY(laterHandle);

        for (Received *received : {&first, &later}) {
            for (int i = 0; i < 6; ++i) {
                const QByteArray picture = received->picture(i);
                QCOMPARE(picture.size(), w * h * 2);
                // Frame number from the sample time: at 100 fps a time of 0.05 s is frame 5, whose
                // block starts at 5 * 2 = 10. Positions wrap over 301 places, so frame 160 starts
                // at 320 % 301 = 19.
                const int frame = int(std::lround(received->pictureTime(i) * frameRate));
                const int left = frame * step % (w - blockWidth + 1);
                // Every column of the last line must be white inside that frame's block and black
                // outside it. Another device's block drawn into a shared picture would show up
                // here.
                for (int x = 0; x < w; ++x) {
                    const bool inBlock = x >= left && x < left + blockWidth;
                    QVERIFY2(picture.at(((h - 1) * w + x) * 2) == char(inBlock ? 235 : 16),
                             qPrintable(QStringLiteral("frame %1, column %2").arg(frame).arg(x)));
                }
            }
        }
    }

    void toneHasAKnownLevelOnEachChannel_data()
    {
        QTest::addColumn<uint>("channels");
        QTest::addColumn<uint>("sampleRate");
        QTest::newRow("stereo 48 kHz") << 2u << 48000u;
        QTest::newRow("stereo 44.1 kHz") << 2u << 44100u;
        QTest::newRow("four channels") << 4u << 48000u;
    }

    void toneHasAKnownLevelOnEachChannel()
    {
        QFETCH(uint, channels);
        QFETCH(uint, sampleRate);
        const qcapsim::InputFormat format =
            worldFormat(fourCC("YUY2"), 64, 36, false, 30.0, channels, 16, sampleRate);

        Received received;
        void *handle = openStreaming(format, &received);
        QVERIFY(handle);
        QTRY_VERIFY(received.toneCount() >= 2);
        const QByteArray tone = received.lastTone();
        QVERIFY(!tone.isEmpty());
        // Samples are 16-bit and interleaved, so the tone's size must be a whole number of
        // channels * 2 bytes.
        QCOMPARE(tone.size() % int(channels * 2), 0);
        for (uint32_t channel = 0; channel < channels; ++channel) {
            // Even channels must measure -18 dB and odd ones -36 dB, each at most 0.1 dB above.
            const double expected = channel % 2 == 0 ? -18.0 : -36.0;
            const double measured = levelOf(tone, format, channel);
            QVERIFY2(measured >= expected && measured < expected + 0.1,
                     qPrintable(QStringLiteral("channel %1: %2 dB").arg(channel).arg(measured)));
        }
        QCAP_DESTROY(handle);
    }

    void formatChangeChangesWhatIsSent()
    {
        Received received;
        void *handle = openStreaming(worldFormat(fourCC("YUY2"), 64, 36), &received);
        QVERIFY(handle);
        QTRY_VERIFY(received.pictureCount() >= 1);

        // World device 0 is the only one attached. The list is cleared after the change and the
        // second picture after it is checked; NV12 at 128x72 is 128 * 72 * 3 / 2 = 13824 bytes.
        qcapsim::fireFormatChanged(0, worldFormat(fourCC("NV12"), 128, 72));
        received.clear();
        QTRY_VERIFY(received.pictureCount() >= 2);
        QCOMPARE(received.picture(1).size(), 128 * 72 * 3 / 2);
        QCAP_DESTROY(handle);
    }

    void losingTheSignalStops_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("no signal") << false;
        QTest::newRow("signal removed") << true;
    }

    void losingTheSignalStops()
    {
        QFETCH(bool, removed);
        Received received;
        void *handle = openStreaming(worldFormat(fourCC("YUY2"), 64, 36), &received);
        QVERIFY(handle);
        QTRY_VERIFY(received.pictureCount() >= 1 && received.toneCount() >= 1);

        if (removed)
            qcapsim::fireSignalRemoved(0);
        else
            qcapsim::fireNoSignal(0);
        // A tick already running may still finish.
        QTest::qWait(100);
        // Cleared only after the wait, so leftovers from a running tick are not counted. Then 300
        // ms must pass with no picture or tone.
        received.clear();
        QTest::qWait(300);
        QCOMPARE(received.pictureCount(), 0);
        QCOMPARE(received.toneCount(), 0);

        // A new format change brings the signal back, and pictures and tones resume.
        qcapsim::fireFormatChanged(0, worldFormat(fourCC("YUY2"), 64, 36));
        QTRY_VERIFY(received.pictureCount() >= 1 && received.toneCount() >= 1);
        QCAP_DESTROY(handle);
    }

    void aDeviceThatDoesNotStreamSendsNothing()
    {
        Received received;
        // Streaming is off for this device, so nothing arrives in 300 ms even though it opens.
        void *handle = openStreaming(worldFormat(fourCC("YUY2"), 64, 36), &received, false);
        QVERIFY(handle);
        QTest::qWait(300);
        QCOMPARE(received.pictureCount(), 0);
        QCOMPARE(received.toneCount(), 0);
        QCAP_DESTROY(handle);
    }

    void worldFileTurnsStreamingOn()
    {
        QString error;
        // A device without a streaming key reads as not streaming. A value other than true or
        // false is rejected with an error naming its path.
        QVERIFY2(
            qcapsim::loadWorldJson(R"({"devices": [{"streaming": true}, {}]})", "test", &error),
            qPrintable(error));
        QCOMPARE(qcapsim::device(0).streaming, true);
        QCOMPARE(qcapsim::device(1).streaming, false);
        QVERIFY(!qcapsim::loadWorldJson(R"({"devices": [{"streaming": 1}]})", "test", &error));
        QVERIFY2(error.contains(QLatin1String("devices[0].streaming: must be true or false")),
                 qPrintable(error));
    }

    void defaultWorldStreams()
    {
        // With VEXON_SIM_WORLD set empty, reset must leave two attached devices, both streaming.
        qputenv("VEXON_SIM_WORLD", QByteArray());
        qcapsim::reset();
        const QList<qcapsim::DeviceSetup> devices = qcapsim::attachedDeviceSetups();
        QCOMPARE(devices.size(), 2);
        QVERIFY(devices.at(0).streaming && devices.at(1).streaming);
    }
};

// Runs without a GUI application object; the tests need only an event loop for their waits.
QTEST_GUILESS_MAIN(TestSimStreaming)

#include "tst_sim_streaming.moc"
