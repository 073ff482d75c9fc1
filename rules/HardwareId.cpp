#include "HardwareId.h"

namespace {

// The four characters after marker, or from position 3 when it is missing
// (a failed search gives -1, and -1 + 4 = 3).
QString partAfter(const QString &path, const QString &marker)
{
    const int at = path.indexOf(marker);
    const int start = at < 0 ? 3 : at + marker.size();
    return path.mid(start, 4);
}

} // namespace

QString hardwareIdFromPath(const QString &upperCasePath)
{
    return partAfter(upperCasePath, QStringLiteral("VID_")) +
           partAfter(upperCasePath, QStringLiteral("PID_"));
}

QString devicePathFragment(const QString &hardwareId)
{
    return QStringLiteral("USB#VID_%1&PID_%2&").arg(hardwareId.left(4), hardwareId.right(4));
}
