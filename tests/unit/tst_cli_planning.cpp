// How vexonctl plans its changes, without a device session: what "set" would
// write to a device as it was read (and the lines and JSON it shows for that),
// and what an "apply" document asks of each device of a fleet, merged from its
// entries and checked against every matched model before any plan is made.
#include "AudioInputChoice.h"
#include "DesiredState.h"
#include "DeviceRecord.h"
#include "DeviceReport.h"
#include "EngineActions.h"
#include "SettingChanges.h"
#include "SettingPlan.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The path is joined at compile time from the source-tree macro, so these tests read the EDID
// files from the source tree itself, not from a build or install folder.
const QString edidFolder = QStringLiteral(VEXON_SOURCE_DIR "/data/edid/");
// The bytes a plain "HDMI" record reports alongside preferred EDID 1; the plans show that pair as
// "Auto".
const QString autoEdidFile = edidFolder + QStringLiteral("EDID.TARVELL.bin");
// The 1080p file is what "HDMI, custom EDID" holds, so asking for it plans no write; the 720p file
// differs in bytes and is used wherever a different custom EDID is wanted.
const QString edid1080File =
    edidFolder + QStringLiteral("HD.EDID.TARVELL.KDV7302.HDMI.20220303_1920x1080p60.bin");
const QString edid720File =
    edidFolder + QStringLiteral("HD.EDID.TARVELL.KDV7302.HDMI.20220303_1280x720p60.bin");

// Returns the whole file; qFatal ends the run at once, so a missing data file cannot pass as an
// empty EDID that some comparison might still accept.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// A device as a search reads it. `kind` names its state: "HDMI" is the HDMI
// model at volume 50, audio input HDMI, isochronous, fixed output off,
// preferred EDID Auto, listed as "Vexon HD+" with firmware that takes a fixed
// output; the other kinds differ from it as their names say.
DeviceRecord device(const QString &kind, int number = 0,
                    const QString &serial = QStringLiteral("VXH2207000123"))
{
    // Fields not set here, such as the audio input and the transfer pipe, keep DeviceRecord's
    // defaults, which the plans below show as HDMI and Isochronous.
    DeviceRecord record;
    record.number = number;
    record.hardwareId = QStringLiteral("4F195300");
    record.deviceName = QStringLiteral("Vexon HD+");
    record.firmwareVersion = QStringLiteral("22.07.12");
    record.serialText = serial;
    // The six leading characters, the short form a device row shows; every serial used in this
    // file has at least six.
    record.serialNumber = serial.left(6);
    record.preferredEdid = 1;
    record.edid = fileBytes(autoEdidFile);
    record.volume = 50;
    // An output that is off still carries a mode; while it is off the plans show only "off",
    // whatever that mode is.
    record.output = FixedResolution{false, 1920, 1080, 60};
    if (kind == QLatin1String("SDI")) {
        record.hardwareId = QStringLiteral("4F195301");
        record.deviceName = QStringLiteral("Vexon SDI+");
    } else if (kind == QLatin1String("HDMI, custom EDID")) {
        // Preferred EDID 0 together with the bytes of a file is what the plans show as "Custom".
        record.preferredEdid = 0;
        record.edid = fileBytes(edid1080File);
    } else if (kind == QLatin1String("HDMI, output on")) {
        // On, and at 50 rather than the 60 the off output carries, so the row asking for
        // 1920x1080@50 is planned as unchanged.
        record.output = FixedResolution{true, 1920, 1080, 50};
    } else if (kind == QLatin1String("HDMI, bulk")) {
        // Pipe 1 is shown as Bulk; the default pipe is shown as Isochronous.
        record.transferPipe = 1;
    } else if (kind == QLatin1String("HDMI, volume unanswered")) {
        // A setting named in unanswered has no known value: the plan shows "unknown" as its old
        // value and writes it even when the request looks equal.
        record.unanswered.insert(QStringLiteral("volume"));
    } else if (kind == QLatin1String("HDMI, not in the camera list")) {
        // With no name, the plans show the old name as "unknown", so setting any name writes it.
        record.deviceName.clear();
    } else if (kind == QLatin1String("HDMI, old firmware")) {
        // Older than the 22.07.12 that the refusal in
        // aValueInvalidForOneMatchedModelRefusesTheDocument names as the least firmware for a
        // fixed output.
        record.firmwareVersion = QStringLiteral("22.06.01");
    } else if (kind == QLatin1String("HDMI, EDID blank")) {
        // The read was answered with a block of zeros, which no built-in file holds.
        record.edid.clear();
        record.preferredEdid = 0;
    } else if (kind == QLatin1String("HDMI, EDID unanswered")) {
        // No bytes and the read marked unanswered: the plan shows the EDID as unknown.
        record.edid.clear();
        record.unanswered.insert(QStringLiteral("edid"));
    } else if (kind != QLatin1String("HDMI")) {
        // An unknown kind stops the run, so a misspelt kind in a data row cannot quietly test the
        // plain HDMI record instead.
        qFatal("no device kind %s", qPrintable(kind));
    }
    return record;
}

