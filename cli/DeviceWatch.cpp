/*
 * Keeps the session's devices open and prints a line each time one is unplugged, plugged in or
 * changes its input signal. run takes the roster's current list as the baseline in m_known and
 * listens for signal-status events. It then loops: waitUntil watches the search flag with
 * changeLookMs as its interval, and each pass steps aside for a waiting change, searches again, or
 * does nothing. reportAfter runs the search with m_searching set, which mutes live signal events,
 * then compares the new roster with m_known and makes the new list the baseline. Between searches,
 * onSignalStatus updates m_known in place.
 */
#include "DeviceWatch.h"

#include "Commands.h"
#include "DeviceRoster.h"
#include "EngineActions.h"
#include "Output.h"
#include "Session.h"
#include "Wait.h"

#include <QDateTime>
#include <QJsonObject>

#include <algorithm>

namespace {

// How often the watch looks whether a changing vexonctl waits for the devices.
constexpr int changeLookMs = 200;

// Two records are one device only when both serial text and hardware id match. The device number
// is not compared, so a device that gets a new number from a search is not reported as removed and
// arrived.
bool sameDevice(const DeviceRecord &a, const DeviceRecord &b)
{
    return a.serialText == b.serialText && a.hardwareId == b.hardwareId;
}

} // namespace

DeviceWatch::DeviceWatch(Session &session, bool json) : m_session(session), m_json(json)
{
    // The signal only sets the flag, so the search itself runs from run's loop rather than inside
    // the emitting call.
    connect(&m_changes, &DeviceChanges::searchDue, this, [this] { m_searchDue = true; });
}

ExitCode DeviceWatch::run()
{
    m_known = m_session.roster().devices();
    // The session's actions outlive its engines, so this holds across a step aside.
    connect(&m_session.actions(), &EngineActions::deviceSignalStatus, this,
            &DeviceWatch::onSignalStatus);
    output::error(QStringLiteral("Watching %1 devices; Ctrl+C ends.").arg(m_known.size()));
    for (;;) {
        waitUntil([this] { return m_searchDue; }, changeLookMs);
        // A waiting change comes before a due search. Because stepping aside leaves m_searchDue
        // set, the search still runs on a later pass. A pass with nothing to do returns Done and
        // the loop goes on; any other code ends run.
        const ExitCode result = Session::changeWaiting() ? stepAsideForChange()
                                : m_searchDue            ? searchAgain()
                                                         : Done;
        if (result != Done)
            return result;
    }
}

ExitCode DeviceWatch::searchAgain()
{
    // The flag is cleared before the read, so a searchDue emitted during the read sets it again
    // and causes one more pass instead of being lost.
    m_searchDue = false;
    return reportAfter([this] { return m_session.readBack(); });
}

ExitCode DeviceWatch::stepAsideForChange()
{
    output::error(QStringLiteral("Another vexonctl is changing the devices; the watch closes "
                                 "them until it has finished."));
    m_session.stepAside();
    // Resuming counts as a search, so devices plugged or unplugged while the other process worked
    // are reported against the listing from before the step aside.
    const ExitCode result = reportAfter([this] { return m_session.resume(); });
    if (result == Done)
        output::error(QStringLiteral("The change has finished; watching again."));
    return result;
}

ExitCode DeviceWatch::reportAfter(const std::function<ExitCode()> &search)
{
    // While the flag is set, onSignalStatus drops events, so a change that arrives during the
    // search is reported once, by the comparison below.
    m_searching = true;
    const ExitCode result = search();
    m_searching = false;
    if (result != Done)
        return result;
    // Example: known A (signal X) and B, now A (signal Y) and C. This prints "removed B", then
    // "arrived C" and "signal A"; removals always come first.
    const QList<DeviceRecord> now = m_session.roster().devices();
    for (const DeviceRecord &before : m_known)
        if (std::none_of(now.begin(), now.end(),
                         [&](const DeviceRecord &device) { return sameDevice(device, before); }))
            report(QStringLiteral("removed"), before);
    for (const DeviceRecord &device : now) {
        auto before = std::find_if(m_known.begin(), m_known.end(), [&](const DeviceRecord &known) {
            return sameDevice(device, known);
        });
        if (before == m_known.end())
            report(QStringLiteral("arrived"), device);
        else if (before->signal != device.signal)
            report(QStringLiteral("signal"), device);
    }
    // Replacing the list invalidates pointers from knownDevice. onSignalStatus uses them only
    // within one call.
    m_known = now;
    return Done;
}

void DeviceWatch::onSignalStatus(const QVariant &id, const QString &status)
{
    if (m_searching)
        return; // the search reports what differs once it has finished
    // The event's id is matched against device numbers in the last listing. An event for a device
    // not listed, or one that repeats the known signal, prints nothing.
    DeviceRecord *device = knownDevice(id.toInt());
    if (!device || device->signal == status)
        return;
    device->signal = status;
    report(QStringLiteral("signal"), *device);
}

DeviceRecord *DeviceWatch::knownDevice(int number)
{
    auto it = std::find_if(m_known.begin(), m_known.end(),
                           [&](const DeviceRecord &device) { return device.number == number; });
    return it == m_known.end() ? nullptr : &*it;
}

void DeviceWatch::report(const QString &event, const DeviceRecord &device)
{
    // UTC with milliseconds, so lines from different hosts sort by time.
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    if (m_json) {
        output::record({{QStringLiteral("time"), time},
                        {QStringLiteral("event"), event},
                        {QStringLiteral("number"), device.number},
                        {QStringLiteral("serial"), device.serialText},
                        {QStringLiteral("signal"), device.signal}});
    } else {
        output::line(QStringList{time, event, QString::number(device.number), device.serialText,
                                 device.signal}
                         .join(QLatin1Char('\t')));
    }
}

ExitCode watchDevices(const CommandLine &command)
{
    Session session(command.whenBusy);
    // A refusal from open ends the command with its code before any watching starts.
    if (const ExitCode refused = session.open(Session::Access::ReadOnly))
        return refused;
    DeviceWatch watch(session, command.json);
    return watch.run();
}
