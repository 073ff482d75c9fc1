// Where "edid save" may put its bytes. A regular file or a new path is replaced
// atomically; standard output ("-") and the null device are written straight,
// and so, on POSIX, are a terminal and a FIFO with a reader; every other kind of
// file is refused untouched (a disk, above all, is never opened).
//
// SaveTarget.cpp holds what both platforms share; SaveTarget_posix.cpp and
// SaveTarget_windows.cpp tell what a path names and write straight to it.
#pragma once

#include <QByteArray>
#include <QString>

class SaveTarget
{
public:
    enum class Kind { Replaced, Straight, StandardOutput, Refused };

    // Looks at path without opening anything but a target written straight: a
    // FIFO is opened without blocking (and refused when no one reads it).
    explicit SaveTarget(const QString &path);
    ~SaveTarget();
    SaveTarget(const SaveTarget &) = delete;
    SaveTarget &operator=(const SaveTarget &) = delete;

    Kind kind() const { return m_kind; }
    // Why the target is refused, or why the write failed: one sentence.
    QString problem() const { return m_problem; }

    // Writes all of bytes; false with problem() set when that failed.
    bool write(const QByteArray &bytes);

private:
    // The platform's half: what a path other than "-" names (a target written
    // straight is opened here), and the straight writes.
    void classify();
    void closeStraight();
    bool writeStraight(const QByteArray &bytes);
    bool writeStandardOutput(const QByteArray &bytes);

    // The sentences both halves use.
    void refuse(const QString &what);
    void cannot(const QString &what, const QString &reason);
    bool writeFailed(const QString &name, const QString &reason);
    bool replace(const QByteArray &bytes);

    QString m_path;
    Kind m_kind = Kind::Refused;
    // The open target of a straight write: a file descriptor on POSIX, a HANDLE
    // on Windows; -1 (also INVALID_HANDLE_VALUE) when there is none.
    qintptr m_straight = -1;
    QString m_problem;
};
