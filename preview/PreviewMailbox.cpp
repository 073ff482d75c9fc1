/*
 * Puts from any thread overwrite the single pending frame, levels or frame rate under one mutex
 * and post at most one queued wake until take() clears the flag. close() nulls the receiver so
 * later puts and wakes stop, and ends the adopted feeds.
 */
#include "PreviewMailbox.h"

#include <QMutexLocker>
#include <QObject>

PreviewMailbox::PreviewMailbox(QObject *receiver, const char *method)
    : m_receiver(receiver), m_method(method)
{
}

void PreviewMailbox::putFrame(std::shared_ptr<QVideoFrame> frame)
{
    // The replaced frame is released after the lock, away from the window's path.
    std::shared_ptr<QVideoFrame> replaced;
    QMutexLocker lock(&m_lock);
    if (!m_receiver)
        return;
    replaced = std::exchange(m_contents.frame, std::move(frame));
    wakeLocked();
}

void PreviewMailbox::putLevels(int left, int right)
{
    QMutexLocker lock(&m_lock);
    if (!m_receiver)
        return;
    m_contents.levels = Levels{left, right};
    wakeLocked();
}

void PreviewMailbox::putFrameRate(const QString &framesPerSecond)
{
    QMutexLocker lock(&m_lock);
    if (!m_receiver)
        return;
    m_contents.frameRate = framesPerSecond;
    wakeLocked();
}

PreviewMailbox::Contents PreviewMailbox::take()
{
    QMutexLocker lock(&m_lock);
    // Cleared before emptying, so a put that arrives after this take posts a fresh wake instead of
    // waiting unseen.
    m_wakePending = false;
    return std::exchange(m_contents, Contents());
}

void PreviewMailbox::adopt(const QMetaObject::Connection &connection)
{
    {
        QMutexLocker lock(&m_lock);
        if (m_receiver) {
            m_feeds.append(connection);
            return;
        }
    }
    // The mailbox is already closed, so the connection is ended here without being kept.
    QObject::disconnect(connection);
}

void PreviewMailbox::close()
{
    QList<QMetaObject::Connection> feeds;
    {
        QMutexLocker lock(&m_lock);
        m_receiver = nullptr;
        m_contents = Contents();
        // Swapped out so the disconnects below run without holding the lock.
        feeds.swap(m_feeds);
    }
    for (const QMetaObject::Connection &feed : feeds)
        QObject::disconnect(feed);
}

void PreviewMailbox::wakeLocked()
{
    // Posted under the lock: close() waits for it, so the receiver still exists.
    if (m_wakePending)
        return;
    m_wakePending = true;
    QMetaObject::invokeMethod(m_receiver, m_method, Qt::QueuedConnection);
}
