// What a path names on Windows: the name is read first (the device namespace
// and the reserved device names are never looked up), then the attributes the
// file system keeps; only the null device is ever opened.
#include "SaveTarget.h"

#include "WindowsNames.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

QString systemError(DWORD code = GetLastError())
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString message = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                 : QStringLiteral("system error %1").arg(code);
    LocalFree(text);
    // The system's sentences end with a full stop; the caller adds its own.
    while (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    return message;
}

QString runtimeError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

std::wstring wide(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

void SaveTarget::classify()
{
    const WindowsName name = windowsName(m_path);
    switch (name.kind) {
    case WindowsName::Kind::NullDevice: {
        const HANDLE null =
            CreateFileW(L"\\\\.\\NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (null == INVALID_HANDLE_VALUE) {
            cannot(QStringLiteral("opened"), systemError());
            return;
        }
        m_straight = reinterpret_cast<qintptr>(null);
        m_kind = Kind::Straight;
        return;
    }
    case WindowsName::Kind::DeviceNamespace:
        refuse(QStringLiteral("a path in the device namespace"));
        return;
    case WindowsName::Kind::ReservedDevice:
        refuse(QStringLiteral("the reserved device name %1 (only NUL itself is written)")
                   .arg(name.device));
        return;
    case WindowsName::Kind::File:
        break;
    }

    const std::wstring path = wide(m_path);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            m_kind = Kind::Replaced;
        else
            cannot(QStringLiteral("looked at"), systemError(error));
        return;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        refuse(QStringLiteral("a folder"));
        return;
    }
    if (attributes & FILE_ATTRIBUTE_DEVICE) {
        refuse(QStringLiteral("a device"));
        return;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link (symbolic link, junction, mount point) names another file; a
        // reparse point that is no link (a cloud or deduplicated file) keeps its
        // data and is a plain file.
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW(path.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            cannot(QStringLiteral("looked at"), systemError());
            return;
        }
        FindClose(search);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            IsReparseTagNameSurrogate(found.dwReserved0)) {
            refuse(QStringLiteral("a link (a reparse point) rather than a regular file"));
            return;
        }
    }
    m_kind = Kind::Replaced;
}

void SaveTarget::closeStraight()
{
    if (m_straight != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_straight));
    m_straight = -1;
}

bool SaveTarget::writeStraight(const QByteArray &bytes)
{
    const HANDLE target = reinterpret_cast<HANDLE>(m_straight);
    qsizetype written = 0;
    while (written < bytes.size()) {
        DWORD now = 0;
        if (!WriteFile(target, bytes.constData() + written, DWORD(bytes.size() - written), &now,
                       nullptr))
            return writeFailed(m_path, systemError());
        if (now == 0)
            return writeFailed(m_path, QStringLiteral("nothing was taken"));
        written += now;
    }
    return true;
}

bool SaveTarget::writeStandardOutput(const QByteArray &bytes)
{
    const QString name = QStringLiteral("Standard output");
    // Behind whatever the program printed before, through the C runtime's
    // stream, in binary mode so that no byte 10 gains a 13 before it.
    if (std::fflush(stdout) != 0)
        return writeFailed(name, runtimeError());
    const int descriptor = _fileno(stdout);
    const int previousMode = _setmode(descriptor, _O_BINARY);
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
        std::fflush(stdout) == 0;
    const QString problem = written ? QString() : runtimeError();
    if (previousMode != -1)
        _setmode(descriptor, previousMode);
    return written || writeFailed(name, problem);
}
