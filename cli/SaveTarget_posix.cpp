// What a path names on POSIX: the file is looked at with stat, and only a FIFO,
// a terminal or /dev/null is ever opened.
#include "SaveTarget.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool isNullDevice(const struct stat &target)
{
    struct stat null
    {
    };
    return ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           null.st_rdev == target.st_rdev;
}

// A terminal is told by its device number, never by opening it: opening some
// character devices (a watchdog, a tape) acts on the hardware.
bool isTerminalDevice(const struct stat &target)
{
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat own
        {
        };
        if (isatty(stream) && ::fstat(stream, &own) == 0 && own.st_rdev == target.st_rdev)
            return true;
    }
#ifdef __linux__
    // Virtual consoles and serial lines (4), the controlling terminal (5, 0)
    // and pseudo-terminals (136 to 143).
    const unsigned int major = ::major(target.st_rdev);
    return major == 4 || (major == 5 && ::minor(target.st_rdev) == 0) ||
           (major >= 136 && major <= 143);
#else
    return false;
#endif
}

bool isStraightTarget(const struct stat &target)
{
    return S_ISFIFO(target.st_mode) ||
           (S_ISCHR(target.st_mode) && (isNullDevice(target) || isTerminalDevice(target)));
}

// Writes all of bytes to descriptor; an empty text, or why that failed.
QString writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t now =
            ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return systemError();
        written += now;
    }
    return {};
}

} // namespace

void SaveTarget::classify()
{
    struct stat target
    {
    };
    const QByteArray path = QFile::encodeName(m_path);
    if (::stat(path.constData(), &target) != 0) {
        if (errno == ENOENT)
            m_kind = Kind::Replaced;
        else
            cannot(QStringLiteral("looked at"), systemError());
        return;
    }
    if (S_ISREG(target.st_mode)) {
        m_kind = Kind::Replaced;
        return;
    }
    if (!isStraightTarget(target)) {
        if (S_ISBLK(target.st_mode))
            refuse(QStringLiteral("a block device (a disk)"));
        else if (S_ISCHR(target.st_mode))
            refuse(QStringLiteral("a character device other than a terminal or /dev/null"));
        else if (S_ISDIR(target.st_mode))
            refuse(QStringLiteral("a folder"));
        else
            refuse(QStringLiteral("neither a regular file nor a terminal, /dev/null or a FIFO"));
        return;
    }
    // A FIFO is opened without blocking, so that one without a reader is
    // refused rather than waited on; a device never becomes the controlling terminal.
    const int descriptor =
        ::open(path.constData(),
               O_WRONLY | O_CLOEXEC | (S_ISFIFO(target.st_mode) ? O_NONBLOCK : O_NOCTTY));
    if (descriptor < 0) {
        if (errno == ENXIO)
            m_problem = QStringLiteral("%1 is a FIFO that no program reads; nothing was written.")
                            .arg(m_path);
        else
            cannot(QStringLiteral("opened"), systemError());
        return;
    }
    // What was opened must still be what was looked at: a FIFO or a character device.
    struct stat opened
    {
    };
    if (::fstat(descriptor, &opened) != 0 || !isStraightTarget(opened)) {
        ::close(descriptor);
        refuse(QStringLiteral("not the file it was a moment ago"));
        return;
    }
    // The FIFO has a reader now; from here on a full pipe is waited for.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    m_straight = descriptor;
    m_kind = Kind::Straight;
}

void SaveTarget::closeStraight()
{
    if (m_straight >= 0)
        ::close(int(m_straight));
    m_straight = -1;
}

bool SaveTarget::writeStraight(const QByteArray &bytes)
{
    const QString problem = writeAll(int(m_straight), bytes);
    return problem.isEmpty() || writeFailed(m_path, problem);
}

bool SaveTarget::writeStandardOutput(const QByteArray &bytes)
{
    const QString name = QStringLiteral("Standard output");
    // Behind whatever the program printed before, through the same descriptor.
    if (std::fflush(stdout) != 0)
        return writeFailed(name, systemError());
    const QString problem = writeAll(STDOUT_FILENO, bytes);
    return problem.isEmpty() || writeFailed(name, problem);
}
