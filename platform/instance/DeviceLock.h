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

    explicit DeviceLock(QString path = DeviceLock::path()) : m_path(std::move(path)) {}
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
    // Lets the lock go; open() starts again.
    void close();

    // One sentence naming the lock file.
    QString problem() const { return m_problem; }

    // VEXON_DEVICE_LOCK when set, else the file in the system's lock folder.
    static QString path();
    // A changing run holds this one alone from before it waits for the devices
    // until it ends, so that a watching run sees it waiting and steps aside.
    static QString changeNoticePath() { return path() + QStringLiteral(".change"); }

private:
    Attempt lock(Mode mode, bool wait);
    void fail(const QString &reason);

    QString m_path;
    QString m_problem;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_descriptor = -1;
#endif
};
