#include "ChangeWriter.h"

#include "AudioInputChoice.h"
#include "EngineActions.h"
#include "Output.h"
#include "Session.h"
#include "WriteConfirmation.h"

#include <QTemporaryFile>

namespace {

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

} // namespace

ExitCode writeChanges(Session &session, const DeviceRecord &before, const SettingChanges &changes)
{
    // The engine takes an EDID as a file: the checked (and perhaps extended)
    // bytes are handed over in one that lives until the device has been read back.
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
    // The engine's answers changed the record this search made for the device;
    // no search ran since, so its number still names it.
    const DeviceRecord *answered = session.roster().device(before.number);
    const QStringList problems =
        confirmation.problems(before, answered ? *answered : before, changes);
    for (const QString &problem : problems)
        output::error(problem);
    return problems.isEmpty() ? Done : DeviceFailed;
}
