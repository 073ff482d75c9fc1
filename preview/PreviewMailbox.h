// Hands one device's preview to one preview window across threads: the device's
// signals put into it on the capture library's threads, the window takes out on
// its own. Only the newest frame, levels and frame rate are kept, so a slow
// window never makes frames pile up, and the window is woken once per batch.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QVideoFrame>

#include <memory>
#include <optional>

class QObject;

class PreviewMailbox
{
public:
    struct Levels
    {
        int left;
        int right;
    };
    struct Contents
    {
        std::shared_ptr<QVideoFrame> frame;
        std::optional<Levels> levels;
        std::optional<QString> frameRate;
    };

    // `receiver` gets a queued call of its slot or invokable `method` (without
    // arguments) whenever something waits that it has not been woken for.
    PreviewMailbox(QObject *receiver, const char *method);
    PreviewMailbox(const PreviewMailbox &) = delete;
    PreviewMailbox &operator=(const PreviewMailbox &) = delete;

    // Any thread. A frame not yet taken is replaced; after close() nothing is kept.
    void putFrame(std::shared_ptr<QVideoFrame> frame);
    void putLevels(int left, int right);
    void putFrameRate(const QString &framesPerSecond);

    // The receiver's thread: everything waiting, and the mailbox empty again.
    Contents take();

    // Keeps a connection that feeds this mailbox so that close() can end it; a
    // connection adopted after close() is ended at once.
    void adopt(const QMetaObject::Connection &connection);
    // Ends every feeding connection and never wakes the receiver again. The
    // receiver calls it before it goes away.
    void close();

private:
    void wakeLocked();

    QMutex m_lock;
    QObject *m_receiver;
    const char *m_method;
    bool m_wakePending = false;
    Contents m_contents;
    QList<QMetaObject::Connection> m_feeds;
};

Q_DECLARE_METATYPE(std::shared_ptr<PreviewMailbox>)
