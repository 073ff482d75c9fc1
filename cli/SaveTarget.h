// Where "edid save" may put its bytes. A regular file or a new path is replaced
// atomically; standard output ("-"), a terminal, /dev/null and a FIFO with a
// reader are written straight; every other kind of file is refused untouched
// (a disk, above all, is never opened).
#pragma once

#include <QByteArray>
#include <QString>

class SaveTarget
{
public:
    enum class Kind { Replaced, Straight, StandardOutput, Refused };

    // Looks at path without opening anything but a FIFO, which is opened
    // without blocking (and refused when no one reads it).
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
    void classify();
    void openStraight(int extraFlags);
    void refuse(const QString &what);
    bool writeStraight(int descriptor, const QString &name, const QByteArray &bytes);
    bool replace(const QByteArray &bytes);

    QString m_path;
    Kind m_kind = Kind::Refused;
    int m_descriptor = -1;
    QString m_problem;
};
