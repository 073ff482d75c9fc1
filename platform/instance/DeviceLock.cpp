/*
 * Opens the device lock file and takes locks on it, with one branch for Windows handles and one
 * for POSIX descriptors. Callers open first, then try or wait for a shared or exclusive lock.
 * Closing drops the file and its lock together. Each failure stores one sentence through fail that
 * names the path.
 */
#include "DeviceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString fileName = QStringLiteral("vexon-devices.lock");

#ifdef _WIN32
// The folder all users share; the temporary folder only when it is not set.
QString lockFolder()
{
    const QString shared = qEnvironmentVariable("ProgramData");
    return shared.isEmpty() ? QDir::tempPath() : shared;
}
#else
QString lockFolder()
{
    const QString system = QStringLiteral("/run/lock");
    return QFileInfo(system).isDir() ? system : QStringLiteral("/tmp");
}

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Opens without ever following a symbolic link. An existing file is opened as
// it is: a protected sticky folder refuses O_CREAT on another user's file.
int openWithoutFollowing(const QByteArray &path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO found at the path. Read-only access is
    // enough for flock.
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    const int existing = ::open(path.constData(), flags);
    // Any error other than a missing file is handed back as it is, so open() can report it. This
    // includes ELOOP for a symbolic link.
    if (existing >= 0 || errno != ENOENT)
        return existing;
    const int created = ::open(path.constData(), flags | O_CREAT | O_EXCL, 0666);
    if (created >= 0) {
        // Every user's vexonctl must be able to open it, whatever this umask.
        ::fchmod(created, 0666);
        return created;
    }
    // If another process creates the file between the two opens, O_EXCL fails with EEXIST, and the
    // file is opened as an existing one.
    return errno == EEXIST ? ::open(path.constData(), flags) : -1;
}
#endif

} // namespace

QString DeviceLock::path()
{
    const QString chosen = qEnvironmentVariable("VEXON_DEVICE_LOCK");
    return chosen.isEmpty() ? QDir(lockFolder()).filePath(fileName) : chosen;
}

void DeviceLock::fail(const QString &reason)
{
    m_problem = QStringLiteral("The device lock file %1 cannot be used: %2.")
                    .arg(QDir::toNativeSeparators(m_path), reason);
}

#ifdef _WIN32

DeviceLock::~DeviceLock()
{
    close();
}

void DeviceLock::close()
{
    if (m_handle)
        CloseHandle(m_handle);
    m_handle = nullptr;
}

bool DeviceLock::open()
{
    // Reopening first drops any handle, and with it any lock, already held.
    close();
    const std::wstring name = QDir::toNativeSeparators(m_path).toStdWString();
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target.
    HANDLE handle = CreateFileW(
        name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail(QStringLiteral("error %1").arg(GetLastError()));
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information = {};
    // Refuses a reparse point, which the flag above opened as itself, and anything marked as a
    // directory.
    if (!GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(handle);
        fail(QStringLiteral("it is not a regular file"));
        return false;
    }
    m_handle = handle;
    return true;
}

DeviceLock::Attempt DeviceLock::lock(Mode mode, bool wait)
{
    DWORD flags = mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (!wait)
        flags |= LOCKFILE_FAIL_IMMEDIATELY;
    OVERLAPPED whole = {};
    // The lock covers one byte at offset zero. Every caller here locks that same byte, so it
    // stands for the whole file.
    if (LockFileEx(m_handle, flags, 0, 1, 0, &whole))
        return Attempt::Taken;
    const DWORD error = GetLastError();
    // Only a non-waiting attempt turns a lock violation into Busy. Every other error is a failure.
    if (!wait && error == ERROR_LOCK_VIOLATION)
        return Attempt::Busy;
    fail(QStringLiteral("error %1").arg(error));
    return Attempt::Failed;
}

#else

DeviceLock::~DeviceLock()
{
    close();
}

void DeviceLock::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

bool DeviceLock::open()
{
    close();
    const int descriptor = openWithoutFollowing(QFile::encodeName(m_path));
    if (descriptor < 0) {
        // ELOOP is what O_NOFOLLOW gives when the last part of the path is a symbolic link.
        fail(errno == ELOOP ? QStringLiteral("it is a symbolic link") : lastError());
        return false;
    }
    struct stat status = {};
    // Anything but a regular file, such as a device node or FIFO, is closed and refused.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        fail(QStringLiteral("it is not a regular file"));
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

DeviceLock::Attempt DeviceLock::lock(Mode mode, bool wait)
{
    // With LOCK_NB, flock returns EWOULDBLOCK instead of waiting for a conflicting holder.
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
    int result = 0;
    // A wait broken off by a signal is retried instead of being reported as an error.
    do
        result = ::flock(m_descriptor, operation);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return Attempt::Taken;
    if (!wait && errno == EWOULDBLOCK)
        return Attempt::Busy;
    fail(lastError());
    return Attempt::Failed;
}

#endif

DeviceLock::Attempt DeviceLock::tryTake(Mode mode)
{
    return lock(mode, false);
}

bool DeviceLock::take(Mode mode)
{
    // Since this call waits, it never sees Busy, so anything but Taken is a failure with problem()
    // set.
    return lock(mode, true) == Attempt::Taken;
}
