// firmware check, firmware update and recover: the window's pre-flight first,
// then the window's update or recovery, followed to its end with the signals
// that would end the program held off.
#include "Commands.h"
#include "DeviceReport.h"
#include "EngineActions.h"
#include "FirmwareFile.h"
#include "FirmwareFileName.h"
#include "FirmwareImage.h"
#include "Output.h"
#include "ProgrammingGuard.h"
#include "ProgressFollower.h"
#include "QcapEngine.h"
#include "Session.h"
#include "Terminal.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {

QString checksumText(quint32 checksum)
{
    // Eight lowercase hex digits, zero padded: 0xBEEF gives "0x0000beef".
    return QStringLiteral("0x%1").arg(checksum, 8, 16, QLatin1Char('0'));
}

const QString uncheckedSentence =
    QStringLiteral("The content of a \"bit\" file (an FPGA bitstream) cannot be checked.");

// The keys depend on the outcome. A refused file gives file, ok and problem. A file that is not an
// image stops after kind, contentChecked and image. Only an image adds sections, the serial keys
// and the checksum.
QJsonObject checkObject(const QString &path, const FirmwareImageCheck &check)
{
    QJsonObject object{{QStringLiteral("file"), path}, {QStringLiteral("ok"), check.ok}};
    if (!check.ok) {
        object.insert(QStringLiteral("problem"), check.problem);
        return object;
    }
    object.insert(QStringLiteral("kind"), firmwareSuffix(check.kind));
    object.insert(QStringLiteral("contentChecked"), check.contentChecked);
    object.insert(QStringLiteral("image"), check.kind == FirmwareKind::Image);
    if (check.kind != FirmwareKind::Image)
        return object;
    object.insert(QStringLiteral("sections"), check.sections);
    // A negative serialDescriptor means the image has none; serialText is then left out rather
    // than written empty.
    object.insert(QStringLiteral("serialDescriptor"), check.serialDescriptor >= 0);
    if (check.serialDescriptor >= 0)
        object.insert(QStringLiteral("serialText"), check.serialText);
    object.insert(QStringLiteral("checksum"), checksumText(check.checksum));
    return object;
}

QStringList checkLines(const QString &path, const FirmwareImageCheck &check)
{
    // Every kind except Image returns a single line here. Image breaks out of the switch to the
    // detailed lines below.
    switch (check.kind) {
    case FirmwareKind::Bitstream:
        return {QStringLiteral("%1: a \"bit\" file. %2").arg(path, uncheckedSentence)};
    case FirmwareKind::IntelHex:
        return {QStringLiteral("%1: an Intel HEX (\"hex\") file").arg(path)};
    case FirmwareKind::NotFirmware:
        return {QStringLiteral("%1: not a firmware file the program knows; it is handed over "
                               "as it is.")
                    .arg(path)};
    case FirmwareKind::Image:
        break;
    }
    // checkFirmware calls this only when check.ok is true.
    return {QStringLiteral("%1: a sound boot image").arg(path),
            QStringLiteral("  Sections:          %1").arg(check.sections),
            QStringLiteral("  Serial descriptor: %1")
                .arg(check.serialDescriptor >= 0
                         ? QStringLiteral("present, \"%1\"").arg(check.serialText)
                         : QStringLiteral("none (the update keeps no serial number)")),
            QStringLiteral("  Checksum:          %1").arg(checksumText(check.checksum))};
}

// The pre-flight every command runs before a device sees the file. A file whose
// content cannot be checked goes only where the user said so.
bool passesPreflight(const QString &path, bool allowUnchecked)
{
    // The same check that firmware check prints, run again here, so update and recover refuse
    // exactly what firmware check would refuse.
    const FirmwareImageCheck check = checkFirmwareFile(path);
    if (!check.ok)
        output::error(
            QStringLiteral("The firmware file %1 is refused: %2").arg(path, check.problem));
    else if (!check.contentChecked && !allowUnchecked)
        output::error(uncheckedSentence +
                      QStringLiteral(" Give --allow-unchecked to send it anyway."));
    // When false, exactly one of the two messages above has been printed.
    return check.ok && (check.contentChecked || allowUnchecked);
}

// A person confirms on a terminal; a script says --yes.
ExitCode confirm(const CommandLine &command, const QString &question)
{
    if (command.yes)
        return Done;
    // Without a terminal the question cannot be answered, so the command fails with bad usage
    // instead of waiting on input.
    if (!standardInputIsTerminal()) {
        output::error(QStringLiteral("Standard input is not a terminal; give --yes to go ahead."));
        return BadUsage;
    }
    if (askYesNo(question))
        return Done;
    output::error(QStringLiteral("Nothing was done."));
    // Declining is exit code 1, not bad usage, since the command line itself was sound.
    return DeviceFailed;
}

