// set: every value checked first, then each one that differs from the device's
// written through the engine slot the window's action reaches; a write the
// device refused or a value it reads back other than written ends the command
// with the device failure.
#include "ChangeWriter.h"
#include "Commands.h"
#include "DeviceReport.h"
#include "Output.h"
#include "Session.h"
#include "SettingChanges.h"
#include "SettingPlan.h"
#include "SettingsText.h"

namespace {

void showPlan(const SettingPlan &plan, bool json)
{
    if (json)
        output::document(plan.json());
    else
        output::line(plan.lines().join(QLatin1Char('\n')));
}

} // namespace

ExitCode setSettings(const CommandLine &command)
{
    const QStringList assignments = command.words.mid(2);
    if (command.fromFile.isEmpty() == assignments.isEmpty()) {
        output::error(QStringLiteral("Give either SETTING=VALUE arguments or --from FILE."));
        return BadUsage;
    }
    QJsonObject fromFile;
    QString problem;
    // What can be checked without a device is, before any device is opened.
    if ((!command.fromFile.isEmpty() && !readSettingsObject(command.fromFile, fromFile, problem)) ||
        !checkSettingKeys(assignments, fromFile, problem)) {
        output::error(problem);
        return BadUsage;
    }

    Session session(command.whenBusy);
    const DeviceRecord *device = nullptr;
    // A dry run only reads, so it takes the reading lock.
    const Session::Access access =
        command.dryRun ? Session::Access::ReadOnly : Session::Access::Changes;
    if (const ExitCode refused = session.openFor(access, command.words.at(1), device,
                                                 Session::Discovery::SearchWithoutSignals))
        return refused;

    SettingParser parser(*device, command.force);
    bool valid = command.fromFile.isEmpty() ? true : parser.addObject(fromFile);
    for (const QString &assignment : assignments)
        valid = valid && parser.addArgument(assignment);
    if (!valid) {
        output::error(parser.problem());
        return BadUsage;
    }

    const DeviceRecord before = *device;
    const SettingPlan plan(before, parser.changes());
    if (command.dryRun || !plan.changesAnything()) {
        showPlan(plan, command.json);
        return Done;
    }

    if (const ExitCode failed = writeChanges(session, before, plan.writes()))
        return failed;

    // Every write was read back, and the engine's echoes of those readings are in
    // the record: the device is shown as it now reads without a second search.
    // Only its input signal, which the search before the writes did not wait
    // for, is waited for now.
    showPlan(plan, command.json);
    if (command.json)
        return Done;
    session.roster().awaitSignals();
    const DeviceRecord *changed = session.roster().device(before.number);
    output::line(QString());
    output::line(report::detailLines(changed ? *changed : before).join(QLatin1Char('\n')));
    return Done;
}