// The settings a plan's writes touch, in the order they are sent.
QStringList writtenSettings(const SettingChanges &writes)
{
    // Each set member of SettingChanges adds its name; setPlansEachSetting compares this list, in
    // order, with the settings of the plan's JSON changes, so the JSON must list exactly the
    // writes and in this order.
    QStringList settings;
    if (writes.edidIndex)
        settings.append(QStringLiteral("edid"));
    if (writes.audioInput)
        settings.append(QStringLiteral("audio-input"));
    if (writes.volume)
        settings.append(QStringLiteral("volume"));
    if (writes.transferPipe)
        settings.append(QStringLiteral("transfer-pipe"));
    if (writes.name)
        settings.append(QStringLiteral("name"));
    if (writes.output)
        settings.append(QStringLiteral("output"));
    return settings;
}

// One member of set --json's "changes"; a null QJsonValue as from stands for a value the device
// did not give.
QJsonObject change(const char *setting, const QJsonValue &from, const QJsonValue &to)
{
    return QJsonObject{{QStringLiteral("setting"), QLatin1String(setting)},
                       {QStringLiteral("from"), from},
                       {QStringLiteral("to"), to}};
}

// Appended to every planned name change, including a change from "unknown".
const QString reconnectNote =
    QStringLiteral(" (the camera list shows a new name once the device "
                   "is plugged in again; until then it is written again)");

// A fleet: the HDMI model, the SDI model and an HDMI device with firmware too
// old for a fixed output, whose transfer pipe is bulk already.
QList<DeviceRecord> fleet()
{
    // The "HDMI, old firmware" kind changes only the firmware, so the bulk pipe is set afterwards;
    // this lets the hardware-ID rows show device 2's pipe as unchanged.
    DeviceRecord old = device(QStringLiteral("HDMI, old firmware"), 2, "CCC3333333333");
    old.transferPipe = 1;
    // Numbers 0 to 2 become the "Device N:" headings, and distinct serials let a serial match pick
    // out exactly one device.
    return {device(QStringLiteral("HDMI"), 0, "AAA1111111111"),
            device(QStringLiteral("SDI"), 1, "BBB2222222222"), old};
}

// The entries go under the "devices" key of the top-level object.
QByteArray document(const QJsonArray &entries)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("devices"), entries}}).toJson();
}

QJsonObject entry(const QJsonObject &match, const QJsonObject &settings)
{
    return QJsonObject{{QStringLiteral("match"), match}, {QStringLiteral("settings"), settings}};
}

QJsonObject serial(const char *text)
{
    return QJsonObject{{QStringLiteral("serial"), QLatin1String(text)}};
}

QJsonObject hardwareId(const char *text)
{
    return QJsonObject{{QStringLiteral("hardwareId"), QLatin1String(text)}};
}

// The document as "apply" reads it from a file.
std::optional<DesiredState> readDocument(const QByteArray &content, QString &problem)
{
    // The folder and its file are removed when this function returns, so DesiredState::read must
    // take all it needs from the file inside the call.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fleet.json"));
    QFile file(path);
    // A short write counts as a failure too, so a document is never read half-written.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    // On nullopt, problem holds the reason, which the callers print with QVERIFY2.
    return DesiredState::read(path, problem);
}

