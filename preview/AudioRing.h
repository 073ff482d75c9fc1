// The audio waiting to be played: a ring of 16 buffers that delivered audio is
// copied into, and the queue of filled buffers with their byte counts, oldest
// first. The library's thread pushes, the audio output's thread reads.
#pragma once

#include "QThreadsafeQueue.h"

#include <QMutex>

#include <array>
#include <memory>

class AudioRing
{
public:
    static constexpr int ringSize = 16;
    // Above this many waiting buffers each new one is queued shortened.
    static constexpr int shortenAbove = 8;
    // Bytes a shortened buffer loses; buffers no longer than this are not played.
    static constexpr qint64 shortening = 16;

    // Forgets everything queued and replaces the ring with buffers of bufferSize
    // bytes: queued entries point into the buffers being released.
    void reset(qint64 bufferSize);

    // Copies one delivered buffer into the next ring buffer and queues it. While
    // more than shortenAbove buffers wait it first shortens the delivered buffer
    // in place by removing four 4-byte runs; at ringSize waiting buffers the
    // oldest is dropped. At most one ring buffer's size is copied. Ignored
    // before the first reset and for buffers of `shortening` bytes or fewer.
    void push(char *data, qint64 length);

    // Fills data with at most maxSize bytes for the output. With nothing waiting
    // it writes maxSize bytes of silence; otherwise it takes whole buffers, at
    // most half of those waiting (rounded up), while they stay below maxSize.
    qint64 read(char *data, qint64 maxSize);

    // Number of buffers waiting.
    int waiting() const { return bufferQueue.size(); }

private:
    // Guards the ring's contents and keeps each buffer and its length paired
    // between push and read, which run on different threads.
    QMutex mutex;
    QThreadsafeQueue<char *> bufferQueue;
    QThreadsafeQueue<qint64> lengthQueue;
    qint64 writeIndex = 0;
    std::array<std::unique_ptr<char[]>, ringSize> buffers;
    qint64 ringBufferSize = 0;
};
