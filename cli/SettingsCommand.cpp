// set: every value checked first, then each one that differs from the device's
// written through the engine slot the window's action reaches; a write the
// device refused or a value it reads back other than written ends the command
// with the device failure.
#include "AudioInputChoice.h"
#include "Commands.h"
#include "DeviceReport.h"
#include "EngineActions.h"
#include "JsonKeys.h"
#include "Output.h"
#include "Session.h"
#include "SettingChanges.h"
#include "SettingPlan.h"
#include "WriteConfirmation.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryFile>

namespace {

// A settings file is a small JSON object; anything larger is not one.
constexpr qint64 maxSettingsFileSize = 1024 * 1024;

// What the sentences about a settings file call it.
QString settingsSource(const QString &path)
{
    return path == QLatin1String("-") ? QStringLiteral("The settings on standard input")
                                      : QStringLiteral("The settings in %1").arg(path);
}

// The settings file's text, or standard input's for "-".
bool readSettingsText(const QString &path, QByteArray &content, QString &problem)
{
    QFile file(path);
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : file.open(QIODevice::ReadOnly);
    if (!opened) {
        problem = settingsSource(path) + QStringLiteral(" cannot be read.");
        return false;
    }
    content = file.read(maxSettingsFileSize + 1);
    if (content.size() > maxSettingsFileSize) {
        problem = settingsSource(path) + QStringLiteral(" are larger than 1 MiB.");
        return false;
    }
    return true;
}

bool readSettingsFile(const QString &path, QJsonObject &object, QString &problem)
{
    QByteArray content;
    if (!readSettingsText(path, content, problem))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        problem = settingsSource(path) + QStringLiteral(" are not valid JSON: %1 at byte %2.")
                                             .arg(error.errorString())
                                             .arg(error.offset);
        return false;
    }
    if (!document.isObject()) {
        problem = settingsSource(path) + QStringLiteral(" are not a JSON object.");
        return false;
    }
    const QString repeated = firstRepeatedKey(content);
    if (!repeated.isEmpty()) {
        problem =
            settingsSource(path) + QStringLiteral(" give the key %1 more than once.").arg(repeated);
        return false;
    }
    object = document.object();
    return true;
}

// The window's order of writes. edidFile: where the EDID's bytes wait for the
// engine, for index 0.
void write(EngineActions &actions, const DeviceRecord &device, const SettingChanges &changes,
           const QString &edidFile)
{
    const QVariant id(device.number);
    if (changes.edidIndex)
        emit actions.setPreferredEdid(id, *changes.edidIndex,
                                      *changes.edidIndex == 0 ? edidFile : QString());
    if (changes.audioInput) {
        requestAudioInput(actions, id, *changes.audioInput, changes.volume.value_or(device.volume));
    } else if (changes.volume) {
        emit actions.setDeviceAudioVolume(id, *changes.volume);
    }
    if (changes.transferPipe)
        emit actions.setTransferPipe(id, *changes.transferPipe);
    if (changes.name)
        emit actions.setDeviceName(id, *changes.name);
    if (changes.output)
        emit actions.setFixedSingleCustomizedResolution(
            id, changes.output->enable, uint(changes.output->width), uint(changes.output->height),
            uint(changes.output->framerate));
}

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
    if ((!command.fromFile.isEmpty() && !readSettingsFile(command.fromFile, fromFile, problem)) ||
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

    // Found again by its serial text, which a search cannot renumber.
    const QString name =
        device->serialText.isEmpty() ? QString::number(device->number) : device->serialText;
    // The engine takes an EDID as a file: the checked (and perhaps extended)
    // bytes are handed over in one that lives until the device has been read back.
    const SettingChanges &changes = plan.writes();
    QTemporaryFile edidFile;
    if (changes.edidIndex == 0 &&
        (!edidFile.open() || edidFile.write(changes.edidBlock) != changes.edidBlock.size() ||
         !edidFile.flush())) {
        output::error(QStringLiteral("The EDID could not be handed to the device: %1.")
                          .arg(edidFile.errorString()));
        return DeviceFailed;
    }
    const WriteConfirmation confirmation(session.actions(), before.number);
    write(session.actions(), before, changes, edidFile.fileName());
    if (const ExitCode failed = session.awaitAnswers())
        return failed;
    // The engine's answers changed the record this search made for the device.
    const DeviceRecord *answered = session.roster().find(name).device;
    const QStringList problems =
        confirmation.problems(before, answered ? *answered : before, changes);
    for (const QString &problem : problems)
        output::error(problem);
    if (!problems.isEmpty())
        return DeviceFailed;

    // Every write was read back, and the engine's echoes of those readings are in
    // the record: the device is shown as it now reads without a second search.
    // Only its input signal, which the search before the writes did not wait
    // for, is waited for now.
    showPlan(plan, command.json);
    if (command.json)
        return Done;
    session.roster().awaitSignals();
    const DeviceRecord *changed = session.roster().find(name).device;
    output::line(QString());
    output::line(report::detailLines(changed ? *changed : before).join(QLatin1Char('\n')));
    return Done;
}
