/*
 * Reads a whole file only when the opened handle itself shows a regular file whose size is within
 * a limit. ReadOnlyFile wraps a Windows file handle or a POSIX descriptor and answers the same
 * four questions on both: is it open, is it regular, how large is it, and read some bytes.
 * readRegularFile asks them in that order and stops at the first answer that refuses the file.
 */
#include "RegularFile.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path)
        : m_handle(CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ,
                               FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr))
    {
    }
    ~ReadOnlyFile()
    {
        if (isOpen())
            CloseHandle(m_handle);
    }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    // A disk file that is no directory; pipes, consoles and devices are not.
    bool isRegular() const
    {
        BY_HANDLE_FILE_INFORMATION information;
        return GetFileType(m_handle) == FILE_TYPE_DISK &&
               GetFileInformationByHandle(m_handle, &information) &&
               !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    qint64 size() const
    {
        LARGE_INTEGER size;
        return GetFileSizeEx(m_handle, &size) ? qint64(size.QuadPart) : -1;
    }
    // Bytes read, 0 at the end, -1 on an error.
    qint64 read(char *buffer, qint64 capacity) const
    {
        DWORD done = 0;
        // A DWORD count cannot hold every qint64, so one call asks for at most 1 MiB; the caller's
        // loop reads the rest.
        const DWORD wanted = DWORD(qMin<qint64>(capacity, 1 << 20));
        return ReadFile(m_handle, buffer, wanted, &done, nullptr) ? qint64(done) : -1;
    }

private:
    HANDLE m_handle;
};

#else

class ReadOnlyFile
{
public:
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    explicit ReadOnlyFile(const QString &path)
        : m_descriptor(::open(QFile::encodeName(path).constData(),
                              O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
    {
        // fstat runs once, here. isRegular and size then answer from this stored status, and both
        // say no (false, -1) when the open or the fstat failed.
        m_statusRead = isOpen() && ::fstat(m_descriptor, &m_status) == 0;
    }
    ~ReadOnlyFile()
    {
        if (isOpen())
            ::close(m_descriptor);
    }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    bool isRegular() const { return m_statusRead && S_ISREG(m_status.st_mode); }
    qint64 size() const { return m_statusRead ? qint64(m_status.st_size) : -1; }
    qint64 read(char *buffer, qint64 capacity) const
    {
        while (true) {
            const ssize_t done = ::read(m_descriptor, buffer, size_t(capacity));
            // A read cut short by a signal is retried; any other failure returns -1 with errno
            // left set.
            if (done >= 0 || errno != EINTR)
                return qint64(done);
        }
    }

private:
    int m_descriptor;
    struct stat m_status = {};
    bool m_statusRead = false;
};

#endif

} // namespace

RegularFileRead readRegularFile(const QString &path, qint64 limit)
{
    // Starts as CannotOpen, the answer when the open fails.
    RegularFileRead read;
    const ReadOnlyFile file(path);
    if (!file.isOpen())
        return read;
    if (!file.isRegular()) {
        read.result = RegularFileRead::NotRegular;
        return read;
    }
    const qint64 size = file.size();
    if (size < 0) {
        read.result = RegularFileRead::ReadError;
        return read;
    }
    if (size > limit) {
        read.result = RegularFileRead::TooLarge;
        return read;
    }
    // One byte more than the size: a file that grows while it is read is
    // refused rather than cut short.
    QByteArray content(int(size + 1), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < content.size()) {
        const qint64 done = file.read(content.data() + filled, content.size() - filled);
        if (done < 0) {
            read.result = RegularFileRead::ReadError;
            return read;
        }
        // 0 means the end came before the buffer filled, the usual case, since the buffer is one
        // byte larger than the file.
        if (done == 0)
            break;
        filled += done;
    }
    // Example: a file of size 10 fills all 11 bytes only when it grew, and is refused. A file that
    // shrank to 8 bytes ends the loop early and is returned with those 8 bytes.
    if (filled > size) {
        read.result = RegularFileRead::ReadError;
        return read;
    }
    content.truncate(int(filled));
    read.result = RegularFileRead::Read;
    read.content = content;
    return read;
}
