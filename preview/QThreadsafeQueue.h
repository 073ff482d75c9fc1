// A first-in first-out list guarded by its own mutex; every operation holds it
// for its whole duration.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QQueue>

template <typename T> class QThreadsafeQueue
{
public:
    virtual ~QThreadsafeQueue() = default;

    void push(const T &value)
    {
        QMutexLocker locker(&mutex);
        items.enqueue(value);
    }

    // Removes the front into out and returns true; leaves out alone when empty.
    bool tryPop(T &out)
    {
        QMutexLocker locker(&mutex);
        if (items.isEmpty())
            return false;
        out = items.dequeue();
        return true;
    }

    // Copies the front into out without removing it; leaves out alone when empty.
    void front(T &out) const
    {
        QMutexLocker locker(&mutex);
        if (!items.isEmpty())
            out = items.head();
    }

    int size() const
    {
        QMutexLocker locker(&mutex);
        return items.size();
    }

private:
    mutable QMutex mutex;
    QQueue<T> items;
};
