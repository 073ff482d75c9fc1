/*
 * Holds the part of SaveTarget that does not depend on the platform. The constructor sorts the
 * path into a kind: "-" is standard output, and any other path goes to the platform's classify().
 * write() dispatches on that kind, and the sentence helpers set m_problem for the caller to print.
 * A Refused target writes nothing and returns false.
 */
#include "SaveTarget.h"

#include <QSaveFile>

SaveTarget::SaveTarget(const QString &path) : m_path(path)
{
    if (m_path == QLatin1String("-"))
        m_kind = Kind::StandardOutput;
    else
        classify();
}

SaveTarget::~SaveTarget()
{
    // Releases the descriptor or handle that classify() may have opened for a straight write.
    closeStraight();
}

void SaveTarget::refuse(const QString &what)
{
    m_kind = Kind::Refused;
    m_problem = QStringLiteral("%1 is %2, so the EDID is not saved there.").arg(m_path, what);
}

// "looked at" or "opened".
void SaveTarget::cannot(const QString &what, const QString &reason)
{
    m_kind = Kind::Refused;
    m_problem = QStringLiteral("%1 cannot be %2: %3.").arg(m_path, what, reason);
}

bool SaveTarget::writeFailed(const QString &name, const QString &reason)
{
    m_problem = QStringLiteral("%1 could not be written: %2.").arg(name, reason);
    return false;
}

bool SaveTarget::write(const QByteArray &bytes)
{
    switch (m_kind) {
    case Kind::Replaced:
        return replace(bytes);
    case Kind::Straight:
        return writeStraight(bytes);
    case Kind::StandardOutput:
        return writeStandardOutput(bytes);
    case Kind::Refused:
        break;
    }
    return false;
}

bool SaveTarget::replace(const QByteArray &bytes)
{
    // Written beside the target and renamed over it: the old file stays whole
    // until the new one is.
    QSaveFile file(m_path);
    // When open or the full write fails, commit is never reached, and QSaveFile discards its
    // temporary file on destruction, leaving the target as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    m_problem =
        QStringLiteral("The file %1 cannot be written: %2.").arg(m_path, file.errorString());
    return false;
}
