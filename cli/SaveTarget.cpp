#include "SaveTarget.h"

#include <QFile>
#include <QSaveFile>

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

} // namespace

SaveTarget::SaveTarget(const QString &path) : m_path(path)
{
    classify();
}

SaveTarget::~SaveTarget()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void SaveTarget::classify()
{
    if (m_path == QLatin1String("-")) {
        m_kind = Kind::StandardOutput;
        return;
    }
    struct stat target
    {
    };
    if (::stat(QFile::encodeName(m_path).constData(), &target) != 0) {
        if (errno == ENOENT) {
            m_kind = Kind::Replaced;
            return;
        }
        m_problem = QStringLiteral("%1 cannot be looked at: %2.").arg(m_path, systemError());
        return;
    }
    if (S_ISREG(target.st_mode)) {
        m_kind = Kind::Replaced;
    } else if (S_ISFIFO(target.st_mode)) {
        openStraight(O_NONBLOCK);
    } else if (S_ISCHR(target.st_mode) && (isNullDevice(target) || isTerminalDevice(target))) {
        openStraight(O_NOCTTY);
    } else if (S_ISBLK(target.st_mode)) {
        refuse(QStringLiteral("a block device (a disk)"));
    } else if (S_ISCHR(target.st_mode)) {
        refuse(QStringLiteral("a character device other than a terminal or /dev/null"));
    } else if (S_ISDIR(target.st_mode)) {
        refuse(QStringLiteral("a folder"));
    } else {
        refuse(QStringLiteral("neither a regular file nor a terminal, /dev/null or a FIFO"));
    }
}

void SaveTarget::openStraight(int extraFlags)
{
    const int descriptor =
        ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC | extraFlags);
    if (descriptor < 0) {
        m_problem = errno == ENXIO
                        ? QStringLiteral("%1 is a FIFO that no program reads; nothing was written.")
                              .arg(m_path)
                        : QStringLiteral("%1 cannot be opened: %2.").arg(m_path, systemError());
        return;
    }
    // What was opened must still be what was looked at: a FIFO or a character device.
    struct stat opened
    {
    };
    if (::fstat(descriptor, &opened) != 0 ||
        !(S_ISFIFO(opened.st_mode) ||
          (S_ISCHR(opened.st_mode) && (isNullDevice(opened) || isTerminalDevice(opened))))) {
        ::close(descriptor);
        refuse(QStringLiteral("not the file it was a moment ago"));
        return;
    }
    // The FIFO has a reader now; from here on a full pipe is waited for.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    m_descriptor = descriptor;
    m_kind = Kind::Straight;
}

void SaveTarget::refuse(const QString &what)
{
    m_kind = Kind::Refused;
    m_problem = QStringLiteral("%1 is %2, so the EDID is not saved there.").arg(m_path, what);
}

bool SaveTarget::write(const QByteArray &bytes)
{
    switch (m_kind) {
    case Kind::Replaced:
        return replace(bytes);
    case Kind::Straight:
        return writeStraight(m_descriptor, m_path, bytes);
    case Kind::StandardOutput:
        // Behind whatever the program printed before, through the same descriptor.
        if (std::fflush(stdout) != 0) {
            m_problem =
                QStringLiteral("Standard output could not be written: %1.").arg(systemError());
            return false;
        }
        return writeStraight(STDOUT_FILENO, QStringLiteral("Standard output"), bytes);
    case Kind::Refused:
        break;
    }
    return false;
}

bool SaveTarget::writeStraight(int descriptor, const QString &name, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t now =
            ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0) {
            m_problem = QStringLiteral("%1 could not be written: %2.").arg(name, systemError());
            return false;
        }
        written += now;
    }
    return true;
}

bool SaveTarget::replace(const QByteArray &bytes)
{
    // Written beside the target and renamed over it: the old file stays whole
    // until the new one is.
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    m_problem =
        QStringLiteral("The file %1 cannot be written: %2.").arg(m_path, file.errorString());
    return false;
}
