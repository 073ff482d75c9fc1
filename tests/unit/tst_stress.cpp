// What runs concurrently by design, hammered for thousands of rounds: audio
// pushed from the library's thread while the ring is replaced and read; status
// callbacks while a search deletes the devices; progress polls while their
// device is deleted. Run under AddressSanitizer in CI, where a use after free
// or a torn record fails at once.
#include "AudioRing.h"
#include "QcapDevice.h"
#include "TestSupport.h"

#include <QMutex>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace testsupport;

namespace {

// Audio records: every 4-byte word holds its record's sequence number and its
// own index, so a record read back shows whether it is whole, shortened by the
// backlog rule (four words gone, always 4-byte aligned here) or mixed up.
constexpr int indexBits = 12;

int recordLength(quint32 sequence)
{
    return 64 + 16 * int(sequence % 32); // a multiple of 16: q stays word-aligned
}

QByteArray audioRecord(quint32 sequence)
{
    const int words = recordLength(sequence) / 4;
    QByteArray bytes(words * 4, '\0');
    for (int index = 0; index < words; ++index)
        qToLittleEndian<quint32>(sequence << indexBits | quint32(index), bytes.data() + 4 * index);
    return bytes;
}

// Checks what one read returned: silence, or whole records of rising sequence
// numbers, each complete or missing exactly the four runs the backlog rule
// removes. Counts the records; false at the first one that is neither.
class RecordChecker
{
public:
    bool check(const char *data, qint64 length)
    {
        if (std::all_of(data, data + length, [](char byte) { return byte == 0; }))
            return true;
        if (length % 4 != 0)
            return false;
        QList<int> indices;
        quint32 sequence = 0;
        for (qint64 offset = 0; offset < length; offset += 4) {
            const quint32 word = qFromLittleEndian<quint32>(data + offset);
            const quint32 wordSequence = word >> indexBits;
            if (wordSequence != sequence) {
                if (!indices.isEmpty() && !recordIsWhole(sequence, indices))
                    return false;
                if (wordSequence <= m_lastSequence)
                    return false; // out of order, or a record seen twice
                m_lastSequence = sequence = wordSequence;
                indices.clear();
                ++m_records;
            }
            indices.append(int(word & ((1u << indexBits) - 1)));
        }
        return recordIsWhole(sequence, indices);
    }

    int records() const { return m_records; }
    quint32 lastSequence() const { return m_lastSequence; }

private:
    static bool recordIsWhole(quint32 sequence, const QList<int> &indices)
    {
        const int words = recordLength(sequence) / 4;
        QList<int> whole;
        QList<int> shortened;
        // The runs start at bytes 0, q + 4, 2q + 8 and 3q + 12 (q = length / 4).
        const QList<int> removed{0, words / 4 + 1, words / 2 + 2, 3 * words / 4 + 3};
        for (int index = 0; index < words; ++index) {
            whole.append(index);
            if (!removed.contains(index))
                shortened.append(index);
        }
        return indices == whole || indices == shortened;
    }

