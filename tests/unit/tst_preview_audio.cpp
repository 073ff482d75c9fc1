// Audio preview without a device: the ring and its backlog rules, what the
// output reads, the level scale and the renderer's output.
#include "AudioRing.h"
#include "DecibelLevel.h"
#include "QcapAudioDevice.h"
#include "QcapAudioRender.h"

#include <QAudioDeviceInfo>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Size handed to every AudioRing::reset here; longBufferDoesNotOverrunTheRing checks that the last
// this many bytes read back match the start of a longer pushed buffer.
constexpr qint64 ringBufferSize = 4096; // two channels of 16-bit audio

// Bytes that differ from their neighbours, so that a moved or lost run shows.
QByteArray noise(int length, quint32 seed)
{
    // A fixed seed gives the same bytes on every run, so a failing row repeats exactly.
    QRandomGenerator generator(seed);
    QByteArray bytes(length, '\0');
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Queues `count` buffers of `length` bytes, buffer k (from 1) filled with byte k.
void queueNumbered(AudioRing &ring, int count, int length)
{
    // Numbering from 1 keeps every queued byte nonzero, so a queued buffer can never be mistaken
    // for the zeros a read returns as silence.
    for (int k = 1; k <= count; ++k) {
        QByteArray bytes(length, char(k));
        ring.push(bytes.data(), bytes.size());
    }
}

// Reads until nothing waits; the concatenation of every queued buffer.
QByteArray drain(AudioRing &ring)
{
    QByteArray all;
    // A 1 MiB request is far above any buffer queued here, so each read takes at least one waiting
    // buffer and the loop ends once waiting() reaches 0.
    QByteArray chunk(1 << 20, '\0');
    while (ring.waiting() > 0)
        all.append(chunk.constData(), int(ring.read(chunk.data(), chunk.size())));
    return all;
}

// Reads the waiting buffers one by one: with buffers of about `length` bytes a
// request of length + 1 takes exactly one.
QList<QByteArray> drainOneByOne(AudioRing &ring, int length)
{
    QList<QByteArray> entries;
    // readTakesWholeBuffers shows a read only takes buffers whose total stays below the request,
    // so two buffers of up to `length` bytes never fit in length + 1 bytes.
    QByteArray chunk(length + 1, '\0');
    while (ring.waiting() > 0)
        entries.append(QByteArray(chunk.constData(), int(ring.read(chunk.data(), length + 1))));
    return entries;
}

// `bytes` without the 4-byte runs that start at `offsets`.
QByteArray withoutRuns(const QByteArray &bytes, const QList<int> &offsets)
{
    QByteArray kept;
    // Each byte is dropped if it lies in any run [offset, offset + 4). For example, 64 bytes with
    // runs at 0, 20, 40 and 60 keep 48 bytes.
    for (int i = 0; i < bytes.size(); ++i) {
        bool removed = false;
        for (int offset : offsets)
            removed = removed || (i >= offset && i < offset + 4);
        if (!removed)
            kept.append(bytes.at(i));
    }
    return kept;
}

bool allZero(const QByteArray &bytes)
{
    // Also true for an empty array.
    return bytes.count('\0') == bytes.size();
}

} // namespace

class TestPreviewAudio : public QObject
{
    Q_OBJECT

private slots:
    void queueKeepsOrderAndLeavesOutAloneWhenEmpty();
    void queueKeepsOrderWhileItGrows_data();
    void queueKeepsOrderWhileItGrows();

    void backlog_data();
    void backlog();
    void shorteningRemovesFourRuns_data();
    void shorteningRemovesFourRuns();
    void ignoredBuffers_data();
    void ignoredBuffers();
    void longBufferDoesNotOverrunTheRing_data();
    void longBufferDoesNotOverrunTheRing();
    void resetDropsWhatWaited();

    void readWithNothingWaitingGivesSilence();
    void readTakesWholeBuffers_data();
    void readTakesWholeBuffers();

    void levels_data();
    void levels();

    void idleRendererReadsSilence();
    void startOpensTheOutputFormat_data();
    void startOpensTheOutputFormat();
    void restartTakesTheNewestFormat();
    void pushesAreIgnoredWhileTheOutputCannotOpen();
};

