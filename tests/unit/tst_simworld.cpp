// The simulated device world behaves as the attached hardware and the capture
// library are expected to: the tests of the engine and the views rely on it.
#include "CameraList.h"
#include "LibraryCalls.h"
#include "TestSupport.h"
#include "qcap.h"
#include "qcap_sim_control.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Bytes in one EDID slot, which is two 128-byte blocks; writes of any other length are refused.
constexpr uint32_t EdidSize = 256;

// The out-values of a current-format read.
struct CurrentFormat
{
    // Every field starts at zero so that a default-built value can be passed as the "before" state
    // of a read.
    uint32_t colourSpace = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    QBOOL interlaced = 0;
    double frameRate = 0;
};

// What the current-format read leaves in out-values that held `read` before.
CurrentFormat currentFormatOf(void *handle, CurrentFormat read = {})
{
    // `read` is a by-value copy, so whatever the library leaves untouched keeps the caller's
    // starting value; tests use this to tell "written" from "left alone".
    QCAP_GET_VIDEO_CURRENT_INPUT_FORMAT(handle, &read.colourSpace, &read.width, &read.height,
                                        &read.interlaced, &read.frameRate);
    return read;
}

// Counts the callbacks of one handle and notes the thread they came on.
struct CallbackLog
{
    // Guards every counter below; each callback takes it, as do the two accessors the test thread
    // polls with QTRY.
    std::mutex mutex;
    int formatChanged = 0;
    int noSignal = 0;
    int signalRemoved = 0;
    int video = 0;
    int audio = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    double frameRate = 0;
    QByteArray lastBuffer;
    // One entry per callback of any kind, so its size equals the sum of all five counters.
    QList<Qt::HANDLE> threads;

    // Locked so the test thread can poll it while world-thread callbacks are still arriving.
    int total()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return formatChanged + noSignal + signalRemoved + video + audio;
    }
    int formatChangedCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return formatChanged;
    }
    // Expects `mutex` to be held already; each callback below takes it before calling.
    void note(int &counter)
    {
        ++counter;
        threads << QThread::currentThreadId();
    }
};

// Keeps only the size and rate of the new input; the other arguments are ignored.
QRETURN onFormatChanged(void *, uint32_t, uint32_t, uint32_t width, uint32_t height, QBOOL,
                        double frameRate, uint32_t, uint32_t, uint32_t, void *user)
{
    auto *log = static_cast<CallbackLog *>(user);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->note(log->formatChanged);
    log->width = width;
    log->height = height;
    log->frameRate = frameRate;
    return 0;
}

QRETURN onNoSignal(void *, uint32_t, uint32_t, void *user)
{
    auto *log = static_cast<CallbackLog *>(user);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->note(log->noSignal);
    return 0;
}

QRETURN onSignalRemoved(void *, uint32_t, uint32_t, void *user)
{
    auto *log = static_cast<CallbackLog *>(user);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->note(log->signalRemoved);
    return 0;
}

// Video and audio buffers share `lastBuffer`, so it always holds whichever arrived last.
QRETURN onVideo(void *, double, uint8_t *buffer, uint32_t length, void *user)
{
    auto *log = static_cast<CallbackLog *>(user);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->note(log->video);
    // Copies the bytes because the buffer pointer is only lent for the length of the callback.
    log->lastBuffer = QByteArray(reinterpret_cast<const char *>(buffer), int(length));
    return 0;
}

QRETURN onAudio(void *, double, uint8_t *buffer, uint32_t length, void *user)
{
    auto *log = static_cast<CallbackLog *>(user);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->note(log->audio);
    log->lastBuffer = QByteArray(reinterpret_cast<const char *>(buffer), int(length));
    return 0;
}

// All five callbacks share one log, so any event on this handle changes `total()`.
void registerAll(void *handle, CallbackLog *log)
{
    QCAP_REGISTER_FORMAT_CHANGED_CALLBACK(handle, onFormatChanged, log);
    QCAP_REGISTER_NO_SIGNAL_DETECTED_CALLBACK(handle, onNoSignal, log);
    QCAP_REGISTER_SIGNAL_REMOVED_CALLBACK(handle, onSignalRemoved, log);
    QCAP_REGISTER_VIDEO_PREVIEW_CALLBACK(handle, onVideo, log);
    QCAP_REGISTER_AUDIO_PREVIEW_CALLBACK(handle, onAudio, log);
}

// A block whose every byte tells the slot it was meant for.
QByteArray edidBlockFor(int slot)
{
    // Example: slot 3 gives 256 bytes each equal to 0x31, so a block read back from the wrong slot
    // shows at once.
    return QByteArray(EdidSize, char(0x10 * slot + 1));
}

// Writes each sample as 16-bit little-endian. For example {1, -1} gives 01 00 ff ff, because -1
// becomes 0xFFFF before it is split.
QByteArray samplesOf(std::initializer_list<int16_t> values)
{
    QByteArray bytes;
    for (int16_t value : values) {
        // Low byte first, matching the 16-bit sample layout the level measurement is given.
        bytes.append(char(uint16_t(value) & 0xff));
        bytes.append(char(uint16_t(value) >> 8));
    }
    return bytes;
}