// What "apply" makes of a document for the fleet: every matched device's merged
// settings are checked first; the first refusal ("Device N: sentence") stops it,
// otherwise each matched device's plan, under "Device N:", in device order.
struct FleetOutcome
{
    // Each planned device's heading followed by its two-space-indented lines; empty when the
    // document is refused.
    QStringList plans;
    // Empty unless some matched device refused its merged settings.
    QString refusal;
};

std::optional<FleetOutcome> planFleet(const QByteArray &content, QString &problem)
{
    // A document that cannot be read comes back as nullopt, not as a refusal.
    const std::optional<DesiredState> desired = readDocument(content, problem);
    if (!desired)
        return std::nullopt;

    FleetOutcome outcome;
    QList<QPair<DeviceRecord, SettingChanges>> targets;
    // First pass: every device in the fleet is checked before any plan is made.
    for (const DeviceRecord &member : fleet()) {
        const std::optional<QJsonObject> settings = desired->settingsFor(member);
        // No entry matched this device: it is skipped and gets no heading at all.
        if (!settings)
            continue;
        // A parser per device, since whether a value is valid depends on that device's model and
        // firmware.
        SettingParser parser(member, false);
        if (!parser.addObject(*settings)) {
            // The first refusal in device order ends the run with plans still empty, so devices
            // after it are not checked at all.
            outcome.refusal =
                QStringLiteral("Device %1: %2").arg(member.number).arg(parser.problem());
            return outcome;
        }
        targets.append({member, parser.changes()});
    }
    // Reached only when every matched device accepted its merged settings.
    for (const auto &target : targets) {
        outcome.plans.append(QStringLiteral("Device %1:").arg(target.first.number));
        for (const QString &line : SettingPlan(target.first, target.second).lines())
            outcome.plans.append(QStringLiteral("  ") + line);
    }
    return outcome;
}

} // namespace

class TestCliPlanning : public QObject
{
    Q_OBJECT

private slots:
    void setPlansEachSetting_data();
    void setPlansEachSetting();
    void aDeviceFedItsOwnSettingsPlansNoWrite_data();
    void aDeviceFedItsOwnSettingsPlansNoWrite();
    void aNewAudioInputIsFollowedByTheVolume();
    void applyMergesTheEntriesThatMatchEachDevice_data();
    void applyMergesTheEntriesThatMatchEachDevice();
    void aValueInvalidForOneMatchedModelRefusesTheDocument_data();
    void aValueInvalidForOneMatchedModelRefusesTheDocument();
    void aDeviceThatDidNotOpenFailsOnlyAnEntryThatCouldNameIt_data();
    void aDeviceThatDidNotOpenFailsOnlyAnEntryThatCouldNameIt();
};

