// The command groups. Each takes the parsed command line and returns the exit code.
#pragma once

#include "ExitCode.h"

#include <QString>
#include <QStringList>

// What a command does when another vexonctl holds the devices: wait for it,
// end at once because --no-wait asked so, or end at once because it never waits
// (metrics, which a timer runs again).
enum class WhenBusy { Wait, Refuse, NeverWait };

struct CommandLine
{
    QStringList words; // the command's words, the command name(s) first
    bool json = false;
    bool yes = false;
    bool force = false;
    bool allowUnchecked = false; // send a firmware file whose content cannot be checked
    bool dryRun = false;         // show the plan, write nothing
    WhenBusy whenBusy = WhenBusy::Wait;
    QString fromFile;
};

// Devices: list, show.
ExitCode listDevices(const CommandLine &command);
ExitCode showDevice(const CommandLine &command);
// Devices: watch, until interrupted.
ExitCode watchDevices(const CommandLine &command);
// Settings: set.
ExitCode setSettings(const CommandLine &command);
// Settings for every device: apply FILE.
ExitCode applyDocument(const CommandLine &command);
// EDID: edid save, edid check.
ExitCode saveEdid(const CommandLine &command);
ExitCode checkEdid(const CommandLine &command);
// Firmware: firmware check, firmware update, recover.
ExitCode checkFirmware(const CommandLine &command);
ExitCode updateFirmware(const CommandLine &command);
ExitCode recoverFirmware(const CommandLine &command);
// Metrics: the devices as Prometheus gauges; never waits.
ExitCode printMetrics(const CommandLine &command);