ProgressFollower::Display displayFor(const CommandLine &command)
{
    if (command.json)
        return ProgressFollower::Display::JsonLines;
    // A progress bar is redrawn in place, so it is drawn only when standard error is a terminal;
    // otherwise no progress is shown.
    return standardErrorIsTerminal() ? ProgressFollower::Display::Bar
                                     : ProgressFollower::Display::None;
}

} // namespace

ExitCode checkFirmware(const CommandLine &command)
{
    const QString path = command.words.at(2);
    const FirmwareImageCheck check = checkFirmwareFile(path);
    if (command.json)
        output::document(checkObject(path, check));
    else if (check.ok)
        output::line(checkLines(path, check).join(QLatin1Char('\n')));
    if (!check.ok)
        output::error(
            QStringLiteral("The firmware file %1 is refused: %2").arg(path, check.problem));
    return check.ok ? Done : BadUsage;
}

ExitCode updateFirmware(const CommandLine &command)
{
    // The path is made absolute before every check, so the preflight, the path test, the question
    // and the engine all see the same full path.
    const QString path = QFileInfo(command.words.at(3)).absoluteFilePath();
    if (!passesPreflight(path, command.allowUnchecked))
        return BadUsage;
    // Both file checks come before the devices are opened, so a refused file never opens a device
    // for changes.
    if (!isVendorFirmwarePath(path)) {
        output::error(QStringLiteral("The window updates only from files whose path contains "
                                     "\"_Tarvell_\"; %1 does not.")
                          .arg(path));
        return BadUsage;
    }

    Session session(command.whenBusy);
    const DeviceRecord *device = nullptr;
    // Changes access. On Done, device points at the record chosen by the second word.
    if (const ExitCode refused =
            session.openFor(Session::Access::Changes, command.words.at(2), device))
        return refused;
    // Flashed without it, the device would lose its serial number for good.
    if (device->serialText.isEmpty()) {
        output::error(QStringLiteral("The device's serial number could not be read."));
        return DeviceFailed;
    }
    const QString question = QStringLiteral("Update the firmware of device %1, %2, with %3?")
                                 .arg(device->number)
                                 .arg(report::listName(*device), path);
    if (const ExitCode declined = confirm(command, question))
        return declined;

    const int id = device->number;
    // The follower is built before the emit, so it is already connected when the engine starts
    // reporting. Its filter accepts only readings for this device's number and ignores the second
    // argument.
    ProgressFollower follower(session.actions(), displayFor(command),
                              [id](int readingId, int) { return readingId == id; });
    // The guard lives until the function returns, so interrupt and end signals are held off from
    // the emit until follow has finished.
    const ProgrammingGuard guard;
    emit session.actions().updateFirmware(id, path);
    const ExitCode result = follower.follow();
    // A JSON run gets no closing sentence, so standard output keeps only JSON.
    if (result == Done && !command.json)
        output::line(QStringLiteral("Device %1 is updated; it starts the new firmware once it is "
                                    "plugged in again.")
                         .arg(id));
    return result;
}

ExitCode recoverFirmware(const CommandLine &command)
{
    // The recover command takes the file as its second word, unlike update, which takes it as its
    // fourth.
    const QString path = QFileInfo(command.words.at(1)).absoluteFilePath();
    // The kind check comes first, so a file of the wrong kind is refused with this reason before
    // the content is examined.
    if (!recoveryTakes(firmwareKindOf(path))) {
        output::error(QStringLiteral("A recovery takes only an \"img\" boot image, since the "
                                     "boot loader runs nothing else; %1 is not one.")
                          .arg(path));
        return BadUsage;
    }
    // A recovery never accepts unchecked content; --allow-unchecked is not consulted.
    if (!passesPreflight(path, false))
        return BadUsage;

    // No search: the registry stays empty, so the device that comes back is
    // opened as device 0, the id the engine also reports a failure with.
    Session session(command.whenBusy);
    // Discovery::None skips the search, as the comment above requires.
    if (const ExitCode refused = session.open(Session::Access::Changes, Session::Discovery::None))
        return refused;
    if (const ExitCode declined = confirm(
            command, QStringLiteral("Recover the device in its boot loader with %1?").arg(path)))
        return declined;

    // Checked after confirmation and before the guard is set up. An empty name means no tool is
    // missing.
    const QString missing = QcapEngine::missingRecoveryTool();
    if (!missing.isEmpty()) {
        output::error(
            QStringLiteral("The recovery cannot start: %1 is missing from the current folder.")
                .arg(missing));
        return DeviceFailed;
    }

    // The filter accepts readings for id 0 only, the number the recovered device and a failure are
    // reported with.
    ProgressFollower follower(session.actions(), displayFor(command),
                              [](int id, int) { return id == 0; });
    const ProgrammingGuard guard;
    emit session.actions().recoverFirmware(path);
    const ExitCode result = follower.follow();
    if (result == Done && !command.json)
        output::line(QStringLiteral("The device is recovered and updated."));
    return result;
}