void TestCliPlanning::setPlansEachSetting_data()
{
    QTest::addColumn<QString>("kind"); // the device, see device()
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QJsonArray>("changes"); // set --json's "changes"; each one is written

    const QString hdmi = QStringLiteral("HDMI");
    QTest::newRow("volume equal") << hdmi << QStringList{"volume=50"}
                                  << QStringList{"volume: 50 (unchanged)"} << QJsonArray();
    // A plain difference gives one line with the old and new value and one change, which is
    // written.
    QTest::newRow("volume different")
        << hdmi << QStringList{"volume=80"} << QStringList{"volume: 50 -> 80"}
        << QJsonArray{change("volume", 50, 80)};
    // The record's unanswered volume outweighs the equal value: the old value is shown as unknown
    // and a null from goes into the JSON.
    QTest::newRow("a volume the device did not answer is written even if it looks equal")
        << "HDMI, volume unanswered" << QStringList{"volume=50"}
        << QStringList{"volume: unknown -> 50"} << QJsonArray{change("volume", QJsonValue(), 50)};
    // Audio input labels match whatever their letter case; the plan shows the label in its own
    // spelling.
    QTest::newRow("audio input equal, by its label in other letters")
        << hdmi << QStringList{"audio-input=hdmi"} << QStringList{"audio-input: HDMI (unchanged)"}
        << QJsonArray();
    QTest::newRow("audio input different")
        << hdmi << QStringList{"audio-input=Line in"} << QStringList{"audio-input: HDMI -> Line in"}
        << QJsonArray{change("audio-input", "HDMI", "Line in")};
    // The writer follows the new input with the volume it already has.
    QTest::newRow("new audio input, the volume asked equal")
        << hdmi << QStringList{"audio-input=2", "volume=50"}
        << QStringList{"audio-input: HDMI -> Mic in", "volume: 50 (unchanged)"}
        << QJsonArray{change("audio-input", "HDMI", "Mic in")};
    // The SDI model has inputs of its own, such as "SDI + Line in"; both settings differ, so both
    // are changes, listed input first.
    QTest::newRow("new audio input and a new volume")
        << "SDI" << QStringList{"audio-input=SDI + Line in", "volume=0"}
        << QStringList{"audio-input: SDI -> SDI + Line in", "volume: 50 -> 0"}
        << QJsonArray{change("audio-input", "SDI", "SDI + Line in"), change("volume", 50, 0)};
    // "BULK" matches Bulk regardless of case, so the bulk record plans no write.
    QTest::newRow("transfer pipe equal")
        << "HDMI, bulk" << QStringList{"transfer-pipe=BULK"}
        << QStringList{"transfer-pipe: Bulk (unchanged)"} << QJsonArray();
    QTest::newRow("transfer pipe different")
        << hdmi << QStringList{"transfer-pipe=bulk"}
        << QStringList{"transfer-pipe: Isochronous -> Bulk"}
        << QJsonArray{change("transfer-pipe", "Isochronous", "Bulk")};
    // The record's output is off with a mode of 1920x1080@60; off matches off and the mode is not
    // compared.
    QTest::newRow("output off, equal") << hdmi << QStringList{"output=off"}
                                       << QStringList{"output: off (unchanged)"} << QJsonArray();
    QTest::newRow("output switched on")
        << hdmi << QStringList{"output=1280x720@30"} << QStringList{"output: off -> 1280x720@30"}
        << QJsonArray{change("output", "off", "1280x720@30")};
    // Mode and rate both equal the output that is on, so nothing is written.
    QTest::newRow("output on, the same mode")
        << "HDMI, output on" << QStringList{"output=1920x1080@50"}
        << QStringList{"output: 1920x1080@50 (unchanged)"} << QJsonArray();
    QTest::newRow("output switched off") << "HDMI, output on" << QStringList{"output=off"}
                                         << QStringList{"output: 1920x1080@50 -> off"}
                                         << QJsonArray{change("output", "1920x1080@50", "off")};
    // Asking for off on firmware without a fixed output passes because it changes nothing; a mode
    // on that firmware is refused in aValueInvalidForOneMatchedModelRefusesTheDocument.
    QTest::newRow("output off on firmware without a fixed output, as it is")
        << "HDMI, old firmware" << QStringList{"output=off"}
        << QStringList{"output: off (unchanged)"} << QJsonArray();
    QTest::newRow("built-in EDID equal") << hdmi << QStringList{"edid=auto"}
                                         << QStringList{"edid: Auto (unchanged)"} << QJsonArray();
    // A resolution names a built-in EDID, whose label adds the scan and the rate: "1280x720p @60".
    QTest::newRow("built-in EDID different, by its resolution")
        << hdmi << QStringList{"edid=1280x720"} << QStringList{"edid: Auto -> 1280x720p @60"}
        << QJsonArray{change("edid", "Auto", "1280x720p @60")};
    // The file's bytes equal those the device holds, so the custom EDID is unchanged.
    QTest::newRow("custom EDID of the same bytes")
        << "HDMI, custom EDID" << QStringList{"edid=" + edid1080File}
        << QStringList{"edid: Custom (unchanged)"} << QJsonArray();
    // Both sides are labelled Custom, yet the bytes differ, so the plan writes the EDID.
    QTest::newRow("custom EDID of other bytes")
        << "HDMI, custom EDID" << QStringList{"edid=" + edid720File}
        << QStringList{"edid: Custom -> Custom"} << QJsonArray{change("edid", "Custom", "Custom")};
    // A built-in choice replaces the custom bytes, and the label moves from Custom to Auto.
    QTest::newRow("a built-in EDID over a custom one")
        << "HDMI, custom EDID" << QStringList{"edid=Auto"} << QStringList{"edid: Custom -> Auto"}
        << QJsonArray{change("edid", "Custom", "Auto")};
    // An unanswered EDID is shown as unknown, and any choice is written.
    QTest::newRow("an EDID the device did not answer")
        << "HDMI, EDID unanswered" << QStringList{"edid=auto"}
        << QStringList{"edid: unknown -> Auto"} << QJsonArray{change("edid", QJsonValue(), "Auto")};
    // Preferred EDID 0 with no bytes cannot be named either, so it is also shown as unknown.
    QTest::newRow("a built-in EDID on a device whose EDID is blank")
        << "HDMI, EDID blank" << QStringList{"edid=1920x1200"}
        << QStringList{"edid: unknown -> 1920x1200p @60"}
        << QJsonArray{change("edid", QJsonValue(), "1920x1200p @60")};
    // What "show" gives for such an EDID may be given back; it is listed in its place.
    QTest::newRow("an EDID shown as unknown, given back")
        << "HDMI, EDID blank" << QStringList{"volume=60", "edid=unknown"}
        << QStringList{"edid: unknown (unchanged)", "volume: 50 -> 60"}
        << QJsonArray{change("volume", 50, 60)};
    // The name is compared with the camera list's name exactly as it is spelled.
    QTest::newRow("name equal to the camera list's")
        << hdmi << QStringList{"name=Vexon HD+"} << QStringList{"name: Vexon HD+ (unchanged)"}
        << QJsonArray();
    // Names are compared with case: a lower-case spelling is a new name and carries the reconnect
    // note.
    QTest::newRow("name in other letters is another name")
        << hdmi << QStringList{"name=vexon hd+"}
        << QStringList{"name: Vexon HD+ -> vexon hd+" + reconnectNote}
        << QJsonArray{change("name", "Vexon HD+", "vexon hd+")};
    // With no name in the camera list the old name is unknown, and the new one is written.
    QTest::newRow("name of a device the camera list does not show")
        << "HDMI, not in the camera list" << QStringList{"name=Vexon HD+"}
        << QStringList{"name: unknown -> Vexon HD+" + reconnectNote}
        << QJsonArray{change("name", QJsonValue(), "Vexon HD+")};
    // The plan keeps the order the writes go in, whatever order they were given in.
    QTest::newRow("several settings, one of them different")
        << hdmi << QStringList{"output=off", "name=Vexon HD+", "transfer-pipe=bulk", "volume=50"}
        << QStringList{"volume: 50 (unchanged)", "transfer-pipe: Isochronous -> Bulk",
                       "name: Vexon HD+ (unchanged)", "output: off (unchanged)"}
        << QJsonArray{change("transfer-pipe", "Isochronous", "Bulk")};
}

