#include "OsServices.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QWindow>

#include <cerrno>
#include <signal.h>

Q_LOGGING_CATEGORY(lcOs, "vexon.os")

namespace os {
namespace {

// The hardware UUID of the board when the system lets us read it, otherwise the
// installation's machine id: both are stable for the machine across runs.
const char *const machineIdFiles[] = {"/sys/class/dmi/id/product_uuid", "/etc/machine-id"};
// Either file holds one short line; anything longer is not an id.
constexpr qint64 maxMachineIdLength = 128;

QString readMachineIdFile(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.read(maxMachineIdLength + 1);
    if (text.size() > maxMachineIdLength)
        return {};
    return QString::fromLatin1(text).trimmed();
}

// How long a later start waits for the running instance to take its call. The
// socket is local, so a live listener answers at once.
constexpr int connectTimeoutMs = 1000;

} // namespace

// There is no COM here; worker threads need no per-thread set-up.
void initialiseThreadCom() {}
void uninitialiseThreadCom() {}

QString machineUuid()
{
    for (const char *path : machineIdFiles) {
        const QString id = readMachineIdFile(path);
        if (!id.isEmpty())
            return id;
    }
    return {};
}

void restoreRunningInstance(const QString &, const QString &address)
{
    // The connection itself is the request; the first instance needs no payload.
    QLocalSocket socket;
    socket.connectToServer(address);
    if (socket.waitForConnected(connectTimeoutMs)) {
        qCDebug(lcOs) << "asked the running instance to restore its window";
        socket.disconnectFromServer();
    } else {
        qCDebug(lcOs) << "no running instance window to restore:" << socket.errorString();
    }
}

void acceptRestoreRequests(QWindow *window, const QString &address)
{
    // Only the holder of the instance marker gets here, so a socket file left
    // behind by a killed earlier instance is stale and may be removed.
    QLocalServer::removeServer(address);
    auto *server = new QLocalServer(window);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server, &QLocalServer::newConnection, window, [server, window] {
        while (QLocalSocket *connection = server->nextPendingConnection()) {
            connection->deleteLater();
            window->showNormal();
            window->raise();
            window->requestActivate();
            qCDebug(lcOs) << "restored the window for a second start";
        }
    });
    if (server->listen(address))
        qCDebug(lcOs) << "listening for restore requests";
    else
        qCWarning(lcOs) << "cannot listen for restore requests:" << server->errorString();
}

bool isProcessRunning(qint64 processId)
{
    if (processId <= 0 || pid_t(processId) != processId)
        return false;
    // Signal 0 only asks whether the process exists; EPERM means it does.
    return ::kill(pid_t(processId), 0) == 0 || errno == EPERM;
}

} // namespace os