// Has a fresh world journal to a file in `folder`; returns the file's path.
QString journalToFileIn(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("journal.txt"));
    // Set before the reset, because the reset is what makes the world pick up the journal path.
    qputenv("VEXON_SIM_JOURNAL", path.toLocal8Bit());
    qcapsim::reset();
    return path;
}

} // namespace

using testsupport::DeviceModel;
using testsupport::openDevice;
using testsupport::readBuffer;
using testsupport::readProperty;
using testsupport::serialOf;
using testsupport::writeBuffer;

// Tests that the simulated capture library behaves as the engine and views expect. Each slot
// starts from `init`, which drops both environment overrides and resets the world, so no test
// inherits devices, handles or journal bounds from another.
class TestSimWorld : public QObject
{
    Q_OBJECT

private slots:
    // The reset runs after both overrides are cleared, so each test begins in the default world
    // with no journal file.
    void init()
    {
        qunsetenv("VEXON_SIM_WORLD");
        qunsetenv("VEXON_SIM_JOURNAL");
        qcapsim::reset();
    }
    // Puts back the journal settings that some tests change, so later tests see the usual bounds
    // and length-only level entries.
    void cleanup()
    {
        qcapsim::keepJournalInMemory(testsupport::JournalCallsKept);
        qcapsim::journalAudioLevelBuffers(false);
    }
    void cleanupTestCase()
    {
        qunsetenv("VEXON_SIM_WORLD");
        qunsetenv("VEXON_SIM_JOURNAL");
        qcapsim::reset();
    }

    // Checks both identity and signal answers of the two default devices, using the same reads the
    // engine makes.
    void defaultWorldShowsTwoDevicesAsTheEngineReadsThem()
    {
        const QList<CameraEntry> cameras = availableCameras();
        QCOMPARE(cameras.size(), 2);
        QCOMPARE(cameras[0].description, QStringLiteral("Vexon HD+"));
        QCOMPARE(cameras[1].description, QStringLiteral("Vexon SDI+"));

        // Compared in upper case, so the case of the device path does not matter.
        const QStringList fragments = {QStringLiteral("USB#VID_4F19&PID_5300&"),
                                       QStringLiteral("USB#VID_4F19&PID_5301&")};
        QSet<QByteArray> serials;
        for (uint32_t number = 0; number < 2; ++number) {
            void *handle = openDevice(number);
            QVERIFY(handle);
            // 260 bytes; the path is read into a fixed buffer and must fit with its terminator.
            char path[260] = {};
            uint32_t capability = 0, vendor = 0, product = 0;
            QCAP_QUERY_DEVICE_CAP(handle, &capability, path, &vendor, &product);
            const QString upperPath = QString::fromLocal8Bit(path).toUpper();
            QVERIFY2(upperPath.contains(fragments[int(number)]), path);
            // The camera list must report exactly the path the capability query gives, so the
            // engine can match the two.
            QCOMPARE(QString::fromLocal8Bit(path), cameras[int(number)].deviceName);

            const QByteArray hardwarePath = readBuffer(handle, 20, 1024);
            QVERIFY(hardwarePath.contains("VID_4F19"));
            QVERIFY(hardwarePath.contains(number == 0 ? "PID_5300" : "PID_5301"));
            QCOMPARE(readProperty(handle, 6), 0x000C0716u); // 22.07.12, lowest byte first
            const QByteArray serial = serialOf(handle);
            // Stops at the first null, so this checks the serial's text length and not the size of
            // the buffer.
            QCOMPARE(qstrlen(serial.constData()), 13u);
            serials << serial;
            QCOMPARE(readProperty(handle, 251), 77u);
            QCOMPARE(readProperty(handle, 10), 1u);
            QCOMPARE(readProperty(handle, 215), 0u);
            QCOMPARE(readBuffer(handle, 233, 12), QByteArray::fromHex("80070000380400003c000000"));

            CurrentFormat before;
            // Starts at 1 so that the comparison with 0 below proves the read wrote the field,
            // rather than leaving the zero it began with.
            before.interlaced = 1;
            const CurrentFormat format = currentFormatOf(handle, before);
            QCOMPARE(format.colourSpace, 0x32595559u);
            QCOMPARE(format.width, 1920u);
            QCOMPARE(format.height, 1080u);
            QCOMPARE(format.interlaced, 0);
            QCOMPARE(format.frameRate, 60.0);
            QCAP_DESTROY(handle);
        }
        QCOMPARE(serials.size(), 2);
    }

