#include "Session.h"

#include "Output.h"
#include "QcapEngine.h"
#include "SingleInstanceApp.h"

#include <QDir>

namespace {

// The lock that serialises changing runs; read-only runs never take it.
QString changeLockPath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("vexonctl-changes.lock"));
}

constexpr int closeTimeoutMs = 60000;

} // namespace

bool windowProgramRuns()
{
    SingleInstanceApp guard;
    return guard.anotherInstanceHoldsMarker();
}

Session::Session() = default;

Session::~Session()
{
    close();
}

ExitCode Session::open(Access access, Discovery discovery)
{
    if (access == Access::Changes && !lockChanges())
        return DeviceFailed;
    if (windowProgramRuns()) {
        output::error(QStringLiteral("The Vexon+ configuration tool is running; close its window "
                                     "first, so that only one program drives the devices."));
        return WindowRunning;
    }
    m_engine = std::make_unique<QcapEngine>(m_actions, AudioPlayback::Off);
    m_roster = std::make_unique<DeviceRoster>(m_actions, *m_engine);
    return discovery == Discovery::Search ? readBack() : Done;
}

ExitCode Session::readBack()
{
    if (m_roster->search())
        return Done;
    output::error(QStringLiteral("The devices did not answer in time."));
    return DeviceFailed;
}

ExitCode Session::openFor(Access access, const QString &name, const DeviceRecord *&device)
{
    if (const ExitCode refused = open(access))
        return refused;
    device = this->device(name);
    return device ? Done : DeviceFailed;
}

const DeviceRecord *Session::device(const QString &name)
{
    const DeviceRecord *found = m_roster->find(name);
    if (!found)
        output::error(QStringLiteral("No device \"%1\" is listed; \"vexonctl list\" shows the "
                                     "devices and their numbers.")
                          .arg(name));
    return found;
}

bool Session::lockChanges()
{
    m_changeLock = std::make_unique<QLockFile>(changeLockPath());
    // A run may change devices for minutes (a firmware update); only a lock
    // whose holder has died counts as stale.
    m_changeLock->setStaleLockTime(0);
    if (m_changeLock->tryLock(0))
        return true;
    output::error(QStringLiteral("Waiting for another vexonctl to finish changing devices."));
    if (m_changeLock->lock())
        return true;
    output::error(QStringLiteral("The lock file %1 cannot be taken.").arg(changeLockPath()));
    return false;
}

void Session::close()
{
    if (!m_engine)
        return;
    emit m_actions.exitApp();
    m_roster->waitForEngine(closeTimeoutMs);
    m_roster.reset();
    m_engine.reset();
}