    quint32 m_lastSequence = 0;
    int m_records = 0;
};

constexpr qint64 ringBufferSize = 4096; // two channels of 16-bit audio

const QString model = QStringLiteral("RX5120 USB");

// Interleaved 16-bit stereo at a constant level, so every buffer measures the same.
QByteArray constantStereo(int frames)
{
    QByteArray bytes(frames * 4, '\0');
    for (int frame = 0; frame < frames; ++frame) {
        qToLittleEndian<qint16>(8000, bytes.data() + frame * 4);
        qToLittleEndian<qint16>(-2000, bytes.data() + frame * 4 + 2);
    }
    return bytes;
}

// Two formats that differ in the picture only: each lock restarts the renderer
// while the measured audio stays the same.
const qcapsim::InputFormat lockFormats[] = {
    worldFormat(fourCC("YUY2"), 1920, 1080, false, 60.0),
    worldFormat(fourCC("NV12"), 1280, 720, true, 50.0),
};

// Runs `work` on a thread of its own, as the capture library would, until the
// object goes away.
class LibraryThread
{
public:
    explicit LibraryThread(std::function<void(const std::atomic<bool> &stop)> work)
        : m_thread([this, work] { work(m_stop); })
    {
    }
    ~LibraryThread() { join(); }
    void join()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

class TestStress : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void ringKeepsRecordsWholeWhileReplaced();
    void audioArrivesWhileTheRendererRestarts();
    void statusEventsWhileASearchDeletesTheDevices();
    void progressPollsWhileTheDeviceIsDeleted();
};

void TestStress::init()
{
    qcapsim::clear();
}

void TestStress::ringKeepsRecordsWholeWhileReplaced()
{
    constexpr quint32 pushes = 10000;
    // More than the ring holds, so full rings drop their oldest entry too.
    constexpr quint32 burst = 24;
    constexpr quint32 pushesPerReset = 37;
    AudioRing ring;
    ring.reset(ringBufferSize);

    // The output's thread reads while the library's thread pushes and the
    // device's thread (here the test's) replaces the ring, as a renderer start does.
    RecordChecker checker;
    std::atomic<bool> intact{true};
    LibraryThread output([&](const std::atomic<bool> &stop) {
        QByteArray chunk(int(ringBufferSize), '\0');
        while (!stop) {
            const qint64 length = ring.read(chunk.data(), chunk.size());
            if (!checker.check(chunk.constData(), length))
                intact = false;
        }
    });
    std::atomic<quint32> pushed{0};
    std::atomic<quint32> pushedAtReset{0};
    LibraryThread library([&](const std::atomic<bool> &) {
        for (quint32 sequence = 1; sequence <= pushes; ++sequence) {
            QByteArray record = audioRecord(sequence);
            ring.push(record.data(), record.size());
            pushed = sequence;
            // After each burst the output catches up, and resets keep pace, so
            // that all three threads take turns whatever the scheduler does.
            if (sequence % burst == 0) {
                while (ring.waiting() >= 4 || sequence - pushedAtReset >= 2 * pushesPerReset)
                    QThread::yieldCurrentThread();
            }
        }
    });
    int resets = 0;
    while (pushed < pushes) {
        if (pushed - pushedAtReset >= pushesPerReset) {
            pushedAtReset = pushed.load();
            ring.reset(ringBufferSize);
            ++resets;
        } else {
            QThread::yieldCurrentThread();
        }
    }
    library.join();
    output.join();
    QVERIFY(intact);
    QVERIFY(checker.records() > 0);
    QVERIFY(resets >= int(pushes / (2 * pushesPerReset)));

    // Still sound afterwards: what is pushed now comes back whole, in order.
    ring.reset(ringBufferSize);
    RecordChecker after;
    for (quint32 sequence = 1; sequence <= 8; ++sequence) {
        QByteArray record = audioRecord(sequence);
        ring.push(record.data(), record.size());
    }
    QByteArray all(1 << 16, '\0');
    qint64 length = 0;
    while (ring.waiting() > 0)
        length += ring.read(all.data() + length, all.size() - length);
    QVERIFY(after.check(all.constData(), length));
    QCOMPARE(after.records(), 8);
    QCOMPARE(after.lastSequence(), 8u);
}

void TestStress::audioArrivesWhileTheRendererRestarts()
{
    constexpr int buffers = 3000;
    const int world = qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), model));
    QcapDevice device(0, model, 0, AudioPlayback::OnSignalLock);
    QVERIFY(device.isOpen());
    qcapsim::fireFormatChanged(world, lockFormats[0]);
    QTRY_VERIFY(device.audioRender().isStarted());

    // Counted on the library's thread, where the level is emitted.
    std::atomic<int> levels{0};
    QMutex levelsLock;
    QList<QPair<int, int>> measured;
    connect(
        &device, &QcapDevice::audioVolumeDB, &device,
        [&](int left, int right) {
            ++levels;
            QMutexLocker locker(&levelsLock);
            if (measured.isEmpty() || measured.last() != qMakePair(left, right))
                measured.append(qMakePair(left, right));
        },
        Qt::DirectConnection);

    // Every tenth buffer comes with a lock, which restarts the renderer on the
    // device's thread while the library's thread goes on pushing audio.
    std::atomic<int> locks{0};
    connect(
        &device, &QcapDevice::signalStatus, &device, [&] { ++locks; }, Qt::DirectConnection);
    const QByteArray samples = constantStereo(1024);
    for (int i = 0; i < buffers; ++i) {
        if (i % 10 == 0)
            qcapsim::fireFormatChanged(world, lockFormats[i / 10 % 2]);
        qcapsim::deliverAudioBuffer(world, samples);
    }
    QCOMPARE(locks.load(), buffers / 10);

    // Every buffer was measured once, and all alike: none saw a torn format.
    QCOMPARE(levels.load(), buffers);
    QCOMPARE(measured.size(), 1);
    QVERIFY(measured.first().first > measured.first().second);
    QTRY_VERIFY(device.audioRender().isStarted());
    QCOMPARE(device.audioRender().outputFormat().channelCount(), 2);
    QCOMPARE(device.audioRender().outputFormat().sampleRate(), 48000);
}

