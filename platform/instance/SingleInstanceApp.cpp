#include "SingleInstanceApp.h"

#include "OsServices.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

// Every build that must recognise another uses this same text.
const char SingleInstanceApp::fallbackInstanceKey[] = "TarvellVexonPlusConfigTool01";
static_assert(sizeof(SingleInstanceApp::fallbackInstanceKey) - 1 == 28,
              "the fallback key is 28 characters long");

namespace {

// The key may hold any character; a digest of it is always a valid file name.
QString markerPathFor(const QString &instanceKey)
{
    const QByteArray digest =
        QCryptographicHash::hash(instanceKey.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(QFileInfo(DeviceLock::path()).absolutePath())
        .filePath(QStringLiteral("vexon-window-") + QString::fromLatin1(digest) +
                  QStringLiteral(".lock"));
}

} // namespace

SingleInstanceApp::SingleInstanceApp()
    : m_markerPath(markerPathFor(instanceKeyFor(os::machineUuid()))), m_marker(m_markerPath)
{
}

QString SingleInstanceApp::instanceKeyFor(const QString &machineUuid)
{
    QString key = machineUuid;
    key.remove(QLatin1Char('-'));
    key = key.simplified();
    return key.isEmpty() ? QString::fromLatin1(fallbackInstanceKey) : key;
}

bool SingleInstanceApp::isFirstInstance(const QString &title)
{
    if (!m_marker.open())
        return false;
    // Of two starts at the same moment only one can take the lock.
    switch (m_marker.tryTake(DeviceLock::Mode::Exclusive)) {
    case DeviceLock::Attempt::Taken:
        return true;
    case DeviceLock::Attempt::Busy:
        m_marker.close();
        os::restoreRunningInstance(title, restoreAddress());
        return false;
    case DeviceLock::Attempt::Failed:
        break;
    }
    m_marker.close();
    return false;
}

bool SingleInstanceApp::anotherInstanceHoldsMarker()
{
    DeviceLock look(m_markerPath);
    return look.open() && look.tryTake(DeviceLock::Mode::Shared) == DeviceLock::Attempt::Busy;
}
