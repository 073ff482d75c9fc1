// edid save and edid check.
#include "Commands.h"
#include "Edid.h"
#include "EdidSummary.h"
#include "Output.h"
#include "SaveTarget.h"
#include "Session.h"

#include <QJsonObject>

namespace {

// A summary that is not valid yields only file, size, valid and problem. A reader of this JSON
// must check valid before looking for the other keys.
QJsonObject summaryObject(const QString &path, qint64 size, const EdidSummary &summary)
{
    QJsonObject object{{QStringLiteral("file"), path},
                       {QStringLiteral("size"), size},
                       {QStringLiteral("valid"), summary.valid}};
    if (!summary.valid) {
        object.insert(QStringLiteral("problem"), summary.problem);
        return object;
    }
    object.insert(QStringLiteral("declaresAudio"), summary.declaresAudio);
    object.insert(QStringLiteral("declaresHdmi"), summary.declaresHdmi);
    object.insert(QStringLiteral("extendedWhenWritten"), summary.extendedWhenWritten);
    object.insert(QStringLiteral("manufacturer"), summary.manufacturer);
    object.insert(QStringLiteral("productName"), summary.productName);
    // The preferredTiming key is absent when the EDID declares no preferred timing; it is never
    // null.
    if (summary.hasPreferredTiming) {
        const EdidTiming &timing = summary.preferredTiming;
        object.insert(QStringLiteral("preferredTiming"),
                      QJsonObject{{QStringLiteral("width"), timing.width},
                                  {QStringLiteral("height"), timing.height},
                                  {QStringLiteral("refreshRate"), timing.refreshRate},
                                  {QStringLiteral("interlaced"), timing.interlaced}});
    }
    return object;
}

QString timingText(const EdidSummary &summary)
{
    if (!summary.hasPreferredTiming)
        return QStringLiteral("none");
    const EdidTiming &timing = summary.preferredTiming;
    // Example: 1920, 1080, progressive, 59.94 gives "1920x1080p @59.94". The rate always has two
    // decimals, so 60 gives "60.00".
    return QStringLiteral("%1x%2%3 @%4")
        .arg(timing.width)
        .arg(timing.height)
        .arg(timing.interlaced ? QLatin1Char('i') : QLatin1Char('p'))
        .arg(QString::number(timing.refreshRate, 'f', 2));
}

// Whether a source will send sound to a capture device with this EDID.
QString soundText(const EdidSummary &summary)
{
    // An EDID that the device extends gets this explanation instead of edidSoundWarning, because
    // the added block supplies the sound declaration.
    if (summary.extendedWhenWritten)
        return QStringLiteral("one block of 128 bytes; written to a device it is extended to "
                              "256 bytes with a CTA-861 block that declares HDMI and "
                              "2-channel audio");
    const QString warning = edidSoundWarning(summary);
    // An empty warning means the summary declares sound.
    return warning.isEmpty() ? QStringLiteral("declared") : warning;
}

} // namespace

ExitCode checkEdid(const CommandLine &command)
{
    const QString path = command.words.at(2);
    QByteArray content;
    const EdidSummary summary = summariseEdidFile(path, &content);
    if (command.json) {
        // The document is only held. When JSON results are on, a failed check makes conclude print
        // the error object instead, so an invalid file's summary does not reach standard output.
        output::document(summaryObject(path, content.size(), summary));
    } else if (summary.valid) {
        output::line(QStringLiteral("%1: a valid EDID").arg(path));
        output::line(QStringLiteral("  Manufacturer:     %1").arg(summary.manufacturer));
        output::line(QStringLiteral("  Product name:     %1").arg(summary.productName));
        output::line(QStringLiteral("  Preferred timing: %1").arg(timingText(summary)));
        output::line(QStringLiteral("  Audio and HDMI:   %1").arg(soundText(summary)));
    }
    // This runs in both modes, so the problem goes to standard error and becomes the first error
    // that a JSON run reports.
    if (!summary.valid)
        output::error(QStringLiteral("%1 is not a valid EDID file. %2").arg(path, summary.problem));
    // An invalid file is bad usage, not a device failure, because no device was involved.
    return summary.valid ? Done : BadUsage;
}

ExitCode saveEdid(const CommandLine &command)
{
    // The target is looked at before any device is opened, so a refused one
    // costs nothing and a FIFO's reader is known to be there.
    SaveTarget target(command.words.at(3));
    // A refused target returns before the Session is built, so no device is opened.
    if (target.kind() == SaveTarget::Kind::Refused) {
        output::error(target.problem());
        return BadUsage;
    }
    Session session(command.whenBusy);
    const DeviceRecord *device = nullptr;
    // SearchWithoutSignals is passed. On Done, device points at the chosen record; any other code
    // is returned unchanged.
    if (const ExitCode refused = session.openFor(Session::Access::ReadOnly, command.words.at(2),
                                                 device, Session::Discovery::SearchWithoutSignals))
        return refused;
    // Anything but exactly one block counts as no answer, including an empty array. The target is
    // left unwritten.
    if (device->edid.size() != edidBlockSize) {
        output::error(QStringLiteral("Device %1 did not answer the EDID read; nothing was saved.")
                          .arg(device->number));
        return DeviceFailed;
    }
    // The target was accepted earlier, so a failing write here is reported as a device failure
    // with the target's own reason.
    if (!target.write(device->edid)) {
        output::error(target.problem());
        return DeviceFailed;
    }
    return Done;
}