void TestCliPlanning::setPlansEachSetting()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    QFETCH(QJsonArray, changes);

    // Number 0 and the default serial, which the number and serial checks below expect.
    const DeviceRecord before = device(kind);
    SettingParser parser(before, false);
    for (const QString &argument : arguments)
        QVERIFY2(parser.addArgument(argument), qPrintable(parser.problem()));
    const SettingPlan plan(before, parser.changes());

    QCOMPARE(plan.lines(), lines);
    const QJsonObject json = plan.json();
    QCOMPARE(json.value(QStringLiteral("changes")).toArray(), changes);
    // Both "changed" and changesAnything follow whether any change is listed.
    QCOMPARE(json.value(QStringLiteral("changed")), QJsonValue(!changes.isEmpty()));
    QCOMPARE(plan.changesAnything(), !changes.isEmpty());
    // Number 0 and serial VXH2207000123 are device()'s defaults, carried through into the JSON.
    QCOMPARE(json.value(QStringLiteral("number")), QJsonValue(0));
    QCOMPARE(json.value(QStringLiteral("serial")), QJsonValue("VXH2207000123"));
    // Exactly the settings shown as changes are written.
    QStringList changed;
    // The setting names of the expected changes, in the order the JSON lists them.
    for (const QJsonValue &each : changes)
        changed.append(each.toObject().value(QStringLiteral("setting")).toString());
    QCOMPARE(writtenSettings(plan.writes()), changed);
}