void TestPreviewAudio::queueKeepsOrderAndLeavesOutAloneWhenEmpty()
{
    QThreadsafeQueue<qint64> queue;
    // -7 is a value never pushed, so it shows whether front or tryPop wrote to `out`.
    qint64 out = -7;
    QVERIFY(!queue.tryPop(out));
    // On an empty queue front leaves `out` unchanged instead of failing.
    queue.front(out);
    QCOMPARE(out, qint64(-7));

    queue.push(1);
    queue.push(2);
    QCOMPARE(queue.size(), 2);
    // front only peeks: the size stays 2 and the same value is popped next.
    queue.front(out);
    QCOMPARE(out, qint64(1));
    QCOMPARE(queue.size(), 2);
    QVERIFY(queue.tryPop(out));
    QCOMPARE(out, qint64(1));
    QVERIFY(queue.tryPop(out));
    QCOMPARE(out, qint64(2));
    QCOMPARE(queue.size(), 0);
}

void TestPreviewAudio::queueKeepsOrderWhileItGrows_data()
{
    QTest::addColumn<int>("reserved");
    QTest::newRow("nothing reserved") << 0;
    QTest::newRow("reserved too small") << 3;
    QTest::newRow("reserved enough") << 16;
}

// Entries that wrapped round the end of the ring come out in order, also when
// a push has to make the ring larger.
void TestPreviewAudio::queueKeepsOrderWhileItGrows()
{
    QFETCH(int, reserved);
    QThreadsafeQueue<qint64> queue;
    queue.reserve(reserved);
    QList<qint64> popped;
    qint64 next = 0;
    qint64 out = 0;
    // Round r pushes 3 + r values and pops 2, so the queue holds 1, 3, 6, 10, 15 and 21 values
    // after the rounds: 33 pushed and 12 popped, which passes every reserved size in the rows.
    for (int round = 0; round < 6; ++round) {
        for (int push = 0; push < 3 + round; ++push)
            queue.push(next++);
        for (int pop = 0; pop < 2; ++pop) {
            QVERIFY(queue.tryPop(out));
            popped.append(out);
        }
    }
    // Values count up from 0, so the front must be the 12th value (popped.size()), the first one
    // not yet popped.
    queue.front(out);
    QCOMPARE(out, qint64(popped.size()));
    while (queue.tryPop(out))
        popped.append(out);
    QCOMPARE(popped.size(), int(next));
    // All 33 values come back, each equal to its index, so none was lost, doubled or reordered by
    // wrapping or growth.
    for (int index = 0; index < popped.size(); ++index)
        QCOMPARE(popped[index], qint64(index));
}

void TestPreviewAudio::backlog_data()
{
    QTest::addColumn<int>("waitingBefore");
    QTest::addColumn<bool>("shortened");
    QTest::addColumn<int>("waitingAfter");
    QTest::addColumn<int>("oldestLeft"); // number of the oldest buffer still waiting, 0 = new

    // The rows trace the rule: up to 8 waiting the new buffer is queued whole; from 9 it loses 16
    // bytes; at 16 the oldest waiting buffer is dropped, so the count stays 16 while the new
    // buffer is still shortened.
    QTest::newRow("nothing waiting") << 0 << false << 1 << 0;
    QTest::newRow("8 waiting: queued whole") << 8 << false << 9 << 1;
    QTest::newRow("9 waiting: 16 bytes shorter") << 9 << true << 10 << 1;
    QTest::newRow("15 waiting") << 15 << true << 16 << 1;
    QTest::newRow("16 waiting: the oldest goes") << 16 << true << 16 << 2;
}

