#include "Session.h"

#include "Output.h"
#include "QcapEngine.h"
#include "SingleInstanceApp.h"

namespace {

constexpr int closeTimeoutMs = 60000;

} // namespace

bool windowProgramRuns()
{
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
    if (const ExitCode refused = lockDevices(access))
        return refused;
    if (windowProgramRuns()) {
        output::error(QStringLiteral("The Vexon+ configuration tool is running; close its window "
                                     "first, so that only one program drives the devices."));
        return WindowRunning;
    }
    m_engine = std::make_unique<QcapEngine>(m_actions, AudioPlayback::Off);
    m_roster = std::make_unique<DeviceRoster>(m_actions, *m_engine);
    return discovery == Discovery::None ? Done : readBack(discovery);
}

ExitCode Session::readBack(Discovery discovery)
{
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
    if (choice.ambiguous) {
        output::error(QStringLiteral("\"%1\" is one device's serial and another device's number; "
                                     "nothing was done.")
                          .arg(name));
        return BadUsage;
    }
    if (!device)
        output::error(QStringLiteral("No device \"%1\" is listed; \"vexonctl list\" shows the "
                                     "devices and their numbers.")
                          .arg(name));
    return device ? Done : DeviceFailed;
}

ExitCode Session::lockDevices(Access access)
{
    const DeviceLock::Mode mode =
        access == Access::Changes ? DeviceLock::Mode::Exclusive : DeviceLock::Mode::Shared;
    if (!m_deviceLock.open()) {
        output::error(m_deviceLock.problem());
        return DeviceFailed;
    }
    const DeviceLock::Attempt attempt = m_deviceLock.tryTake(mode);
    if (attempt == DeviceLock::Attempt::Taken)
        return Done;
    if (attempt == DeviceLock::Attempt::Busy && m_whenBusy == WhenBusy::Refuse) {
        output::error(QStringLiteral("Another vexonctl is using the devices, and --no-wait was "
                                     "given; nothing was done."));
        return DeviceFailed;
    }
    if (attempt == DeviceLock::Attempt::Busy) {
        output::notice(mode == DeviceLock::Mode::Shared
                           ? QStringLiteral("Waiting for another vexonctl to finish changing "
                                            "devices.")
                           : QStringLiteral("Waiting for other vexonctl runs to finish with the "
                                            "devices."));
        if (m_deviceLock.take(mode))
            return Done;
    }
    output::error(m_deviceLock.problem());
    return DeviceFailed;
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