void TestCliPlanning::aDeviceFedItsOwnSettingsPlansNoWrite_data()
{
    QTest::addColumn<QString>("kind");
    // One row per device kind; the unanswered and blank kinds check that values shown as unknown
    // come back as no write.
    for (const char *kind :
         {"HDMI", "SDI", "HDMI, custom EDID", "HDMI, output on", "HDMI, volume unanswered",
          "HDMI, old firmware", "HDMI, EDID unanswered", "HDMI, EDID blank", "HDMI, bulk"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestCliPlanning::aDeviceFedItsOwnSettingsPlansNoWrite()
{
    QFETCH(QString, kind);
    const DeviceRecord before = device(kind);
    // "show --json" of the device, fed back to it as "set --from" does.
    const QJsonObject shown{{QStringLiteral("settings"), report::settings(before)}};
    SettingParser parser(before, false);
    QVERIFY2(parser.addObject(shown), qPrintable(parser.problem()));
    const SettingPlan plan(before, parser.changes());

    // Even unknown values round-trip to no write: the plan must list nothing to change.
    QVERIFY(!plan.changesAnything());
    QCOMPARE(writtenSettings(plan.writes()), QStringList());
    QCOMPARE(plan.json().value(QStringLiteral("changes")).toArray(), QJsonArray());
    // At least one line is required, so the loop below cannot pass on an empty plan.
    QVERIFY(!plan.lines().isEmpty());
    for (const QString &line : plan.lines())
        QVERIFY2(line.endsWith(QLatin1String(" (unchanged)")), qPrintable(line));
}

void TestCliPlanning::aNewAudioInputIsFollowedByTheVolume()
{
    // The device keeps a volume per input: the input chosen goes first, then
    // the volume, so the new input plays at the level the user has set.
    EngineActions actions;
    // Each emission is recorded as "id setting value", in the order the signals come.
    QStringList sent;
    // The connections are direct, because sender and receiver share this thread, so each emission
    // lands in sent before requestAudioInput returns.
    connect(&actions, &EngineActions::setDeviceAudioInput, this, [&](QVariant id, QVariant input) {
        sent.append(QStringLiteral("%1 audio-input %2").arg(id.toInt()).arg(input.toInt()));
    });
    connect(&actions, &EngineActions::setDeviceAudioVolume, this,
            [&](QVariant id, QVariant volume) {
                sent.append(QStringLiteral("%1 volume %2").arg(id.toInt()).arg(volume.toInt()));
            });
    // Device 3, input 2 and volume 50: the input goes first and the volume second, as compared
    // below.
    requestAudioInput(actions, 3, 2u, 50);
    QCOMPARE(sent, (QStringList{"3 audio-input 2", "3 volume 50"}));
}

void TestCliPlanning::applyMergesTheEntriesThatMatchEachDevice_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("plans"); // see planFleet(); a device not named is untouched

    // An empty match object names every device.
    const QJsonObject any;
    // One entry reaches all three devices; each heading lists only the settings that entry gives.
    QTest::newRow("an empty match is every device")
        << document({entry(any, {{QStringLiteral("volume"), 80}})})
        << QStringList{"Device 0:",          "  volume: 50 -> 80", "Device 1:",
                       "  volume: 50 -> 80", "Device 2:",          "  volume: 50 -> 80"};
    // The lower-case hardware ID matches 4F195300, which devices 0 and 2 share; device 2's pipe is
    // bulk already, so its line is unchanged.
    QTest::newRow("a hardware ID matches its model, in any letters")
        << document({entry(hardwareId("4f195300"), {{QStringLiteral("transfer-pipe"), "bulk"}})})
        << QStringList{"Device 0:", "  transfer-pipe: Isochronous -> Bulk",
                       "Device 2:", "  transfer-pipe: Bulk (unchanged)"};
    // Only device 1 carries this serial, and a name change adds the reconnect note.
    QTest::newRow("a serial matches its device alone")
        << document({entry(serial("BBB2222222222"), {{QStringLiteral("name"), "Studio B"}})})
        << QStringList{"Device 1:", "  name: Vexon SDI+ -> Studio B" + reconnectNote};
    // Both members of a match must hold: device 0 has this serial but the other hardware ID, so no
    // device is named and no plan is made.
    QTest::newRow("a serial and the hardware ID of another model match nothing")
        << document({entry(QJsonObject{{QStringLiteral("serial"), "AAA1111111111"},
                                       {QStringLiteral("hardwareId"), "4F195301"}},
                           {{QStringLiteral("volume"), 10}})})
        << QStringList();
    // Serials are compared exactly: the lower-case form of device 0's serial names nothing.
    QTest::newRow("a serial no device has matches nothing")
        << document({entry(serial("aaa1111111111"), {{QStringLiteral("volume"), 10}})})
        << QStringList();
    // Order decides, not how narrow a match is.
    QTest::newRow("a later entry for every device wins over an earlier one for a serial")
        << document({entry(serial("AAA1111111111"),
                           {{QStringLiteral("volume"), 90}, {QStringLiteral("output"), "off"}}),
                     entry(any, {{QStringLiteral("volume"), 40}})})
        << QStringList{"Device 0:",         "  volume: 50 -> 40", "  output: off (unchanged)",
                       "Device 1:",         "  volume: 50 -> 40", "Device 2:",
                       "  volume: 50 -> 40"};
    // Each device gets the union of its entries; the string "70" is taken as a volume, and each
    // plan lists its lines in write order, volume before transfer-pipe, not in entry order.
    QTest::newRow("settings of different entries add up")
        << document(
               {entry(any, {{QStringLiteral("transfer-pipe"), "bulk"}}),
                entry(hardwareId("4F195301"), {{QStringLiteral("audio-input"), "SDI + Mic in"}}),
                entry(serial("AAA1111111111"), {{QStringLiteral("volume"), "70"}})})
        << QStringList{"Device 0:",
                       "  volume: 50 -> 70",
                       "  transfer-pipe: Isochronous -> Bulk",
                       "Device 1:",
                       "  audio-input: SDI -> SDI + Mic in",
                       "  transfer-pipe: Isochronous -> Bulk",
                       "Device 2:",
                       "  transfer-pipe: Bulk (unchanged)"};
    // Values are checked once merged: what a later entry replaces is never checked.
    QTest::newRow("an earlier value a later entry replaces is not checked")
        << document({entry(any, {{QStringLiteral("volume"), 101}}),
                     entry(hardwareId("4F195300"), {{QStringLiteral("volume"), 70}}),
                     entry(hardwareId("4F195301"), {{QStringLiteral("volume"), 30}})})
        << QStringList{"Device 0:",          "  volume: 50 -> 70", "Device 1:",
                       "  volume: 50 -> 30", "Device 2:",          "  volume: 50 -> 70"};
    // Device 0 takes the later built-in choice and loses the custom bytes with it; device 2 keeps
    // Custom with the 720p bytes, which differ from its Auto EDID.
    QTest::newRow("a later EDID choice drops an earlier custom EDID's bytes")
        << document({entry(hardwareId("4F195300"),
                           {{QStringLiteral("edid"), "Custom"},
                            {QStringLiteral("edidData"), QString(fileBytes(edid720File).toHex())}}),
                     entry(serial("AAA1111111111"), {{QStringLiteral("edid"), "1920x1080"}})})
        << QStringList{"Device 0:", "  edid: Auto -> 1920x1080p @60",
                       "Device 2:", "  edid: Auto -> Custom"};
    // Off asks nothing of the firmware or the model, so all three devices accept it, device 2
    // included.
    QTest::newRow("an off output suits the device whose firmware has none")
        << document({entry(any, {{QStringLiteral("output"), "off"}})})
        << QStringList{"Device 0:", "  output: off (unchanged)",
                       "Device 1:", "  output: off (unchanged)",
                       "Device 2:", "  output: off (unchanged)"};
}

void TestCliPlanning::applyMergesTheEntriesThatMatchEachDevice()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, plans);
    QString problem;
    const std::optional<FleetOutcome> outcome = planFleet(content, problem);
    QVERIFY2(outcome, qPrintable(problem));
    // An empty refusal means every matched device accepted its merged settings.
    QCOMPARE(outcome->refusal, QString());
    QCOMPARE(outcome->plans, plans);
}