void TestPreviewAudio::backlog()
{
    QFETCH(int, waitingBefore);
    QFETCH(bool, shortened);
    QFETCH(int, waitingAfter);
    QFETCH(int, oldestLeft);

    constexpr int length = 64;
    AudioRing ring;
    ring.reset(ringBufferSize);
    queueNumbered(ring, waitingBefore, length);
    QCOMPARE(ring.waiting(), waitingBefore);

    const QByteArray delivered = noise(length, 1);
    // push works on `buffer` itself, so `delivered` keeps the bytes as they were before the push.
    QByteArray buffer = delivered;
    ring.push(buffer.data(), buffer.size());
    QCOMPARE(ring.waiting(), waitingAfter);

    // For 64 bytes q = 16, so the runs start at 0, 20, 40 and 60 and 48 bytes remain.
    const QByteArray expected = shortened ? withoutRuns(delivered, {0, 20, 40, 60}) : delivered;
    // The shortening happens in the delivered memory itself.
    QCOMPARE(buffer.left(expected.size()), expected);

    // Each 65-byte request takes exactly one buffer, so the entries come back in queue order with
    // the new buffer last.
    const QList<QByteArray> entries = drainOneByOne(ring, length);
    QCOMPARE(entries.size(), waitingAfter);
    QCOMPARE(entries.last(), expected);
    if (oldestLeft > 0)
        QCOMPARE(int(entries.first().at(0)), oldestLeft);
}

void TestPreviewAudio::shorteningRemovesFourRuns_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("runs");

    // q = length / 4; the runs start at 0, q + 4, 2q + 8 and 3q + 12.
    QTest::newRow("64 bytes") << 64 << QList<int>{0, 20, 40, 60};
    // 66 / 4 rounds down to 16, so the runs match the 64-byte row and the last two bytes stay
    // after the final run.
    QTest::newRow("66 bytes: the last two stay") << 66 << QList<int>{0, 20, 40, 60};
    QTest::newRow("4096 bytes") << 4096 << QList<int>{0, 1028, 2056, 3084};
    // 4099 / 4 = 1024, so the runs match the 4096-byte row and 4083 bytes remain.
    QTest::newRow("4099 bytes") << 4099 << QList<int>{0, 1028, 2056, 3084};
}

void TestPreviewAudio::shorteningRemovesFourRuns()
{
    QFETCH(int, length);
    QFETCH(QList<int>, runs);

    AudioRing ring;
    ring.reset(ringBufferSize);
    // shortenAbove + 1 waiting buffers put the push in the shortening range; buffers of 32 bytes
    // keep the queue ahead of it small.
    queueNumbered(ring, AudioRing::shortenAbove + 1, 32);
    const QByteArray delivered = noise(length, quint32(length));
    QByteArray buffer = delivered;
    ring.push(buffer.data(), buffer.size());

    const QByteArray expected = withoutRuns(delivered, runs);
    // Four runs of 4 bytes always take out 16 bytes, whatever the length.
    QCOMPARE(expected.size(), length - 16);
    // drain concatenates everything queued, so the shortened new buffer is its right-hand end.
    QCOMPARE(drain(ring).right(expected.size()), expected);
}

void TestPreviewAudio::ignoredBuffers_data()
{
    QTest::addColumn<bool>("reset");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("waiting");

    // A 16-byte buffer is dropped while a 17-byte one is queued. Before any reset the ring has no
    // size and even 1000 bytes are dropped.
    QTest::newRow("16 bytes") << true << 16 << 0;
    QTest::newRow("17 bytes are played") << true << 17 << 1;
    QTest::newRow("before the ring exists") << false << 1000 << 0;
}

void TestPreviewAudio::ignoredBuffers()
{
    QFETCH(bool, reset);
    QFETCH(int, length);
    QFETCH(int, waiting);

    AudioRing ring;
    if (reset)
        ring.reset(ringBufferSize);
    QByteArray buffer = noise(length, 3);
    const QByteArray delivered = buffer;
    ring.push(buffer.data(), buffer.size());
    QCOMPARE(ring.waiting(), waiting);
    // A dropped buffer is also left unedited in the caller's memory.
    QCOMPARE(buffer, delivered);
}

void TestPreviewAudio::longBufferDoesNotOverrunTheRing_data()
{
    QTest::addColumn<int>("waitingBefore");
    QTest::addColumn<int>("length");

    QTest::newRow("queued whole") << 0 << 5000;
    // 6000 bytes with 9 waiting also go through shortening before the ring's limit applies.
    QTest::newRow("queued shortened") << 9 << 6000;
}

