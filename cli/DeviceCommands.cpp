// list and show: what the window shows of each device, read the window's way.
#include "Commands.h"
#include "DeviceReport.h"
#include "Output.h"
#include "Session.h"

#include <QJsonArray>

// Opens the session read-only, because listing changes no device.
ExitCode listDevices(const CommandLine &command)
{
    Session session(command.whenBusy);
    // A code that tests true means the session was refused, and the command ends before the roster
    // is read.
    if (const ExitCode refused = session.open(Session::Access::ReadOnly))
        return refused;

    const QList<DeviceRecord> devices = session.roster().devices();
    const QList<UnopenedDevice> unopened = session.roster().unopened();
    // JSON mode puts the opened and the unopened devices in one document, while text mode prints a
    // line only for each opened one.
    if (command.json) {
        QJsonArray listed, failed;
        for (const DeviceRecord &device : devices)
            listed.append(report::listEntry(device));
        for (const UnopenedDevice &device : unopened)
            failed.append(QJsonObject{{QStringLiteral("number"), device.number},
                                      {QStringLiteral("hardwareId"), device.hardwareId}});
        output::document(
            {{QStringLiteral("devices"), listed}, {QStringLiteral("unopened"), failed}});
    } else {
        for (const DeviceRecord &device : devices)
            output::line(report::listLine(device));
    }
    // In both modes, each device that did not open is also written through output::error.
    for (const UnopenedDevice &device : unopened)
        output::error(report::unopenedSentence(device));
    // One unopened device makes the whole run DeviceFailed, even though the others were listed.
    return unopened.isEmpty() ? Done : DeviceFailed;
}

ExitCode showDevice(const CommandLine &command)
{
    Session session(command.whenBusy);
    const DeviceRecord *device = nullptr;
    // The second word names the device, and the pointer is used only when openFor did not refuse.
    if (const ExitCode refused =
            session.openFor(Session::Access::ReadOnly, command.words.at(1), device))
        return refused;
    if (command.json)
        output::document(report::details(*device));
    else
        output::line(report::detailLines(*device).join(QLatin1Char('\n')));
    return Done;
}
