// Keeps vexonctl alive while a device is being programmed. The capture library
// programs the device inside this process, so ending it there (Ctrl+C, a
// closed terminal, a closed pipe, a polite kill) could leave the device
// unusable. While a guard lives, those signals are noted with one line on
// standard error instead; the update carries on to its end.
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

class ProgrammingGuard : public QObject
{
    Q_OBJECT
public:
    ProgrammingGuard();
    ~ProgrammingGuard() override;

    // The line a held-off signal prints.
    static QString notice();

#ifndef _WIN32
private:
    // Empties the pipe the signal handler writes to; tells the user once.
    void onSignalNoted();

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_told = false;
#endif
};