    // A device that does not answer: every read leaves what the caller put there,
    // and is still recorded.
    void silentReadsLeaveEveryOutValueAlone()
    {
        QString error;
        QVERIFY2(qcapsim::loadWorldJson(R"({"devices": [{"silentReads": true}]})",
                                        QStringLiteral("test"), &error),
                 qPrintable(error));
        void *handle = openDevice();
        QVERIFY(handle);
        // Cleared after opening, so the count checked further down covers only the five reads that
        // follow.
        qcapsim::clearJournal();

        // A distinct pattern that a real answer would be unlikely to match.
        uint32_t value = 0xA5A5A5A5;
        QCAP_GET_DEVICE_CUSTOM_PROPERTY(handle, 6, &value);
        QCOMPARE(value, 0xA5A5A5A5u);
        QByteArray bytes(19, 'x');
        QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX(handle, 27, reinterpret_cast<uint8_t *>(bytes.data()),
                                           uint32_t(bytes.size()));
        QCOMPARE(bytes, QByteArray(19, 'x'));
        uint32_t audioInput = 7;
        QCAP_GET_AUDIO_INPUT(handle, &audioInput);
        QCOMPARE(audioInput, 7u);
        char path[8] = "unset";
        uint32_t capability = 9, vendor = 9, product = 9;
        QCAP_QUERY_DEVICE_CAP(handle, &capability, path, &vendor, &product);
        QCOMPARE(QByteArray(path), QByteArray("unset"));
        QCOMPARE(vendor + product + capability, 27u);
        // Every field starts at a value no device would report; after the read each one must be
        // exactly what was put in.
        const CurrentFormat format = currentFormatOf(handle, {0xFFFFFFFF, 3, 4, 5, 6.5});
        QCOMPARE(format.colourSpace, 0xFFFFFFFFu);
        QCOMPARE(format.width + format.height, 7u);
        QCOMPARE(format.interlaced, 5);
        QCOMPARE(format.frameRate, 6.5);
        // One entry for each of the five reads above: silent reads still go into the journal.
        QCOMPARE(qcapsim::journal().size(), 5);

        // With answers turned back on, the same handle reads the device's usual value, so the
        // silence belonged to the device setting and not to the handle.
        qcapsim::setSilentReads(qcapsim::attachedDevices().first(), false);
        QCOMPARE(readProperty(handle, 6), 0x000C0716u);
        QCAP_DESTROY(handle);
    }

    // The current-format read can be told apart from what "format changed" carries.
    void currentFormatAnswerStandsApartFromTheInput()
    {
        void *handle = openDevice();
        QVERIFY(handle);
        CallbackLog log;
        registerAll(handle, &log);
        const int device = qcapsim::attachedDevices().first();
        qcapsim::InputFormat answer;
        answer.colourSpace = 0x3231564E; // NV12
        answer.width = 3840;
        answer.height = 2160;
        answer.interlaced = 2;
        answer.frameRate = 30.0;
        // Sets only what the current-format read returns; it is kept apart from the input carried
        // by the callback.
        qcapsim::setCurrentFormatAnswer(device, answer);
        qcapsim::InputFormat input;
        input.width = 1280;
        input.height = 720;
        // Fires 1280x720 while the read is told to answer 3840x2160, so each value below can be
        // traced to exactly one source.
        qcapsim::fireFormatChanged(device, input);
        QCOMPARE(log.width, 1280u);

        const CurrentFormat format = currentFormatOf(handle);
        QCOMPARE(format.colourSpace, 0x3231564Eu);
        QCOMPARE(format.width, 3840u);
        QCOMPARE(format.height, 2160u);
        QCOMPARE(format.interlaced, 2);
        QCOMPARE(format.frameRate, 30.0);
        QCAP_DESTROY(handle);
    }

    // Row outcomes follow the counting rule. Number 0 is A1 and number 1 is A2, which fails to
    // open. Number 2 is A4 because B has another model and the boot-loader A3 is not counted.
    // Number 3 is past the end.
    void createOpensTheNthDeviceOfTheModel_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<uint>("number");
        QTest::addColumn<QByteArray>("serial"); // empty: opening fails

