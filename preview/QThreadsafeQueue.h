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
        QMutexLocker locker(&m_mutex);
        if (capacity > int(m_entries.size()))
            resizeRing(capacity);
    }

    void push(const T &value)
    {
        QMutexLocker locker(&m_mutex);
        if (m_count == int(m_entries.size()))
            resizeRing(std::max(4, 2 * m_count));
        m_entries[slotOf(m_count)] = value;
        ++m_count;
    }

    // Removes the front into out and returns true; leaves out alone when empty.
    bool tryPop(T &out)
    {
        QMutexLocker locker(&m_mutex);
        if (m_count == 0)
            return false;
        out = std::exchange(m_entries[m_head], T());
        m_head = slotOf(1);
        --m_count;
        return true;
    }

    // Copies the front into out without removing it; leaves out alone when empty.
    void front(T &out) const
    {
        QMutexLocker locker(&m_mutex);
        if (m_count > 0)
            out = m_entries[m_head];
    }

    int size() const
    {
        QMutexLocker locker(&m_mutex);
        return m_count;
    }

private:
    // The slot of the entry `offset` places behind the front.
    size_t slotOf(int offset) const { return (m_head + size_t(offset)) % m_entries.size(); }

    void resizeRing(int capacity)
    {
        std::vector<T> larger(static_cast<size_t>(capacity));
        for (int offset = 0; offset < m_count; ++offset)
            larger[size_t(offset)] = std::move(m_entries[slotOf(offset)]);
        m_entries.swap(larger);
        m_head = 0;
    }

    mutable QMutex m_mutex;
    std::vector<T> m_entries;
    size_t m_head = 0;
    int m_count = 0;
};
