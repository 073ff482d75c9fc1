// Follows the progress readings of one firmware update or recovery, shows them
// and tells how it ended: at 100 (done) or at -1 (failed). A reading that has
// not changed for a minute is only a warning: a large flash erase can take that
// long, and ending the program would cut the update short.
#pragma once

#include "ExitCode.h"

#include <QObject>
#include <QTimer>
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

    // Waits for the end, however long it takes; Done at 100, DeviceFailed at -1
    // (the reason printed).
    ExitCode follow();

    // A minute, unless VEXONCTL_STALL_WARNING_MS gives another time.
    static int stallWarningMs();

private slots:
    void onProgress(const QVariant &id, const QVariant &progress);
    void warnOfStall();

private:
    void show(int id, int progress);

    Display m_display;
    std::function<bool(int, int)> m_accepts;
    int m_last = 0;
    bool m_seen = false;
    // Restarted by every change of the reading.
    QTimer m_stallTimer;
};
