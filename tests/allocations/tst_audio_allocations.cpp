// The audio preview's hot path allocates nothing: after a start has made the
// ring, pushing delivered buffers and reading them for the output reuse the
// memory the start allocated, through every backlog rule (queued whole,
// shortened, oldest dropped) and through the output's own read call.
#include "AllocationCounter.h"
#include "AudioRing.h"
#include "QcapAudioDevice.h"
#include "QcapAudioRender.h"

#include <QtTest>

namespace {

constexpr qint64 ringBufferSize = 4096; // two channels of 16-bit audio

} // namespace

class TestAudioAllocations : public QObject
{
    Q_OBJECT

private slots:
    void counterSeesAllocations();
    void pushAndReadAllocateNothing_data();
    void pushAndReadAllocateNothing();
    void outputReadAllocatesNothing();
};

// Guards the measurement itself: a counter that cannot see allocations would
// pass everything below.
void TestAudioAllocations::counterSeesAllocations()
{
    AllocationCounter counter;
    QList<qint64> list;
    list.append(1);
    QByteArray bytes(100, 'x');
    auto owned = std::make_unique<int>(3);
    QCOMPARE(counter.count(), 3L);
}

void TestAudioAllocations::pushAndReadAllocateNothing_data()
{
    QTest::addColumn<int>("pushesPerRead");
    QTest::addColumn<int>("readSize");

    // One buffer in, one out: the queues never hold more than one.
    QTest::newRow("one by one") << 1 << 4097;
    // More arrive than leave: the backlog grows past 8 and 16, buffers are
    // shortened and the oldest dropped.
    QTest::newRow("backlog") << 3 << 4097;
    // Nothing waits at most reads: silence.
    QTest::newRow("starved output") << 1 << 3 * 4096;
}

void TestAudioAllocations::pushAndReadAllocateNothing()
{
    QFETCH(int, pushesPerRead);
    QFETCH(int, readSize);
    AudioRing ring;
    ring.reset(ringBufferSize);
    QByteArray delivered(4096, 'a');
    QByteArray out(readSize, '\0');
    int maxWaiting = 0;
    qint64 readTotal = 0;
    long allocations = 0;
    {
        AllocationCounter counter;
        for (int round = 0; round < 200; ++round) {
            for (int push = 0; push < pushesPerRead; ++push)
                ring.push(delivered.data(), delivered.size());
            maxWaiting = std::max(maxWaiting, ring.waiting());
            readTotal += ring.read(out.data(), out.size());
        }
        allocations = counter.count();
    }
    QCOMPARE(allocations, 0L);
    // The rounds went where they were meant to: audio was read, and the backlog
    // reached its bound only where more arrived than left.
    QVERIFY(readTotal > 0);
    QCOMPARE(maxWaiting >= AudioRing::ringSize, pushesPerRead > 1);
}

// The output pulls through QIODevice::read, whose own buffering must not
// allocate either.
void TestAudioAllocations::outputReadAllocatesNothing()
{
    QcapAudioRender render;
    QcapAudioDevice device(&render);
    QVERIFY(device.openForOutput());
    QByteArray out(4096, 'x');
    bool everyReadFull = true;
    long allocations = 0;
    {
        AllocationCounter counter;
        for (int round = 0; round < 100; ++round)
            everyReadFull = device.read(out.data(), out.size()) == out.size() && everyReadFull;
        allocations = counter.count();
    }
    QVERIFY(everyReadFull);
    QCOMPARE(allocations, 0L);
}

QTEST_GUILESS_MAIN(TestAudioAllocations)
#include "tst_audio_allocations.moc"
