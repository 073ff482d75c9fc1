// A file looked at now and then: tells when its content differs from what was
// last taken from it, whether it was written in place or replaced by a rename.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace qcapsim {

class FollowedFile
{
public:
    FollowedFile() = default;
    // Follows `path` from the state it has now; its content is what is read next.
    explicit FollowedFile(QString path);
    // The content read from the file just after it was followed.
    void setTaken(QByteArray content) { m_taken = std::move(content); }

    const QString &path() const { return m_path; }
    bool isFollowing() const { return !m_path.isEmpty(); }
    // The new content (at most readLimit bytes) once the file's time or size
    // moved and its bytes differ from those last taken, which they then become;
    // nothing otherwise, also while the file is missing or cannot be opened, as
    // for a moment during a rename.
    std::optional<QByteArray> changedContent(qint64 readLimit);

private:
    struct Stamp
    {
        bool exists = false;
        std::uintmax_t size = 0;
        std::chrono::nanoseconds modified{0};
        bool operator==(const Stamp &other) const
        {
            return exists == other.exists && size == other.size && modified == other.modified;
        }
    };
    static Stamp stampOf(const QString &path);

    QString m_path;
    QByteArray m_taken;
    Stamp m_stamp;
};

} // namespace qcapsim