void TestStress::statusEventsWhileASearchDeletesTheDevices()
{
    constexpr int searches = 100;
    constexpr int minimumEvents = 2000;
    const int worldDevices[] = {
        qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"))),
        qcapsim::attach(deviceSetup(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"))),
    };
    EngineFixture fixture;
    QCOMPARE(fixture.openReportedDevices(), 2);

    // Format, no-signal and removal callbacks, with preview buffers between
    // them, from the library's thread while the devices are deleted and reopened.
    std::atomic<int> events{0};
    LibraryThread library([&](const std::atomic<bool> &stop) {
        const QByteArray samples = constantStereo(256);
        const QByteArray frame(1280 * 720 * 2, '\x40');
        for (int round = 0; !stop; ++round) {
            const int world = worldDevices[round % 2];
            switch (round % 5) {
            case 0:
            case 1:
                qcapsim::fireFormatChanged(world, lockFormats[round / 2 % 2]);
                break;
            case 2:
                qcapsim::fireNoSignal(world);
                break;
            case 3:
                qcapsim::fireSignalRemoved(world);
                break;
            default:
                qcapsim::deliverAudioBuffer(world, samples);
                qcapsim::deliverVideoBuffer(world, frame);
            }
            ++events;
        }
    });
    QList<RecordedAction> statuses;
    int opened = 0;
    int rounds = 0;
    for (; rounds < searches || events < minimumEvents; ++rounds) {
        opened += fixture.openReportedDevices();
        QCoreApplication::processEvents();
        statuses += fixture.recorder().actionsOfType(QStringLiteral("deviceSignalStatus"));
        QCOMPARE(fixture.recorder().actionsOfType(QStringLiteral("createDeviceResult")).size(), 2);
    }
    library.join();
    fixture.settle();
    statuses += fixture.recorder().actionsOfType(QStringLiteral("deviceSignalStatus"));

    // Every status is one of the texts the events can produce, for a real row.
    const QStringList texts{QStringLiteral("no signal"), QStringLiteral("1920x1080p @60.00"),
                            QStringLiteral("1280x720i @50.00")};
    for (const RecordedAction &status : qAsConst(statuses)) {
        QVERIFY2(texts.contains(status.message.value(QStringLiteral("status")).toString()),
                 qPrintable(status.message.value(QStringLiteral("status")).toString()));
        QVERIFY(status.message.value(QStringLiteral("id")).toUInt() < 2);
    }
    // Each search closed every device it found open: only the last two remain.
    QCOMPARE(opened, 2 * rounds);
    QCOMPARE(qcapsim::openHandleCount(), 2);
    QCOMPARE(journalOf(QStringLiteral("QCAP_CREATE")).size(),
             journalOf(QStringLiteral("QCAP_DESTROY")).size() + 2);

    // And the devices that remain still report their own format.
    fixture.recorder().clear();
    qcapsim::fireFormatChanged(worldDevices[1], lockFormats[1]);
    QVERIFY(fixture.recorder().waitForActions(QStringLiteral("deviceSignalStatus"), 1));
    const RecordedAction last =
        fixture.recorder().actionsOfType(QStringLiteral("deviceSignalStatus")).last();
    QCOMPARE(last.message.value(QStringLiteral("id")).toUInt(), 1u);
    QCOMPARE(last.message.value(QStringLiteral("status")).toString(), texts.at(2));
}

void TestStress::progressPollsWhileTheDeviceIsDeleted()
{
    constexpr int rounds = 400;
    constexpr int pollsPerRound = 25;
    qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), model));

    QTemporaryDir folder;
    const QString bitstream = folder.filePath(QStringLiteral("fw_Tarvell_.bit"));
    QVERIFY(writeFile(bitstream, QByteArray::fromHex("ffffffffaa995566300080010000000720")));
    std::atomic<int> reports{0};
    std::atomic<bool> inRange{true};
    for (int round = 0; round < rounds; ++round) {
        QcapDevice device(0, model, 0);
        QVERIFY(device.isOpen());
        connect(
            &device, &QcapDevice::updateProgress, &device,
            [&](const QVariant &, const QVariant &progress) {
                ++reports;
                if (progress.toInt() < 0 || progress.toInt() > 100)
                    inRange = false;
            },
            Qt::DirectConnection);
        device.startFirmwareUpdate(bitstream);
        // Stand-ins for the progress timer's timeouts, queued to the device's
        // thread as the timer's are; the device is deleted while they run.
        for (int poll = 0; poll < pollsPerRound; ++poll)
            QVERIFY(
                QMetaObject::invokeMethod(&device, "updateProgressTimeout", Qt::QueuedConnection));
        // At least one poll surely runs; the others race with the deletion.
        if (round == 0)
            QTRY_VERIFY(reports > 0);
    }

    // A poll reads the progress once and reports it once, and never after its
    // device's handle was destroyed.
    int reads = 0;
    for (const qcapsim::JournalEntry &entry :
         journalOf(QStringLiteral("QCAP_GET_DEVICE_CUSTOM_PROPERTY"))) {
        if (entry.values.value(0) != 801)
            continue;
        QVERIFY2(entry.device >= 0, "a progress poll used a destroyed handle");
        ++reads;
    }
    QVERIFY(inRange);
    QCOMPARE(reports.load(), reads);
    QCOMPARE(qcapsim::openHandleCount(), 0);
    QCOMPARE(journalOf(QStringLiteral("QCAP_DESTROY")).size(), rounds);
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
