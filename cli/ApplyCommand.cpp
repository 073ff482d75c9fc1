// apply: a desired state for every device. The whole document is checked, and
// every merged value against each matched device's model, before anything is
// written; then each matched device is set as "set" sets it, and a device
// that fails leaves the others applied.
#include "ChangeWriter.h"
#include "Commands.h"
#include "DesiredState.h"
#include "DeviceReport.h"
#include "Output.h"
#include "Session.h"
#include "SettingChanges.h"
#include "SettingPlan.h"

#include <QJsonArray>

#include <algorithm>
#include <vector>

namespace {

// A device with the changes its matching entries ask for.
struct Target
{
    DeviceRecord device;
    SettingChanges requested;
};

// "Device 0 (VXH2207000123)", or "Device 0" when its serial text was not read.
QString deviceHeading(const DeviceRecord &device)
{
    return device.serialText.isEmpty()
               ? QStringLiteral("Device %1").arg(device.number)
               : QStringLiteral("Device %1 (%2)").arg(device.number).arg(device.serialText);
}

// The device's heading, then its plan's lines indented under it.
QString planBlock(const DeviceRecord &device, const SettingPlan &plan)
{
    QStringList lines{deviceHeading(device) + QLatin1Char(':')};
    for (const QString &line : plan.lines())
        lines.append(QStringLiteral("  ") + line);
    return lines.join(QLatin1Char('\n'));
}

// The matched devices in device order, each with its checked changes; false
// with the sentence printed when a value does not suit a device.
bool matchedTargets(const DesiredState &desired, QList<DeviceRecord> devices,
                    std::vector<Target> &targets)
{
    std::sort(devices.begin(), devices.end(),
              [](const DeviceRecord &a, const DeviceRecord &b) { return a.number < b.number; });
    for (const DeviceRecord &device : devices) {
        const std::optional<QJsonObject> settings = desired.settingsFor(device);
        if (!settings)
            continue;
        SettingParser parser(device, false);
        if (!parser.addObject(*settings)) {
            output::error(QStringLiteral("%1: %2 Nothing was written.")
                              .arg(deviceHeading(device), parser.problem()));
            return false;
        }
        targets.push_back({device, parser.changes()});
    }
    return true;
}

// Fleets share one document: a serial text no device here has is no error.
void noteAbsentSerials(const DesiredState &desired, const QList<DeviceRecord> &devices)
{
    for (const QString &serial : desired.serials()) {
        const bool present =
            std::any_of(devices.cbegin(), devices.cend(),
                        [&](const DeviceRecord &device) { return device.serialText == serial; });
        if (!present)
            output::notice(QStringLiteral("No opened device has the serial text \"%1\"; its "
                                          "entries change nothing here.")
                               .arg(serial));
    }
}

} // namespace

ExitCode applyDocument(const CommandLine &command)
{
    QString problem;
    // The whole document is checked before any device is opened.
    const std::optional<DesiredState> desired = DesiredState::read(command.words.at(1), problem);
    if (!desired) {
        output::error(problem);
        return BadUsage;
    }

    Session session(command.whenBusy);
    // A dry run only reads, so it takes the reading lock.
    const Session::Access access =
        command.dryRun ? Session::Access::ReadOnly : Session::Access::Changes;
    if (const ExitCode refused = session.open(access, Session::Discovery::SearchWithoutSignals))
        return refused;

    const QList<DeviceRecord> devices = session.roster().devices();
    noteAbsentSerials(*desired, devices);
    std::vector<Target> targets;
    if (!matchedTargets(*desired, devices, targets))
        return BadUsage;

    ExitCode result = Done;
    for (const UnopenedDevice &device : session.roster().unopened()) {
        if (desired->matchesUnopened(device)) {
            output::error(report::unopenedSentence(device));
            result = DeviceFailed;
        }
    }
    if (targets.empty() && !command.json)
        output::line(QStringLiteral("No device matched the document."));

    QJsonArray plans;
    for (const Target &target : targets) {
        const SettingPlan plan(target.device, target.requested);
        if (!command.dryRun && plan.changesAnything() &&
            writeChanges(session, target.device, plan.writes()) != Done)
            result = DeviceFailed;
        if (command.json) {
            plans.append(plan.json());
            continue;
        }
        // Blocks apart by an empty line.
        if (&target != &targets.front())
            output::line(QString());
        output::line(planBlock(target.device, plan));
    }
    if (command.json)
        output::document(plans);
    return result;
}
