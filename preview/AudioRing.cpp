#include "AudioRing.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>

namespace {

// Shortens data by 16 bytes in place: output byte i is input byte i + 4k, where
// k counts the numbers 0, q, 2q and 3q (q = length / 4) that are not above i.
// This spreads the loss over the buffer instead of cutting its end.
void removeFourRuns(char *data, qint64 length)
{
    const qint64 quarter = length / 4;
    const qint64 shortened = length - AudioRing::shortening;
    for (qint64 k = 1; k <= 4; ++k) {
        const qint64 begin = (k - 1) * quarter;
        const qint64 end = k == 4 ? shortened : std::min(k * quarter, shortened);
        // Each segment moves towards the front, from bytes no earlier segment wrote.
        if (begin < end)
            std::memmove(data + begin, data + begin + 4 * k, size_t(end - begin));
    }
}

} // namespace

void AudioRing::reset(qint64 bufferSize)
{
    QMutexLocker locker(&mutex);
    char *droppedBuffer = nullptr;
    qint64 droppedLength = 0;
    while (bufferQueue.tryPop(droppedBuffer))
        lengthQueue.tryPop(droppedLength);
    // Room for the largest backlog: pushing and reading never allocate.
    bufferQueue.reserve(ringSize);
    lengthQueue.reserve(ringSize);
    for (std::unique_ptr<char[]> &buffer : buffers)
        buffer.reset(new char[size_t(bufferSize)]);
    ringBufferSize = bufferSize;
}

void AudioRing::push(char *data, qint64 length)
{
    if (length <= shortening)
        return;
    QMutexLocker locker(&mutex);
    if (!buffers.front())
        return;
    if (bufferQueue.size() >= ringSize) {
        char *droppedBuffer = nullptr;
        qint64 droppedLength = 0;
        bufferQueue.tryPop(droppedBuffer);
        lengthQueue.tryPop(droppedLength);
    }
    qint64 queuedLength = length;
    if (bufferQueue.size() > shortenAbove) {
        removeFourRuns(data, length);
        queuedLength = length - shortening;
    }
    writeIndex = (writeIndex + 1) % ringSize;
    char *target = buffers[size_t(writeIndex)].get();
    // The library's buffer sizes are not fixed: never write past the ring buffer.
    queuedLength = std::min(queuedLength, ringBufferSize);
    std::memcpy(target, data, size_t(queuedLength));
    bufferQueue.push(target);
    lengthQueue.push(queuedLength);
}

qint64 AudioRing::read(char *data, qint64 maxSize)
{
    QMutexLocker locker(&mutex);
    if (bufferQueue.size() == 0) {
        // Silence keeps the output running until audio arrives.
        std::memset(data, 0, size_t(maxSize));
        return maxSize;
    }
    qint64 written = 0;
    qint64 nextLength = 0;
    char *buffer = nullptr;
    qint64 length = 0;
    // The step count grows while the queue shrinks, so one call takes at most
    // half of the waiting buffers and leaves the rest for the next.
    for (int steps = 0; steps < bufferQueue.size(); ++steps) {
        lengthQueue.front(nextLength);
        if (written + nextLength >= maxSize)
            break;
        bufferQueue.tryPop(buffer);
        lengthQueue.tryPop(length);
        if (buffer && length != 0)
            std::memcpy(data + written, buffer, size_t(length));
        written += length;
    }
    return written;
}
