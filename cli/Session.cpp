/*
 * Runs one command's device session. open() looks for the window program, takes the device lock
 * (shared for reading; exclusive, behind the change notice, for changing), looks for the window
 * again, then builds the engine and roster and may search. close() ends the engine through exitApp
 * and waits for it. stepAside() and resume() let a reading run let go of the devices and take them
 * back around another run's change. Busy locks are polled rather than waited on, so a window
 * started during the wait is seen.
 */
#include "Session.h"

#include "Output.h"
#include "QcapEngine.h"
#include "SingleInstanceApp.h"

#include <QThread>

namespace {

// Bound on how long the engine may take to answer, both when closing and in awaitAnswers.
constexpr int closeTimeoutMs = 60000;
// How often a waiting run looks at the lock again, and whether the window took it.
constexpr unsigned long lockPollMs = 100;

ExitCode refuseWhileTheWindowRuns()
{
    output::error(QStringLiteral("The Vexon+ configuration tool is running; close its window "
                                 "first, so that only one program drives the devices."));
    return WindowRunning;
}

} // namespace

bool windowProgramRuns()
{
    // Each call builds its own guard and asks it about the marker, so each call looks anew.
    SingleInstanceApp guard;
    return guard.anotherInstanceHoldsMarker();
}

Session::Session(WhenBusy whenBusy) : m_whenBusy(whenBusy) {}

Session::~Session()
{
    close();
}

ExitCode Session::open(Access access, Discovery discovery)
{
    // The window holds the device lock for its whole run: it is looked for
    // before the lock is waited on, and again once the lock is taken.
    if (windowProgramRuns())
        return refuseWhileTheWindowRuns();
    // A refusal comes back as a non-Done code whose reason has already been printed; Done falls
    // through.
    if (const ExitCode refused = lockDevices(access))
        return refused;
    // The window may have started while this run waited for the lock.
    if (windowProgramRuns())
        return refuseWhileTheWindowRuns();
    m_engine = std::make_unique<QcapEngine>(m_actions, AudioPlayback::Off);
    m_roster = std::make_unique<DeviceRoster>(m_actions, *m_engine);
    return discovery == Discovery::None ? Done : readBack(discovery);
}

ExitCode Session::readBack(Discovery discovery)
{
    // Search and SearchWithoutSignals both search, and only Search waits for the input signals;
    // None given here maps to Skipped as well.
    if (m_roster->search(discovery == Discovery::Search ? DeviceRoster::Signals::Awaited
                                                        : DeviceRoster::Signals::Skipped))
        return Done;
    output::error(QStringLiteral("The devices did not answer in time."));
    return DeviceFailed;
}

ExitCode Session::awaitAnswers()
{
    if (m_roster->waitForEngine(closeTimeoutMs))
        return Done;
    output::error(QStringLiteral("The devices did not answer in time."));
    return DeviceFailed;
}

ExitCode Session::openFor(Access access, const QString &name, const DeviceRecord *&device,
                          Discovery discovery)
{
    if (const ExitCode refused = open(access, discovery))
        return refused;
    const DeviceRoster::Choice choice = m_roster->find(name);
    device = choice.device;
    // Both ambiguities are answered with BadUsage before the missing-device case is looked at,
    // although device has already been assigned from the choice.
    if (choice.ambiguity == DeviceRoster::Ambiguity::SerialAndNumber) {
        output::error(QStringLiteral("\"%1\" is one device's serial and another device's number; "
                                     "nothing was done.")
                          .arg(name));
        return BadUsage;
    }
    if (choice.ambiguity == DeviceRoster::Ambiguity::SharedSerial) {
        output::error(QStringLiteral("\"%1\" is the serial of more than one device; name the "
                                     "device by its number. Nothing was done.")
                          .arg(name));
        return BadUsage;
    }
    if (!device)
        output::error(QStringLiteral("No device \"%1\" is listed; \"vexonctl list\" shows the "
                                     "devices and their numbers.")
                          .arg(name));
    // A name that matches nothing is DeviceFailed, not BadUsage.
    return device ? Done : DeviceFailed;
}

