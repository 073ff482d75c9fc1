// set: every value checked first, then each written through the engine slot the
// window's action reaches; a write the device refused or a value it reads back
// other than written ends the command with the device failure.
#include "AudioInputChoice.h"
#include "Commands.h"
#include "DeviceReport.h"
#include "EngineActions.h"
#include "Output.h"
#include "Session.h"
#include "SettingChanges.h"
#include "WriteConfirmation.h"

#include <QFile>
#include <QJsonDocument>

namespace {

// A settings file is a small JSON object; anything larger is not one.
constexpr qint64 maxSettingsFileSize = 1024 * 1024;

bool readSettingsFile(const QString &path, QJsonObject &object, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("The settings file %1 cannot be read.").arg(path);
        return false;
    }
    const QByteArray content = file.read(maxSettingsFileSize + 1);
    if (content.size() > maxSettingsFileSize) {
        problem = QStringLiteral("The settings file %1 is larger than 1 MiB.").arg(path);
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (!document.isObject()) {
        problem = QStringLiteral("The settings file %1 is not a JSON object.").arg(path);
        return false;
    }
    object = document.object();
    return true;
}

// The window's order of writes.
void write(EngineActions &actions, const DeviceRecord &device, const SettingChanges &changes)
{
    const QVariant id(device.number);
    if (changes.edidIndex)
        emit actions.setPreferredEdid(id, *changes.edidIndex, changes.edidFile);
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
    if (!command.fromFile.isEmpty() && !readSettingsFile(command.fromFile, fromFile, problem)) {
        output::error(problem);
        return BadUsage;
    }

    Session session(command.whenBusy);
    const DeviceRecord *device = nullptr;
    if (const ExitCode refused =
            session.openFor(Session::Access::Changes, command.words.at(1), device))
        return refused;

    SettingParser parser(*device, command.force);
    bool valid = command.fromFile.isEmpty() ? true : parser.addObject(fromFile);
    for (const QString &assignment : assignments)
        valid = valid && parser.addArgument(assignment);
    if (!valid) {
        output::error(parser.problem());
        return BadUsage;
    }

    // Found again by its serial text, which a search cannot renumber.
    const QString name =
        device->serialText.isEmpty() ? QString::number(device->number) : device->serialText;
    const DeviceRecord before = *device;
    const WriteConfirmation confirmation(session.actions(), before.number);
    write(session.actions(), before, parser.changes());
    if (const ExitCode failed = session.awaitAnswers())
        return failed;
    // The engine's answers changed the record this search made for the device.
    const DeviceRecord *answered = session.roster().find(name);
    const QStringList problems =
        confirmation.problems(before, answered ? *answered : before, parser.changes());
    for (const QString &problem : problems)
        output::error(problem);
    if (!problems.isEmpty())
        return DeviceFailed;

    if (const ExitCode failed = session.readBack())
        return failed;
    const DeviceRecord *changed = session.roster().find(name);
    if (!changed) {
        output::error(QStringLiteral("The device did not come back after the change."));
        return DeviceFailed;
    }
    output::line(report::detailLines(*changed).join(QLatin1Char('\n')));
    return Done;
}
