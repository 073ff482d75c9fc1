// A first-in first-out list guarded by its own mutex; every operation holds it
// for its whole duration. The entries live in a ring that only grows when it is
// full, so a queue reserved for its largest backlog never allocates again.
#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <utility>
#include <vector>

template <typename T> class QThreadsafeQueue
{
public:
    virtual ~QThreadsafeQueue() = default;

    // Makes room for `capacity` entries at once.
    void reserve(int capacity)
    {
        QMutexLocker locker(&mutex);
        if (capacity > int(entries.size()))
            resizeRing(capacity);
    }

    void push(const T &value)
    {
        QMutexLocker locker(&mutex);
        if (count == int(entries.size()))
            resizeRing(std::max(4, 2 * count));
        entries[slotOf(count)] = value;
        ++count;
    }

    // Removes the front into out and returns true; leaves out alone when empty.
    bool tryPop(T &out)
    {
        QMutexLocker locker(&mutex);
        if (count == 0)
            return false;
        out = std::exchange(entries[head], T());
        head = slotOf(1);
        --count;
        return true;
    }

    // Copies the front into out without removing it; leaves out alone when empty.
    void front(T &out) const
    {
        QMutexLocker locker(&mutex);
        if (count > 0)
            out = entries[head];
    }

    int size() const
    {
        QMutexLocker locker(&mutex);
        return count;
    }

private:
    // The slot of the entry `offset` places behind the front.
    size_t slotOf(int offset) const { return (head + size_t(offset)) % entries.size(); }

    void resizeRing(int capacity)
    {
        std::vector<T> larger(static_cast<size_t>(capacity));
        for (int offset = 0; offset < count; ++offset)
            larger[size_t(offset)] = std::move(entries[slotOf(offset)]);
        entries.swap(larger);
        head = 0;
    }

    mutable QMutex mutex;
    std::vector<T> entries;
    size_t head = 0;
    int count = 0;
};