        // World below: A1 (RX), B (other model), A2 (RX, fails), A3 (RX, boot loader), A4 (RX)
        QTest::newRow("first of the model") << QByteArray(DeviceModel) << 0u << QByteArray("A1");
        QTest::newRow("other models do not count")
            << QByteArray(DeviceModel) << 2u << QByteArray("A4");
        // A device that refuses to open fails the call; the next device of the model is not tried
        // in its place.
        QTest::newRow("failing device") << QByteArray(DeviceModel) << 1u << QByteArray();
        QTest::newRow("past the last") << QByteArray(DeviceModel) << 3u << QByteArray();
        QTest::newRow("other model") << QByteArray("MQ2740 USB") << 0u << QByteArray("B");
        QTest::newRow("unknown model") << QByteArray("RX5120") << 0u << QByteArray();
    }

    void createOpensTheNthDeviceOfTheModel()
    {
        QFETCH(QByteArray, model);
        QFETCH(uint, number);
        QFETCH(QByteArray, serial);
        // Clears the default devices so that only the five below exist, in this order.
        qcapsim::clear();
        const auto setup = [](const char *serialText, const char *model, bool failOpen,
                              bool bootLoader) {
            qcapsim::DeviceSetup device;
            device.serial = serialText;
            device.modelName = QString::fromLatin1(model);
            device.failOpen = failOpen;
            device.bootLoader = bootLoader;
            // No format-changed callback fires on opening, so the journal is not disturbed by a
            // lock.
            device.lockOnOpen = false;
            return device;
        };
        qcapsim::attach(setup("A1", DeviceModel, false, false));
        qcapsim::attach(setup("B", "MQ2740 USB", false, false));
        qcapsim::attach(setup("A2", DeviceModel, true, false));
        qcapsim::attach(setup("A3", DeviceModel, false, true));
        qcapsim::attach(setup("A4", DeviceModel, false, false));

        // A sentinel that cannot be a real handle; it shows whether a failed create wrote to the
        // out-value.
        void *const untouched = reinterpret_cast<void *>(0x5a5a);
        void *handle = untouched;
        const QRESULT result = QCAP_CREATE(model.constData(), number, nullptr, &handle, 0, 0);
        if (serial.isEmpty()) {
            QVERIFY(result != QCAP_RS_SUCCESSFUL);
            QCOMPARE(handle, untouched);
            QCOMPARE(qcapsim::openHandleCount(), 0);
            // A failed create is still journaled, with device -1 because no device was opened.
            QCOMPARE(qcapsim::journal().last().device, -1);
            return;
        }
        QCOMPARE(result, QRESULT(QCAP_RS_SUCCESSFUL));
        QVERIFY(handle && handle != untouched);
        QCOMPARE(serialOf(handle), serial);
        QCOMPARE(qcapsim::openHandleCount(), 1);
        QCOMPARE(QCAP_DESTROY(handle), QRESULT(QCAP_RS_SUCCESSFUL));
        QCOMPARE(qcapsim::openHandleCount(), 0);
    }

    // A handle whose device has gone answers reads with zeros, ignores writes, and can still be
    // destroyed.
    void handleOfADetachedDeviceReadsZero()
    {
        void *handle = openDevice(0);
        QVERIFY(handle);
        // Detached while the handle stays open, so every call below reaches a device that no
        // longer exists.
        qcapsim::detach(qcapsim::attachedDevices().first());
        uint32_t value = 99;
        QCAP_GET_DEVICE_CUSTOM_PROPERTY(handle, 251, &value);
        QCOMPARE(value, 0u);
        QCOMPARE(readBuffer(handle, 27, 19), QByteArray(19, '\0'));
        // Has no visible effect; only the destroy that follows must still succeed.
        QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 251, 10);
        QCOMPARE(QCAP_DESTROY(handle), QRESULT(QCAP_RS_SUCCESSFUL));
    }

    // Each transfer is chosen by setting 978 to the slot and then 968 to 0, after which buffer 965
    // is written or read.
    void edidSlotsAreAddressedBySlotThenTransfer()
    {
        void *handle = openDevice(0);
        QVERIFY(handle);
        const QByteArray original = readBuffer(handle, 965, EdidSize); // nothing selected yet
        for (int slot = 1; slot <= 4; ++slot) {
            // Slots 1 to 4 are written in rising order and read back in falling order, so a read
            // that returned the last write would fail.
            QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 978, uint32_t(slot));
            QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 968, 0);
            QCOMPARE(writeBuffer(handle, 965, edidBlockFor(slot)), QRESULT(QCAP_RS_SUCCESSFUL));
        }
        for (int slot = 4; slot >= 1; --slot) {
            QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 978, uint32_t(slot));
            QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 968, 0);
            QCOMPARE(readBuffer(handle, 965, EdidSize), edidBlockFor(slot));
            QCOMPARE(qcapsim::edidSlot(0, slot), edidBlockFor(slot));
        }
        // Checked last, after the reads, so a failure here does not hide the slot checks.
        QCOMPARE(original, QByteArray(EdidSize, '\0'));

        // A block of the wrong size, or a slot that does not exist, changes nothing.
        QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 978, 2);
        // 255 and 257 bytes, one either side of the only size that is accepted.
        QVERIFY(writeBuffer(handle, 965, QByteArray(255, 'x')) != QCAP_RS_SUCCESSFUL);
        QVERIFY(writeBuffer(handle, 965, QByteArray(257, 'x')) != QCAP_RS_SUCCESSFUL);
        // Slot 5 is past the four slots; a full-size block sent there is refused as well.
        QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 978, 5);
        QVERIFY(writeBuffer(handle, 965, QByteArray(EdidSize, 'x')) != QCAP_RS_SUCCESSFUL);
        for (int slot = 1; slot <= 4; ++slot)
            QCOMPARE(qcapsim::edidSlot(0, slot), edidBlockFor(slot));
        QCAP_DESTROY(handle);
    }

    // Slot 1 of device 0 is read from the world directly, with no handle opened.
    void defaultEdidIsAValidBlock()
    {
        const QByteArray edid = qcapsim::edidSlot(0, 1);
        QCOMPARE(edid.size(), int(EdidSize));
        QVERIFY(edid.startsWith(QByteArray::fromHex("00ffffffffffff00")));
        // Each 128-byte block must add up to 0 modulo 256; uint8_t arithmetic wraps, so `sum` is
        // that total.
        for (int block = 0; block < 2; ++block) {
            uint8_t sum = 0;
            for (int i = 0; i < 128; ++i)
                sum += uint8_t(edid[block * 128 + i]);
            QCOMPARE(sum, uint8_t(0));
        }
    }

    // The update runs in the background: progress is polled until it reaches 100 and must never go
    // down.
    void firmwareUpdateProgressRisesToHundred()
    {
        void *handle = openDevice(0);
        QVERIFY(handle);
        QTemporaryDir folder;
        const QByteArray image = QFile::encodeName(folder.filePath(QStringLiteral("image.img")));
        QVERIFY(testsupport::writeFile(QFile::decodeName(image), "image"));
        // The image path goes to buffer 800 before property 801 is set to 1 to start the update.
        writeBuffer(handle, 800, image);
        QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 801, 1);
        QCOMPARE(qcapsim::buffer(0, 800), image);
        // Holds the first reading taken straight after the start; the lambda appends one more
        // reading each time QTRY polls it.
        QList<uint32_t> readings{readProperty(handle, 801)};
        const auto readUntilDone = [&] {
            readings << readProperty(handle, 801);
            return readings.last() == 100;
        };
        // Times out unless 100 is reached within five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(readUntilDone(), 5000);
        // A first reading below 100 shows that the start did not block until the update had
        // finished.
        QVERIFY2(readings.first() < 100, "the update runs in the background");
        for (int i = 1; i < readings.size(); ++i)
            QVERIFY(readings[i] >= readings[i - 1]);
        QCAP_DESTROY(handle);
    }

    // Names written to buffers 1201 and 1202 are only pending; the camera list changes when
    // property 1200 is set to 1, and setting it to 0 leaves the list as it was.
    void usbNamesTakeEffectOnCommit()
    {
        void *handle = openDevice(0);
        QVERIFY(handle);
        writeBuffer(handle, 1201, QByteArray("Studio Video 2"));
        writeBuffer(handle, 1202, QByteArray("Studio Audio 2"));
        QCOMPARE(availableCameras().first().description, QStringLiteral("Vexon HD+"));
        QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 1200, 0);
        QCOMPARE(availableCameras().first().description, QStringLiteral("Vexon HD+"));
        QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 1200, 1);
        QCOMPARE(availableCameras().first().description, QStringLiteral("Studio Video 2"));
        QCOMPARE(qcapsim::buffer(0, 1202), QByteArray("Studio Audio 2"));
        QCAP_DESTROY(handle);
    }

    // The library's own audio input setting is kept apart from the device property 255, which
    // stays 0 after the set.
    void audioInputOfTheLibraryIsItsOwnValue()
    {
        void *handle = openDevice(0);
        QVERIFY(handle);
        QCAP_SET_AUDIO_INPUT(handle, 2);
        uint32_t input = 0;
        QCAP_GET_AUDIO_INPUT(handle, &input);
        QCOMPARE(input, 2u);
        QCOMPARE(readProperty(handle, 255), 0u);
        QCAP_DESTROY(handle);
    }

    // Checks the thread and the content of every callback kind, in a world holding one default
    // device.
    void callbacksArriveOnAWorldThread()
    {
        // A device that does not stream: every buffer below is one the test sends.
        qcapsim::clear();
        // A default setup locks on opening, which gives the first format-changed callback awaited
        // below.
        qcapsim::attach(qcapsim::DeviceSetup());
        void *handle = openDevice(0);
        QVERIFY(handle);
        CallbackLog log;
        registerAll(handle, &log);
        // Polled, because the lock happens on the world thread at some point after opening.
        QTRY_COMPARE(log.formatChangedCount(), 1); // locks shortly after opening
        QCOMPARE(log.width, 1920u);
        QCOMPARE(log.height, 1080u);
        QCOMPARE(log.frameRate, 60.0);

        // Each of these returns only once the callback has run.
        qcapsim::InputFormat format;
        format.width = 1280;
        format.height = 720;
        format.frameRate = 50;
        qcapsim::fireFormatChanged(0, format);
        // Read without the mutex: the fire call has returned, so the callback has finished
        // writing.
        QCOMPARE(log.formatChanged, 2);
        QCOMPARE(log.width, 1280u);
        qcapsim::fireNoSignal(0);
        QCOMPARE(log.noSignal, 1);
        qcapsim::fireSignalRemoved(0);
        QCOMPARE(log.signalRemoved, 1);
        qcapsim::deliverVideoBuffer(0, QByteArray("frame"));
        QCOMPARE(log.video, 1);
        QCOMPARE(log.lastBuffer, QByteArray("frame"));
        // Example: {1, -1} is sent as the bytes 01 00 ff ff, and the same four bytes must arrive.
        qcapsim::deliverAudioBuffer(0, samplesOf({1, -1}));
        QCOMPARE(log.audio, 1);
        QCOMPARE(log.lastBuffer, samplesOf({1, -1}));

        const CurrentFormat current = currentFormatOf(handle);
        QCOMPARE(current.width, 1280u);
        QCOMPARE(current.frameRate, 50.0);

        // Six callbacks in all: the lock on opening plus the five fired above.
        QCOMPARE(log.threads.size(), 6);
        for (Qt::HANDLE thread : log.threads)
            QVERIFY(thread != QThread::currentThreadId());
        // Events of the other device do not reach this handle.
        qcapsim::fireNoSignal(1);
        // Still six after the event on device 1, so that event reached nothing registered on this
        // handle.
        QCOMPARE(log.total(), 6);
        QCAP_DESTROY(handle);
    }

    // The first handle's lock task is queued before the second's. Once the second handle has heard
    // of its lock, the first one's has already run with no callback registered, and registering
    // afterwards must still deliver the format.
    void lockWaitsForALateRegistration()
    {
        void *handle = openDevice(0);
        QVERIFY(handle);
        // Let the lock come and find nobody registered, by opening and locking a
        // second handle first: tasks of the world thread run in due order.
        void *later = openDevice(0);
        CallbackLog laterLog;
        QCAP_REGISTER_FORMAT_CHANGED_CALLBACK(later, onFormatChanged, &laterLog);
        // Waiting here orders the rest of the test after the first handle's lock task.
        QTRY_COMPARE(laterLog.formatChangedCount(), 1);
        CallbackLog log;
        QCAP_REGISTER_FORMAT_CHANGED_CALLBACK(handle, onFormatChanged, &log);
        // The lock arrives although registration came after the lock itself.
        QTRY_COMPARE(log.formatChangedCount(), 1);
        QCAP_DESTROY(later);
        QCAP_DESTROY(handle);
    }

    // The witness is opened after the destroyed handle, so its lock task runs later. Once the
    // witness hears of it, the destroyed handle's lock would already have been delivered.
    void noCallbackAfterDestroy()
    {
        // A handle destroyed before its lock is due never hears of it.
        void *destroyed = openDevice(0);
        CallbackLog destroyedLog;
        registerAll(destroyed, &destroyedLog);
        QCOMPARE(QCAP_DESTROY(destroyed), QRESULT(QCAP_RS_SUCCESSFUL));
        void *witness = openDevice(0);
        CallbackLog witnessLog;
        registerAll(witness, &witnessLog);
        // From this point, any lock meant for the destroyed handle is over.
        QTRY_COMPARE(witnessLog.formatChangedCount(), 1);
        qcapsim::fireNoSignal(0);
        // `fireNoSignal` returns only after its callbacks have run, so nothing more can reach
        // `destroyedLog`.
        QCOMPARE(destroyedLog.total(), 0);
        QCAP_DESTROY(witness);
    }

    // A destroy called while a callback of the handle is running must not return until that
    // callback has ended.
    void destroyWaitsForARunningCallback()
    {
        qcapsim::DeviceSetup setup;
        // No lock on opening, so the only callback that runs is the no-signal one fired below.
        setup.lockOnOpen = false;
        qcapsim::clear();
        const int device = qcapsim::attach(setup);
        void *handle = openDevice(0);
        QVERIFY(handle);

        // Holds the callback inside itself until the test releases it; `finished` is atomic
        // because the destroying thread reads it without the mutex.
        struct Gate
        {
            std::mutex mutex;
            std::condition_variable changed;
            bool entered = false;
            bool released = false;
            std::atomic<bool> finished{false};
        } gate;
        QCAP_REGISTER_NO_SIGNAL_DETECTED_CALLBACK(
            handle,
            [](void *, uint32_t, uint32_t, void *user) -> QRETURN {
                auto *gate = static_cast<Gate *>(user);
                std::unique_lock<std::mutex> lock(gate->mutex);
                gate->entered = true;
                gate->changed.notify_all();
                // Blocks the world thread here; the test decides when the callback may end.
                gate->changed.wait(lock, [gate] { return gate->released; });
                gate->finished = true;
                return 0;
            },
            &gate);

        // Records what the destroying thread saw the moment its destroy returned.
        std::atomic<bool> finishedWhenDestroyReturned{false};
        std::thread firing;
        std::thread destroying;
        // Whatever happens below, the callback is let go and both threads end.
        const auto finish = [&] {
            {
                std::lock_guard<std::mutex> lock(gate.mutex);
                gate.released = true;
            }
            gate.changed.notify_all();
            if (destroying.joinable())
                destroying.join();
            if (firing.joinable())
                firing.join();
        };
        // Runs `finish` on every exit, including an early return from a failed QTRY. Without it a
        // thread could be left blocked or unjoined. A second run only sets `released` again and
        // finds nothing to join.
        const auto finishAnyway = qScopeGuard(finish);
        // Fired on a thread of its own, because the fire call does not return until the blocked
        // callback ends.
        firing = std::thread([device] { qcapsim::fireNoSignal(device); });
        {
            std::unique_lock<std::mutex> lock(gate.mutex);
            // The destroy must start only after the callback is inside the gate.
            gate.changed.wait(lock, [&] { return gate.entered; });
        }
        // Runs on its own thread because it is expected to block; the reference captures stay
        // valid because `finish` joins this thread before the test function returns.
        destroying = std::thread([&] {
            QCAP_DESTROY(handle);
            finishedWhenDestroyReturned = gate.finished.load();
        });
        // Once the destroy is on record it is waiting; then let the callback end.
        QTRY_VERIFY(qcapsim::journal().last().function == QStringLiteral("QCAP_DESTROY"));
        // Releases the callback and joins both threads; the destroy can only return after this.
        finish();
        // True only if the callback had finished before the destroy returned.
        QVERIFY(finishedWhenDestroyReturned);
    }

    // Every library call is journaled in order, with its device, numeric arguments and bytes, and
    // the file copy holds the same lines.
    void journalRecordsCallsInOrderAndMirrorsThemToAFile()
    {
        QTemporaryDir dir;
        // Sets the journal file before any call, so the file gets every line from the first call
        // onward.
        const QString path = journalToFileIn(dir);
        QCAP_SET_SYSTEM_DEBUG_LEVEL(1);
        // The eighth argument shows that 64-bit values are kept whole: 0x100000000 appears as
        // 4294967296. The -15 checks that sign is kept.
        QCAP_SET_SYSTEM_CONFIGURATION(1, 2, 3, 4, 5, 6, 7, 0x100000000LL, 9, 10, 11, 12, 13, 14,
                                      -15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25);
        QCAP_SET_DEFAULT_CUSTOM_DEVICE("Video", "Audio");
        void *handle = openDevice(1);
        QVERIFY(handle);
        QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 251, 77);
        writeBuffer(handle, 1201, QByteArray("AB"));
        readProperty(handle, 6);
        QCAP_DESTROY(handle);

        const QStringList expected = {
            "QCAP_SET_SYSTEM_DEBUG_LEVEL device=-1 values=1",
            "QCAP_SET_SYSTEM_CONFIGURATION device=-1 values=1,2,3,4,5,6,7,4294967296,9,10,11,"
            "12,13,14,-15,16,17,18,19,20,21,22,23,24,25",
            "QCAP_SET_DEFAULT_CUSTOM_DEVICE device=-1 values= bytes=566964656f00417564696f00",
            "QCAP_CREATE device=1 values=1,0,0 bytes=52583531323020555342",
            "QCAP_SET_DEVICE_CUSTOM_PROPERTY device=1 values=251,77",
            "QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX device=1 values=1201,2 bytes=4142",
            "QCAP_GET_DEVICE_CUSTOM_PROPERTY device=1 values=6",
            "QCAP_DESTROY device=1 values=",
        };
        // Each entry is turned into text by the same formatter, so a mismatch with the file shows
        // a difference in content and not in formatting.
        QStringList fromMemory;
        for (const qcapsim::JournalEntry &entry : qcapsim::journal())
            fromMemory << qcapsim::journalLine(entry);
        QCOMPARE(fromMemory, expected);

        // Empty parts are skipped, so the trailing newline does not add an empty line.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList fromFile =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(fromFile, expected);
    }

    // Memory holds only the newest calls, however many were made; the file gets
    // every one.
    void journalInMemoryKeepsTheNewestCalls_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("calls");
        QTest::newRow("many more calls than kept") << 100 << 20000;
        QTest::newRow("fewer calls than kept") << 100 << 30;
        QTest::newRow("none kept") << 0 << 50;
    }

    // After clearing the journal with `journalToFileIn`, `calls` debug-level calls are made with
    // values 0, 1, 2 and so on, and the in-memory journal must hold only the newest `kept` of
    // them.
    void journalInMemoryKeepsTheNewestCalls()
    {
        QFETCH(int, kept);
        QFETCH(int, calls);
        QTemporaryDir dir;
        const QString path = journalToFileIn(dir);
        // Set after the reset, so the bound applies to this world from its first call.
        qcapsim::keepJournalInMemory(kept);
        for (int call = 0; call < calls; ++call)
            QCAP_SET_SYSTEM_DEBUG_LEVEL(uint32_t(call));

        const QList<qcapsim::JournalEntry> journal = qcapsim::journal();
        // Example: kept 100 and calls 30 gives 30 entries; kept 0 gives none.
        QCOMPARE(journal.size(), qMin(kept, calls));
        for (int at = 0; at < journal.size(); ++at)
            QCOMPARE(journal[at].values, QList<qlonglong>{calls - journal.size() + at});
        // One line per call in the file, however small the in-memory bound.
        QCOMPARE(testsupport::readFile(path).count('\n'), calls);

        // A smaller bound drops the oldest of what is kept at once.
        qcapsim::keepJournalInMemory(1);
        // A bound of 1 keeps only the newest entry, and keeps nothing if the journal was already
        // empty.
        QCOMPARE(qcapsim::journal().size(), qMin(1, journal.size()));
        if (!journal.isEmpty())
            QCOMPARE(qcapsim::journal().constFirst().values, journal.constLast().values);
    }

    // A level measurement's buffer is journaled as its length unless its bytes
    // are asked for, in memory and in the file alike.
    void audioLevelCallIsJournaledByLength_data()
    {
        QTest::addColumn<bool>("withBytes");
        QTest::newRow("length only, by default") << false;
        QTest::newRow("bytes when asked") << true;
    }

    // Checks both the in-memory entry and the file line, with and without the sample bytes.
    void audioLevelCallIsJournaledByLength()
    {
        QFETCH(bool, withBytes);
        QTemporaryDir dir;
        const QString path = journalToFileIn(dir);
        qcapsim::journalAudioLevelBuffers(withBytes);
        const QByteArray samples = samplesOf({16384, -16384, 8192, -8192});
        double level = 0;
        QCAP_GET_AUDIO_BUFFER_VOLUME_DB(reinterpret_cast<const uint8_t *>(samples.constData()),
                                        uint32_t(samples.size()), 2, 16, 48000, 1, &level);

        const QList<qcapsim::JournalEntry> journal = qcapsim::journal();
        QCOMPARE(journal.size(), 1);
        // The first value is the buffer length in bytes, 8, because four 16-bit samples are
        // passed.
        QCOMPARE(journal[0].values, (QList<qlonglong>{samples.size(), 2, 16, 48000, 1}));
        QCOMPARE(journal[0].bytes, withBytes ? samples : QByteArray());
        // The line is the same in both rows; only the " bytes=" part is added when bytes are asked
        // for.
        const QByteArray line = "QCAP_GET_AUDIO_BUFFER_VOLUME_DB device=-1 values=8,2,16,48000,1";
        QCOMPARE(testsupport::readFile(path),
                 withBytes ? line + " bytes=" + samples.toHex() + '\n' : line + '\n');
    }

    // The level of the chosen channel is 20·log10(peak/32768), with -100 when the level cannot be
    // measured.
    void audioLevel_data()
    {
        QTest::addColumn<QByteArray>("samples");
        QTest::addColumn<uint>("channels");
        QTest::addColumn<uint>("channel");
        QTest::addColumn<double>("decibels");
        // -32768 is the full 16-bit range, so the peak ratio is 1 and the level 0 dB.
        QTest::newRow("full scale") << samplesOf({-32768, -32768}) << 1u << 0u << 0.0;
        QTest::newRow("half scale") << samplesOf({16384, -16384}) << 1u << 0u << -6.0206;
        // Silence would give log10(0); -100 is returned in its place.
        QTest::newRow("silence") << samplesOf({0, 0, 0, 0}) << 2u << 1u << -100.0;
        QTest::newRow("left of stereo") << samplesOf({16384, 0, -16384, 0}) << 2u << 0u << -6.0206;
        QTest::newRow("right of stereo") << samplesOf({16384, 0, -16384, 0}) << 2u << 1u << -100.0;
        // An empty buffer, an out-of-range channel and an incomplete frame all give the same -100
        // floor.
        QTest::newRow("empty buffer") << QByteArray() << 2u << 0u << -100.0;
        QTest::newRow("channel out of range") << samplesOf({16384, 0}) << 2u << 2u << -100.0;
        // Two bytes with two channels is half a frame, which holds no complete sample for channel
        // 0.
        QTest::newRow("half a frame") << samplesOf({16384}) << 2u << 0u << -100.0;
    }

    // Runs the level measurement directly from the library, with no handle opened.
    void audioLevel()
    {
        QFETCH(QByteArray, samples);
        QFETCH(uint, channels);
        QFETCH(uint, channel);
        QFETCH(double, decibels);
        // Starts at 1, a value no row expects, so a call that left `level` unset would fail.
        double level = 1;
        QCAP_GET_AUDIO_BUFFER_VOLUME_DB(reinterpret_cast<const uint8_t *>(samples.constData()),
                                        uint32_t(samples.size()), channels, 16, 48000, channel,
                                        &level);
        // Allowed error 0.001, enough for the -6.0206 rows, which are rounded.
        QVERIFY2(qAbs(level - decibels) < 0.001, qPrintable(QString::number(level)));
    }

    // A device in boot loader is neither listed nor openable until it is recovered; a second
    // recovery finds nothing left to recover.
    void recoveryBringsTheBootLoaderDeviceBack()
    {
        qcapsim::clear();
        qcapsim::DeviceSetup setup;
        setup.bootLoader = true;
        qcapsim::attach(setup);
        // Only the boot-loader device is attached, so an empty list shows that such devices are
        // left out.
        QVERIFY(availableCameras().isEmpty());
        QVERIFY(!openDevice(0));

        QTemporaryDir folder;
        const QByteArray image = QFile::encodeName(folder.filePath(QStringLiteral("fw.img")));
        QVERIFY(testsupport::writeFile(QFile::decodeName(image), "image"));
        // Given a vendor and product number and the image path; returns true when a device was
        // brought back.
        QVERIFY(qcapsim::recoverBootLoaderDevice(0x04B4, 0x00F3, image));
        QCOMPARE(availableCameras().size(), 1);
        void *handle = openDevice(0);
        QVERIFY(handle);
        QCAP_DESTROY(handle);
        // Fails because the only boot-loader device has already been recovered.
        QVERIFY(!qcapsim::recoverBootLoaderDevice(0x04B4, 0x00F3, image));

        const QList<qcapsim::JournalEntry> journal = qcapsim::journal();
        // Searches the whole journal, because other calls are recorded around the recovery.
        const auto call = std::find_if(journal.begin(), journal.end(), [](const auto &entry) {
            return entry.function == QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE");
        });
        QVERIFY(call != journal.end());
        QCOMPARE(call->values, (QList<qlonglong>{0x04B4, 0x00F3}));
        QCOMPARE(call->bytes, image);
    }
};

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestSimWorld)
#include "tst_simworld.moc"
