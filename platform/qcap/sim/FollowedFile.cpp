/*
 * Notices file changes cheaply: a stamp of size and modification time is compared first, and only
 * when it moved is the file read and its bytes compared with the last content taken.
 */
#include "FollowedFile.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace qcapsim {

FollowedFile::FollowedFile(QString path) : m_path(std::move(path)), m_stamp(stampOf(m_path)) {}

FollowedFile::Stamp FollowedFile::stampOf(const QString &path)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::u8path(path.toStdString());
    std::error_code error;
    Stamp stamp;
    stamp.size = fs::file_size(file, error);
    if (error)
        return {};
    const fs::file_time_type modified = fs::last_write_time(file, error);
    if (error)
        return {};
    stamp.exists = true;
    stamp.modified =
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch());
    return stamp;
}

std::optional<QByteArray> FollowedFile::changedContent(qint64 readLimit)
{
    const Stamp now = stampOf(m_path);
    if (!now.exists || now == m_stamp)
        return std::nullopt;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The stamp advances only after a successful open, so a file that could not be opened is tried
    // again next call.
    m_stamp = now;
    QByteArray content = file.read(readLimit);
    if (content == m_taken)
        return std::nullopt;
    m_taken = content;
    return content;
}

} // namespace qcapsim
