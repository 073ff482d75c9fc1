// The machine-wide lock that keeps the programs driving the devices apart. The
// devices belong to the machine, not to a user or a TMPDIR, so the lock is one
// file in the system's lock folder. Runs that only read share it; a run that
// changes devices holds it alone, so that nothing else opens a device while,
// for instance, a firmware update runs.
#pragma once

#include <QString>

class DeviceLock
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Attempt { Taken, Busy, Failed };

    DeviceLock() = default;
    ~DeviceLock();
    DeviceLock(const DeviceLock &) = delete;
    DeviceLock &operator=(const DeviceLock &) = delete;

    // Opens the lock file, creating it open to all users; a symbolic link or
    // anything but a regular file is refused. False with problem() set.
    bool open();
    // Takes the lock unless another program holds it in a conflicting mode;
    // Failed with problem() set.
    Attempt tryTake(Mode mode);
    // Waits until the lock is taken; false on an error, with problem() set.
    bool take(Mode mode);

    // One sentence naming the lock file.
    QString problem() const { return m_problem; }

    // VEXON_DEVICE_LOCK when set, else the file in the system's lock folder.
    static QString path();

private:
    Attempt lock(Mode mode, bool wait);
    void fail(const QString &reason);

    QString m_problem;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_descriptor = -1;
#endif
};
