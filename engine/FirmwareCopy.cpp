#include "FirmwareCopy.h"

#include "OsServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

const QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions othersMask = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;

// The private copy folder: on Windows in the user's own application data, which
// only the user may enter; elsewhere in the user's runtime folder when the
// session has one (it belongs to the user and is closed to others), else in the
// user's cache folder, which the folder check below closes to others. Each
// process keeps its copies in a subfolder named by its id.
QString findCopiesFolder()
{
#ifdef _WIN32
    const auto location = QStandardPaths::AppLocalDataLocation;
#else
    // Without a session's runtime folder Qt would warn and make one in the
    // temporary folder; a command run from cron or a service has none.
    const auto location = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
                              ? QStandardPaths::GenericCacheLocation
                              : QStandardPaths::RuntimeLocation;
#endif
    const QString base = QStandardPaths::writableLocation(location);
    return base.isEmpty() ? QString() : base + QStringLiteral("/vexon-firmware");
}

QString copiesFolder()
{
    static const QString folder = findCopiesFolder();
    return folder;
}

bool isOwnedByThisUser(const QFileInfo &file)
{
#ifdef _WIN32
    Q_UNUSED(file)
    return true; // the user's application data folder is the user's own
#else
    return file.ownerId() == uint(geteuid());
#endif
}

// Makes the folder if needed and closes it to everyone but this user; false
// when it is not a plain folder of ours in the end.
bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, ownerOnlyFolder);
    const QFileInfo folder(path);
    return folder.isDir() && !folder.isSymLink() && !(folder.permissions() & othersMask) &&
           isOwnedByThisUser(folder);
}

} // namespace

std::unique_ptr<FirmwareCopy> FirmwareCopy::write(const QByteArray &content, const QString &suffix)
{
    const QString folder = copiesFolder();
    const QString processFolder =
        folder + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid());
    if (folder.isEmpty() || !makePrivateFolder(folder) || !makePrivateFolder(processFolder))
        return nullptr;
    const QString pattern = processFolder + QStringLiteral("/update-XXXXXX.") + suffix.toLower();
    std::unique_ptr<FirmwareCopy> copy(new FirmwareCopy(pattern));
    QTemporaryFile &file = copy->m_file;
    // A new file under a name no other file has, created for this user only.
    if (!file.open() || !file.setPermissions(ownerOnlyFile))
        return nullptr;
    if (file.write(content) != content.size() || !file.flush())
        return nullptr;
    file.close();
    return file.error() == QFileDevice::NoError ? std::move(copy) : nullptr;
}

void FirmwareCopy::removeAbandonedCopies()
{
    const QString folder = copiesFolder();
    if (folder.isEmpty())
        return;
    // A link is no process's folder: removing "through" it would empty the
    // folder it points to.
    const QStringList processes =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : processes) {
        bool isNumber = false;
        const qint64 processId = name.toLongLong(&isNumber);
        if (isNumber && !os::isProcessRunning(processId))
            QDir(folder + QLatin1Char('/') + name).removeRecursively();
    }
}