void TestPreviewAudio::longBufferDoesNotOverrunTheRing()
{
    QFETCH(int, waitingBefore);
    QFETCH(int, length);

    AudioRing ring;
    ring.reset(ringBufferSize);
    queueNumbered(ring, waitingBefore, 32);
    QByteArray buffer = noise(length, 4);
    ring.push(buffer.data(), buffer.size());

    const QByteArray all = drain(ring);
    QVERIFY(all.size() >= ringBufferSize);
    // `buffer` is read after the push, so in the shortened row it holds the bytes as edited in
    // place. The last ringBufferSize bytes read equal its first ringBufferSize bytes.
    QCOMPARE(all.right(int(ringBufferSize)), buffer.left(int(ringBufferSize)));
}

void TestPreviewAudio::resetDropsWhatWaited()
{
    AudioRing ring;
    ring.reset(ringBufferSize);
    queueNumbered(ring, 3, 1000);
    // A second reset while three 1000-byte buffers wait drops all of them.
    ring.reset(ringBufferSize);
    QCOMPARE(ring.waiting(), 0);

    QByteArray out(4096, 'x');
    // With nothing waiting a read still reports the full request and fills it with zeros.
    QCOMPARE(ring.read(out.data(), out.size()), qint64(4096));
    QVERIFY(allZero(out));

    QByteArray fresh = noise(100, 5);
    // The ring still takes pushes after a reset; with nothing waiting, the 100 bytes are queued
    // whole.
    ring.push(fresh.data(), fresh.size());
    QCOMPARE(drain(ring), fresh);
}

void TestPreviewAudio::readWithNothingWaitingGivesSilence()
{
    AudioRing ring;
    ring.reset(ringBufferSize);
    // Prefilled with 'x', so the zeros prove read wrote every byte.
    QByteArray out(4096, 'x');
    QCOMPARE(ring.read(out.data(), out.size()), qint64(4096));
    QVERIFY(allZero(out));
}

void TestPreviewAudio::readTakesWholeBuffers_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<int>("returned");
    QTest::addColumn<int>("left");

    // A read takes half the waiting buffers rounded up (4 give 2, 3 give 2, 5 give 3), and only
    // while their total stays below maxSize. A single 4096-byte buffer against a 4096 request
    // stays and 0 is returned; two of 1000 against 2000 take just one.
    QTest::newRow("four of 1000, ten times the size") << 4 << 1000 << 10000 << 2000 << 2;
    QTest::newRow("three: half rounded up") << 3 << 1000 << 10000 << 2000 << 1;
    QTest::newRow("five: half rounded up") << 5 << 100 << 10000 << 300 << 2;
    QTest::newRow("one of exactly maxSize stays") << 1 << 4096 << 4096 << 0 << 1;
    QTest::newRow("one just below maxSize") << 1 << 1000 << 1001 << 1000 << 0;
    QTest::newRow("the second would fill the request") << 4 << 1000 << 2000 << 1000 << 3;
    QTest::newRow("the second fits") << 4 << 1000 << 2001 << 2000 << 2;
}

void TestPreviewAudio::readTakesWholeBuffers()
{
    QFETCH(int, count);
    QFETCH(int, length);
    QFETCH(int, maxSize);
    QFETCH(int, returned);
    QFETCH(int, left);

    AudioRing ring;
    ring.reset(ringBufferSize);
    queueNumbered(ring, count, length);
    QByteArray out(maxSize, 'x');
    QCOMPARE(ring.read(out.data(), maxSize), qint64(returned));
    QCOMPARE(ring.waiting(), left);

    QByteArray expected;
    // returned / length whole buffers were taken, e.g. 2000 / 1000 = buffers 1 and 2.
    for (int k = 1; k <= returned / length; ++k)
        expected.append(QByteArray(length, char(k)));
    QCOMPARE(out.left(returned), expected);
    // What is left is read next, in order.
    const QByteArray rest = drain(ring);
    QCOMPARE(rest.size(), left * length);
    if (left > 0)
        QCOMPARE(int(rest.at(0)), count - left + 1);
}

