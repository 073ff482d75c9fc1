// Follows the progress readings of one firmware update or recovery, shows them
// and tells how it ended: at 100 (done), at -1 (failed), or when the reading has
// not changed for a minute (stalled).
#pragma once

#include "ExitCode.h"

#include <QElapsedTimer>
#include <QObject>
#include <QVariant>

#include <functional>

class EngineActions;

class ProgressFollower : public QObject
{
    Q_OBJECT
public:
    enum class Display { Bar, JsonLines, None };

    // accepts: whether a reading (device id, progress) belongs to this update.
    ProgressFollower(EngineActions &actions, Display display,
                     std::function<bool(int id, int progress)> accepts);

    // Waits for the end; Done at 100, DeviceFailed otherwise (the reason printed).
    ExitCode follow();

    bool hasReading() const { return m_seen; }

    static constexpr int stallTimeoutMs = 60000;

private slots:
    void onProgress(const QVariant &id, const QVariant &progress);

private:
    void show(int id, int progress);

    Display m_display;
    std::function<bool(int, int)> m_accepts;
    int m_last = 0;
    bool m_seen = false;
    QElapsedTimer m_sinceChange;
};