void TestCliPlanning::aValueInvalidForOneMatchedModelRefusesTheDocument_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("refusal");

    const QJsonObject any;
    // Device 0 accepts auto, but device 1 is the SDI model; the refusal names it, and the volume
    // it would also get is never planned.
    QTest::newRow("an EDID for every device")
        << document(
               {entry(any, {{QStringLiteral("volume"), 70}, {QStringLiteral("edid"), "auto"}})})
        << "Device 1: The preferred EDID can be set only on the HDMI model (hardware ID "
           "4F195300), not on device 1.";
    // "SDI" suits device 1, yet the hardware-ID entry gives it to devices 0 and 2 as well; device
    // 0 comes first in device order, so it is named, with the HDMI model's inputs.
    QTest::newRow("the SDI model's audio input by label, for its serial and every HDMI device")
        << document({entry(serial("BBB2222222222"), {{QStringLiteral("audio-input"), "SDI"}}),
                     entry(hardwareId("4F195300"), {{QStringLiteral("audio-input"), "SDI"}})})
        << "Device 0: audio-input must be one of \"HDMI\", \"Line in\", \"Mic in\", \"HDMI + "
           "Line in\", \"HDMI + Mic in\" or its index 0 to 4.";
    // Devices 0 and 1 would accept the mode; only device 2's firmware is too old for it.
    QTest::newRow("a fixed output for every device, one of them on old firmware")
        << document({entry(any, {{QStringLiteral("output"), "1280x720@30"}})})
        << "Device 2: Device 2 has firmware 22.06.01; a fixed output needs 22.07.12 or later.";
    // The later entry replaces device 1's good name with one holding a slash, which is not among
    // the listed characters; the other devices keep "Stage".
    QTest::newRow("a later entry's value for one model spoils an earlier good one")
        << document({entry(any, {{QStringLiteral("name"), "Stage"}}),
                     entry(hardwareId("4F195301"), {{QStringLiteral("name"), "Stage/left"}})})
        << "Device 1: name must be 1 to 30 characters of digits, ASCII letters, space and . + - "
           "_ *";
}