void TestPreviewAudio::levels_data()
{
    QTest::addColumn<double>("dB");
    QTest::addColumn<int>("level");

    // The rows fit a linear scale from -90 dB (0) to 0 dB (100), truncated and clamped: -0.5 dB
    // gives 99.44 and so 99, -89 dB gives 1.11 and so 1. Values beyond either end, infinity and
    // NaN land on 100 or 0.
    QTest::newRow("0 dB") << 0.0 << 100;
    QTest::newRow("-45 dB") << -45.0 << 50;
    QTest::newRow("-90 dB") << -90.0 << 0;
    QTest::newRow("-120 dB") << -120.0 << 0;
    QTest::newRow("+3 dB") << 3.0 << 100;
    QTest::newRow("truncated, not rounded") << -0.5 << 99;
    QTest::newRow("just above -90 dB") << -89.0 << 1;
    QTest::newRow("just below -90 dB truncates to 0") << -90.5 << 0;
    QTest::newRow("library silence") << -100.0 << 0;
    QTest::newRow("huge") << 1e300 << 100;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 0;
    QTest::newRow("not a number") << std::nan("") << 0;
}

void TestPreviewAudio::levels()
{
    QFETCH(double, dB);
    QFETCH(int, level);
    QCOMPARE(audioLevelFromDb(dB), level);
}

void TestPreviewAudio::idleRendererReadsSilence()
{
    QcapAudioRender render;
    // A renderer that was never started reports not started and an invalid output format.
    QVERIFY(!render.isStarted());
    QVERIFY(!render.outputFormat().isValid());

    QcapAudioDevice device(&render);
    // The device reads through the renderer; with nothing started a 4096-byte read still returns
    // 4096 zero bytes.
    QVERIFY(device.openForOutput());
    const QByteArray out = device.read(4096);
    QCOMPARE(out.size(), 4096);
    QVERIFY(allZero(out));
}

void TestPreviewAudio::startOpensTheOutputFormat_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleSize");
    QTest::addColumn<int>("sampleRate");

    QTest::newRow("stereo 16-bit 48 kHz") << 2 << 16 << 48000;
    QTest::newRow("mono 24-bit 44.1 kHz") << 1 << 24 << 44100;
}

void TestPreviewAudio::startOpensTheOutputFormat()
{
    QFETCH(int, channels);
    QFETCH(int, sampleSize);
    QFETCH(int, sampleRate);

    QcapAudioRender render;
    render.start(channels, sampleSize, sampleRate);
    QVERIFY(render.isStarted());
    const QAudioFormat format = render.outputFormat();
    // Whatever channels, size and rate are passed, the format is PCM, unsigned and little-endian.
    QCOMPARE(format.codec(), QStringLiteral("audio/pcm"));
    QCOMPARE(format.channelCount(), channels);
    QCOMPARE(format.sampleSize(), sampleSize);
    QCOMPARE(format.sampleRate(), sampleRate);
    QCOMPARE(format.sampleType(), QAudioFormat::UnSignedInt);
    QCOMPARE(format.byteOrder(), QAudioFormat::LittleEndian);

    render.stopOutput();
    // stopOutput clears the output format back to invalid.
    QVERIFY(!render.outputFormat().isValid());
}

void TestPreviewAudio::restartTakesTheNewestFormat()
{
    QcapAudioRender render;
    render.start(2, 16, 48000);
    // A second start without a stop replaces the first format.
    render.start(1, 24, 44100);
    QVERIFY(render.isStarted());
    QCOMPARE(render.outputFormat().channelCount(), 1);
    QCOMPARE(render.outputFormat().sampleSize(), 24);
    QCOMPARE(render.outputFormat().sampleRate(), 44100);
}

void TestPreviewAudio::pushesAreIgnoredWhileTheOutputCannotOpen()
{
    // The check needs a machine where no default output exists, so the output cannot open. A
    // 1000-byte push then leaves nothing to read but silence.
    if (!QAudioDeviceInfo::defaultOutputDevice().isNull())
        QSKIP("this machine has an audio output, which opens");

    QcapAudioRender render;
    render.start(2, 16, 48000);
    QByteArray buffer = noise(1000, 6);
    render.push(buffer.data(), buffer.size());

    QcapAudioDevice device(&render);
    QVERIFY(device.openForOutput());
    QVERIFY(allZero(device.read(4096)));
}

QTEST_GUILESS_MAIN(TestPreviewAudio)
#include "tst_preview_audio.moc"