void Session::stepAside()
{
    close();
    // The engine is closed before the lock is let go, so this run no longer drives the devices
    // once a changing run can take them.
    m_deviceLock.close();
}

ExitCode Session::resume()
{
    // Queued behind the changing run's notice, so that this run does not take the
    // devices back before that one had them.
    if (!m_changeNotice.open() || !m_changeNotice.take(DeviceLock::Mode::Shared)) {
        output::error(m_changeNotice.problem());
        return DeviceFailed;
    }
    m_changeNotice.close();
    return open(Access::ReadOnly);
}

bool Session::changeWaiting()
{
    DeviceLock notice(DeviceLock::changeNoticePath());
    // A shared attempt is Busy while another run holds the notice exclusively, which a changing
    // run does from before it takes the device lock.
    return notice.open() && notice.tryTake(DeviceLock::Mode::Shared) == DeviceLock::Attempt::Busy;
}

ExitCode Session::lockDevices(Access access)
{
    // A changing run takes the notice first and the device lock second; while it waits for the
    // current readers, changeWaiting() already reports it.
    if (access == Access::Changes) {
        // An unusable device lock is reported as such, before the notice is taken.
        if (!m_deviceLock.open()) {
            output::error(m_deviceLock.problem());
            return DeviceFailed;
        }
        if (const ExitCode refused = take(m_changeNotice, DeviceLock::Mode::Exclusive))
            return refused;
        // The notice stays held while the device lock is taken, so reading runs calling resume()
        // queue behind it.
        return take(m_deviceLock, DeviceLock::Mode::Exclusive);
    }
    return take(m_deviceLock, DeviceLock::Mode::Shared);
}

ExitCode Session::take(DeviceLock &lock, DeviceLock::Mode mode)
{
    if (!lock.open()) {
        output::error(lock.problem());
        return DeviceFailed;
    }
    // One attempt first. If it is Busy, a running window explains it and the run is refused.
    // Otherwise a mode other than Wait fails with its message, and Wait prints a notice and polls
    // every 100 ms.
    DeviceLock::Attempt attempt = lock.tryTake(mode);
    if (attempt == DeviceLock::Attempt::Busy && windowProgramRuns())
        return refuseWhileTheWindowRuns();
    if (attempt == DeviceLock::Attempt::Busy && m_whenBusy != WhenBusy::Wait) {
        output::error(m_whenBusy == WhenBusy::Refuse
                          ? QStringLiteral("Another vexonctl is using the devices, and --no-wait "
                                           "was given; nothing was done.")
                          : QStringLiteral("Another vexonctl is using the devices; they were not "
                                           "read."));
        return DeviceFailed;
    }
    // A shared take is held off only by an exclusive holder, a changer; an exclusive take is also
    // held off by readers. Hence the two wordings.
    if (attempt == DeviceLock::Attempt::Busy)
        output::notice(mode == DeviceLock::Mode::Shared
                           ? QStringLiteral("Waiting for another vexonctl to finish changing "
                                            "devices.")
                           : QStringLiteral("Waiting for other vexonctl runs to finish with the "
                                            "devices."));
    // Looked at again and again rather than waited on, so that a window started
    // meanwhile, which holds the lock until it ends, is seen.
    while (attempt == DeviceLock::Attempt::Busy) {
        QThread::msleep(lockPollMs);
        if (windowProgramRuns())
            return refuseWhileTheWindowRuns();
        attempt = lock.tryTake(mode);
    }
    // Any result other than Taken or Busy is a failure that the lock describes.
    if (attempt == DeviceLock::Attempt::Taken)
        return Done;
    output::error(lock.problem());
    return DeviceFailed;
}

void Session::close()
{
    // Without an engine (never opened, or already closed) there is nothing to stop, so stepAside()
    // followed by the destructor closes once.
    if (!m_engine)
        return;
    emit m_actions.exitApp();
    // The engine is given time to act on exitApp and close the devices before the roster, and then
    // the engine, are destroyed.
    m_roster->waitForEngine(closeTimeoutMs);
    m_roster.reset();
    m_engine.reset();
}
