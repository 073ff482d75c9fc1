/*
 * Holds the long help of each command and the two helpers that produce help text. commandNames and
 * commandHelp both read one shared static map keyed by command word, so a command added there
 * becomes both a known name and a help topic. generalHelp post-processes the text
 * QCommandLineParser generates, so the general help always names the program "vexonctl" whatever
 * path started it.
 */
#include "CommandHelp.h"

#include <QMap>

namespace {

// Built once, on first call, as a function-local static. Every caller gets a reference to the same
// map, with no copy per lookup.
const QMap<QString, QString> &helpTexts()
{
    // Each key is the command's first word only. "edid" and "firmware" share one text covering
    // both of their subcommands, so "help edid save" is not a topic of its own.
    static const QMap<QString, QString> texts{
        {QStringLiteral("list"),
         QStringLiteral("Usage: vexonctl list [--json] [--no-wait]\n"
                        "Lists the supported devices, one line each: number, name, hardware ID,\n"
                        "serial text and input signal, separated by tabs. A device that does not\n"
                        "open is named on standard error and makes the exit code 1.")},
        {QStringLiteral("show"),
         QStringLiteral("Usage: vexonctl show DEVICE [--json] [--no-wait]\n"
                        "Shows everything about one device: the list's fields, firmware, input\n"
                        "format and settings. A reading the device did not answer is \"unknown\"\n"
                        "(null in JSON). DEVICE is the list number or the full serial text.")},
        {QStringLiteral("watch"),
         QStringLiteral("Usage: vexonctl watch [--json] [--no-wait]\n"
                        "Keeps the devices open and prints one line per event until interrupted:\n"
                        "a device arrived, was removed, or its input signal changed (time, event,\n"
                        "number, serial text, signal). A changing vexonctl run goes first.")},
        {QStringLiteral("set"),
         QStringLiteral(
             "Usage: vexonctl set DEVICE SETTING=VALUE [SETTING=VALUE ...] [--force] [--dry-run]\n"
             "                    [--json] [--no-wait]\n"
             "       vexonctl set DEVICE --from SETTINGS.json|- [--force] [--dry-run] [--json]\n"
             "                    [--no-wait]\n"
             "Changes the settings whose value differs from the device's and lists each one\n"
             "as \"volume: 50 -> 80\" or \"volume: 50 (unchanged)\"; --dry-run lists them and\n"
             "writes nothing. Every value is checked first, and one invalid value writes\n"
             "nothing. A write the device refuses or reads back otherwise ends with exit\n"
             "code 1. --from takes a \"show --json\" document or an object of settings\n"
             "(\"-\": standard input). --force writes an EDID file that fails the check.\n"
             "Settings: edid=auto|1920x1200|...|1280x720|PATH.bin, audio-input=LABEL|INDEX,\n"
             "  volume=0..100, transfer-pipe=isochronous|bulk, name=TEXT, output=off|WxH@FPS.")},
        {QStringLiteral("apply"),
         QStringLiteral(
             "Usage: vexonctl apply FILE [--dry-run] [--json] [--no-wait]\n"
             "FILE is a JSON document {\"devices\": [{\"match\": {...}, \"settings\": {...}}]}.\n"
             "A match holds serial (the full serial text), hardwareId, both or nothing (every\n"
             "device); settings take the keys of \"set\". The entries that match a device are\n"
             "merged in order, a later one winning per setting, and every value is checked\n"
             "against each matched device before anything is written (exit code 2). Each\n"
             "matched device is then set as \"set\" sets it, and its plan is listed (--json:\n"
             "an array of \"set --json\" objects); devices no entry matches are left alone.\n"
             "A device that fails makes the exit code 1; the others are still set.\n"
             "--dry-run lists the plans and writes nothing.")},
        {QStringLiteral("edid"),
         QStringLiteral("Usage: vexonctl edid save DEVICE FILE [--no-wait]\n"
                        "       vexonctl edid check FILE [--json]\n"
                        "save writes the device's EDID (256 bytes) to FILE: a regular file is\n"
                        "replaced in one step; \"-\" (standard output), a terminal, /dev/null and\n"
                        "a FIFO with a reader are written straight; anything else is refused.\n"
                        "check tells whether FILE is a valid EDID and describes it.")},
        {QStringLiteral("firmware"),
         QStringLiteral(
             "Usage: vexonctl firmware check FILE [--json]\n"
             "       vexonctl firmware update DEVICE FILE [--yes] [--json] [--allow-unchecked]\n"
             "                                [--no-wait]\n"
             "check runs the pre-flight an update runs. update sends FILE (its path must\n"
             "contain \"_Tarvell_\") after a yes/no question, or with --yes; it cannot be\n"
             "interrupted. --allow-unchecked sends a file whose content cannot be checked.")},
        {QStringLiteral("recover"),
         QStringLiteral("Usage: vexonctl recover FILE.img [--yes] [--json] [--no-wait]\n"
                        "Brings back a device stuck in its boot loader and updates it with the\n"
                        "boot image FILE.img.")},
    };
    return texts;
}

} // namespace

// QMap keeps its keys sorted, so the names come out alphabetically ("apply", "edid", "firmware",
// "list", ...) with "help" appended last. Nothing in the map says "help", so it is never listed
// twice.
QStringList commandNames()
{
    return helpTexts().keys() << QStringLiteral("help");
}

// QMap::value returns a default-constructed, empty QString for a word that is not a key. Callers
// use that emptiness as the signal to fall back to the general help.
QString commandHelp(const QString &name)
{
    return helpTexts().value(name);
}

// `generated` is taken by value, so it can be edited in place and returned.
QString generalHelp(QString generated, const QString &startedAs)
{
    const QString usage = QStringLiteral("Usage: ");
    // Only a text that begins exactly with "Usage: " followed by the start path is rewritten. Any
    // other text is returned as it came. For example, with startedAs "/usr/local/bin/vexonctl",
    // "Usage: /usr/local/bin/vexonctl [options] command" becomes "Usage: vexonctl [options]
    // command": the replace begins after the 7 characters of "Usage: " and spans the path's
    // length.
    if (generated.startsWith(usage + startedAs))
        generated.replace(usage.size(), startedAs.size(), QStringLiteral("vexonctl"));
    return generated;
}