void TestCliPlanning::aValueInvalidForOneMatchedModelRefusesTheDocument()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, refusal);
    QString problem;
    const std::optional<FleetOutcome> outcome = planFleet(content, problem);
    QVERIFY2(outcome, qPrintable(problem));
    QCOMPARE(outcome->refusal, refusal);
    // Refused before any device's plan: nothing is written anywhere.
    QCOMPARE(outcome->plans, QStringList());
}

// The device that did not open has number 1, and only its hardware ID is known.
void TestCliPlanning::aDeviceThatDidNotOpenFailsOnlyAnEntryThatCouldNameIt_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("hardwareId"); // of the device that did not open
    QTest::addColumn<bool>("matched");

    const QJsonObject volume{{QStringLiteral("volume"), 10}};
    // An empty match could name any device, this one included.
    QTest::newRow("every device") << document({entry({}, volume)}) << "4F195301" << true;
    // Hardware IDs are compared regardless of case here too.
    QTest::newRow("its model") << document({entry(hardwareId("4f195301"), volume)}) << "4F195301"
                               << true;
    // The other model's hardware ID cannot name it.
    QTest::newRow("another model")
        << document({entry(hardwareId("4F195300"), volume)}) << "4F195301" << false;
    // Its serial text was never read, so no serial can name it.
    QTest::newRow("a serial, even with its model")
        << document({entry(QJsonObject{{QStringLiteral("serial"), "BBB2222222222"},
                                       {QStringLiteral("hardwareId"), "4F195301"}},
                           volume)})
        << "4F195301" << false;
    // One entry that could name it is enough, whatever the other entries name.
    QTest::newRow("one entry of several")
        << document({entry(serial("BBB2222222222"), volume), entry(hardwareId("4F195300"), volume),
                     entry(hardwareId("4F195301"), volume)})
        << "4F195301" << true;
}

void TestCliPlanning::aDeviceThatDidNotOpenFailsOnlyAnEntryThatCouldNameIt()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, hardwareId);
    QFETCH(bool, matched);
    QString problem;
    const std::optional<DesiredState> desired = readDocument(content, problem);
    QVERIFY2(desired, qPrintable(problem));
    // A number and a hardware ID are all that matchesUnopened gets for such a device.
    QCOMPARE(desired->matchesUnopened(UnopenedDevice{1, hardwareId}), matched);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCliPlanning)
#include "tst_cli_planning.moc"
