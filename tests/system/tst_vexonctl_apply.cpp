// vexonctl apply on simulated worlds: which device receives which write (the
// journal), nothing written anywhere when one value does not suit one matched
// device, the plan it prints, and a failing device that leaves the others set.
#include "VexonctlSandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Path of a built-in EDID file in the build tree; its bytes serve only as the custom EDID data
// that a later entry must override.
const QString builtInAuto = QStringLiteral(VEXON_BINARY_DIR "/bin/EDID.TARVELL.bin");
// Path of the EDID file whose hex bytes are expected as the final EDID write once the 1280x720
// entry wins.
const QString builtIn720 =
    QStringLiteral(VEXON_BINARY_DIR "/bin/HD.EDID.TARVELL.KDV7302.HDMI.20220303_1280x720p60.bin");

// Builds one entry of the apply document; an empty match is left out entirely, and the tests rely
// on such an entry matching every device in the sandbox.
QJsonObject entry(const QJsonObject &match, const QJsonObject &settings)
{
    QJsonObject object{{QStringLiteral("settings"), settings}};
    if (!match.isEmpty())
        object.insert(QStringLiteral("match"), match);
    return object;
}

// Wraps the entries in the top-level object under devices and serialises it as indented JSON, the
// same bytes the program reads from fleet.json.
QByteArray document(const QJsonArray &entries)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("devices"), entries}}).toJson();
}

// Takes the device object by value and returns the changed copy, so one base device can be reused
// with different extra keys such as properties, failProperties or ignoreWrites.
QJsonObject with(QJsonObject device, const QString &key, const QJsonValue &value)
{
    device.insert(key, value);
    return device;
}

// Writes the document into the sandbox and applies it.
FinishedProgram apply(CtlSandbox &sandbox, const QByteArray &content,
                      const QStringList &options = {})
{
    // Every call writes the same fleet.json, so a second apply in the same sandbox replaces the
    // earlier document instead of adding a file.
    const QString path = sandbox.filePath(QStringLiteral("fleet.json"));
    writeFile(path, content);
    return sandbox.ctl(QStringList{QStringLiteral("apply"), path} + options);
}

} // namespace

// Each test builds a sandbox of simulated devices, writes a document, runs vexonctl apply and
// checks the exit code, both output streams and the writes recorded in the sandbox's journal;
// QtTest runs each _data slot first to fill the rows of the slot with the same name.
class VexonctlApplyTest : public QObject
{
    Q_OBJECT

private slots:
    void overlappingEntriesMergeInOrder();
    void theJsonPlanHasOneObjectPerMatchedDevice();
    void aLaterEdidDropsAnEarlierCustomEdidsBytes();
    void aValueInvalidForOneMatchedDeviceWritesNothing_data();
    void aValueInvalidForOneMatchedDeviceWritesNothing();
    void dryRunPrintsThePlanAndWritesNothing_data();
    void dryRunPrintsThePlanAndWritesNothing();
    void aDryRunSharesTheLockWithReadingRuns();
    void devicesNoEntryMatchesAreLeftAlone_data();
    void devicesNoEntryMatchesAreLeftAlone();
    void aFailingDeviceLeavesTheOthersApplied_data();
    void aFailingDeviceLeavesTheOthersApplied();
    void aDocumentOnStandardInput();
    void badDocumentsOpenNoDevice_data();
    void badDocumentsOpenNoDevice();
};

// Two HDMI devices and one SDI device; the SDI one is bulk already.
const QJsonArray threeDevices{device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                     QStringLiteral("AAA1111111111")),
                              device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                     QStringLiteral("BBB2222222222")),
                              with(device(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"),
                                          QStringLiteral("CCC3333333333")),
                                   QStringLiteral("properties"),
                                   QJsonObject{{QStringLiteral("10"), 0}})};

// Every device, then the HDMI model (its hardware ID in small letters), then
// one device by serial; an entry whose serial and hardware ID belong to
// different devices matches none.
const QJsonArray overlappingEntries{
    entry({}, {{QStringLiteral("volume"), 60}, {QStringLiteral("transfer-pipe"), "bulk"}}),
    entry({{QStringLiteral("hardwareId"), "4f195300"}}, {{QStringLiteral("volume"), 80}}),
    entry({{QStringLiteral("serial"), "BBB2222222222"}}, {{QStringLiteral("volume"), "100"}}),
    entry({{QStringLiteral("serial"), "BBB2222222222"}, {QStringLiteral("hardwareId"), "4F195301"}},
          {{QStringLiteral("volume"), 0}})};

// Device 0 receives 60 and then 80 from the lower-case hardware ID entry, ending at 80; device 1
// ends at 100, given as the text "100"; device 2 keeps 60, because only the every-device entry
// matches it and the last entry matches no device.
void VexonctlApplyTest::overlappingEntriesMergeInOrder()
{
    // The SDI device starts with property 10 at 0, so it gets no transfer-pipe write and the plan
    // prints Bulk (unchanged) for it.
    CtlSandbox sandbox(threeDevices);
    const FinishedProgram result = apply(sandbox, document(overlappingEntries));
    // The error stream goes into the failure message, so a non-zero exit shows why the run failed.
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    QCOMPARE(result.standardError, QString());
    // 60 -> 87, 80 -> 108, 100 -> 128 on the device's scale.
    QCOMPARE(sandbox.writes(),
             (QStringList{"0 251,108", "0 10,0", "1 251,128", "1 10,0", "2 251,87"}));
    // The printed plan shows only the final value for each setting (for example 50 -> 80 for
    // device 0), not the 60 from the earlier entry that was overridden.
    QCOMPARE(result.standardOutput, QStringLiteral("Device 0 (AAA1111111111):\n"
                                                   "  volume: 50 -> 80\n"
                                                   "  transfer-pipe: Isochronous -> Bulk\n"
                                                   "\n"
                                                   "Device 1 (BBB2222222222):\n"
                                                   "  volume: 50 -> 100\n"
                                                   "  transfer-pipe: Isochronous -> Bulk\n"
                                                   "\n"
                                                   "Device 2 (CCC3333333333):\n"
                                                   "  volume: 50 -> 60\n"
                                                   "  transfer-pipe: Bulk (unchanged)\n"));
}

// The same merge as the text test, checked through the --json plan; the run with --json still
// writes to the devices.
void VexonctlApplyTest::theJsonPlanHasOneObjectPerMatchedDevice()
{
    CtlSandbox sandbox(threeDevices);
    const FinishedProgram result = apply(sandbox, document(overlappingEntries), {"--json"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    const QJsonDocument plan = QJsonDocument::fromJson(result.standardOutput.toUtf8());
    QVERIFY2(plan.isArray(), qPrintable(result.standardOutput));
    // Builds one change record in the form the JSON plan uses for each changed setting.
    const auto change = [](const char *setting, const QJsonValue &from, const QJsonValue &to) {
        return QJsonObject{{QStringLiteral("setting"), QLatin1String(setting)},
                           {QStringLiteral("from"), from},
                           {QStringLiteral("to"), to}};
    };
    // The changed flag is true exactly when the changes array is non-empty, so a device whose
    // settings all stay the same would appear with changed false.
    const auto object = [](int number, const char *serial, const QJsonArray &changes) {
        return QJsonObject{{QStringLiteral("number"), number},
                           {QStringLiteral("serial"), QLatin1String(serial)},
                           {QStringLiteral("changed"), !changes.isEmpty()},
                           {QStringLiteral("changes"), changes}};
    };
    // Device 2 lists only the volume change: the unchanged transfer-pipe that the text plan prints
    // is left out of the JSON.
    QCOMPARE(
        plan.array(),
        (QJsonArray{
            object(0, "AAA1111111111",
                   {change("volume", 50, 80), change("transfer-pipe", "Isochronous", "Bulk")}),
            object(1, "BBB2222222222",
                   {change("volume", 50, 100), change("transfer-pipe", "Isochronous", "Bulk")}),
            object(2, "CCC3333333333", {change("volume", 50, 60)})}));
    // The same five writes as in the text run: two each for devices 0 and 1, and only the volume
    // write for device 2.
    QCOMPARE(sandbox.writes().size(), 5);
}

// Both entries match the HDMI device by hardware ID; the second entry's EDID replaces the first,
// so the custom bytes must appear in no write.
void VexonctlApplyTest::aLaterEdidDropsAnEarlierCustomEdidsBytes()
{
    // The default world, where device 0 is the HDMI model with hardware ID 4F195300, so only
    // device 0 is written.
    CtlSandbox sandbox;
    const QByteArray edid720 = fileContent(builtIn720);
    const QByteArray custom = fileContent(builtInAuto);
    // The custom EDID goes in as hex text under edidData, beside edid set to Custom.
    const FinishedProgram result =
        apply(sandbox, document({entry({{QStringLiteral("hardwareId"), "4F195300"}},
                                       {{QStringLiteral("edid"), "Custom"},
                                        {QStringLiteral("edidData"), QString(custom.toHex())}}),
                                 entry({{QStringLiteral("hardwareId"), "4F195300"}},
                                       {{QStringLiteral("edid"), "1280x720"}})}));
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    // The final write carries the 1280x720 file's bytes in hex; finding the custom file's hex here
    // instead would mean the earlier entry's data had leaked through.
    QCOMPARE(sandbox.writes(), (QStringList{"0 978,1", "0 968,0",
                                            "0 965,256 " + QString::fromLatin1(edid720.toHex())}));
}

// Each row gives a document in which every value is valid for some matched device but not for one
// of them, and the start of the error expected on the error stream.
void VexonctlApplyTest::aValueInvalidForOneMatchedDeviceWritesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("sentence");
    // The default world: device 0 the HDMI model, device 1 the SDI model.
    QTest::newRow("an EDID for every device")
        << document({entry({}, {{QStringLiteral("volume"), 70}, {QStringLiteral("edid"), "auto"}})})
        << "Device 1 (VXS2207000456): The preferred EDID can be set only on the HDMI model";
    // The volume for both devices is valid, yet device 0 must get no volume write either, because
    // device 1's output value is rejected.
    QTest::newRow("an output too wide for one device")
        << document({entry({}, {{QStringLiteral("volume"), 70}}),
                     entry({{QStringLiteral("serial"), "VXS2207000456"}},
                           {{QStringLiteral("output"), "1922x1080@60"}})})
        << "Device 1 (VXS2207000456): output must be off or WIDTHxHEIGHT@FPS";
    // The error names device 0, the HDMI model; the list of allowed inputs after "must be one of"
    // is not checked, because only the start of the error is compared.
    QTest::newRow("the SDI model's audio input for every device")
        << document({entry({}, {{QStringLiteral("audio-input"), "SDI"}})})
        << "Device 0 (VXH2207000123): audio-input must be one of";
    // 101 is the first value past the accepted 0 to 100 range; the entry matches device 1 by
    // hardware ID only.
    QTest::newRow("a later entry's bad volume")
        << document({entry({}, {{QStringLiteral("volume"), 70}}),
                     entry({{QStringLiteral("hardwareId"), "4F195301"}},
                           {{QStringLiteral("volume"), 101}})})
        << "Device 1 (VXS2207000456): volume must be a whole number from 0 to 100.";
}

// Exit code 2 with an empty standard output and an empty journal shows that validation covers
// every matched device before any write.
void VexonctlApplyTest::aValueInvalidForOneMatchedDeviceWritesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, sentence);
    CtlSandbox sandbox;
    const FinishedProgram result = apply(sandbox, content);
    QCOMPARE(result.exitCode, 2);
    // startsWith leaves the end of the message free, so a row can give only the part it cares
    // about.
    QVERIFY2(result.standardError.startsWith(sentence), qPrintable(result.standardError));
    QCOMPARE(result.standardOutput, QString());
    QCOMPARE(sandbox.writes(), QStringList());
}

// The same plan is checked as text and as JSON; in both, nothing may be written.
void VexonctlApplyTest::dryRunPrintsThePlanAndWritesNothing_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("plan");
    // Device 1 already uses isochronous, so the text plan shows it as unchanged, and the JSON plan
    // leaves it out.
    QTest::newRow("text") << QStringList{"--dry-run"}
                          << "Device 0 (VXH2207000123):\n"
                             "  volume: 50 -> 80\n"
                             "\n"
                             "Device 1 (VXS2207000456):\n"
                             "  volume: 50 -> 80\n"
                             "  transfer-pipe: Isochronous (unchanged)\n";
    // The expected JSON is compact with its keys in alphabetical order, which matches
    // QJsonObject's sorted keys after the output is parsed and serialised again.
    QTest::newRow("JSON")
        << QStringList{"--dry-run", "--json"}
        << R"([{"changed":true,"changes":[{"from":50,"setting":"volume","to":80}],)"
           R"("number":0,"serial":"VXH2207000123"},)"
           R"({"changed":true,"changes":[{"from":50,"setting":"volume","to":80}],)"
           R"("number":1,"serial":"VXS2207000456"}])";
}

void VexonctlApplyTest::dryRunPrintsThePlanAndWritesNothing()
{
    QFETCH(QStringList, options);
    QFETCH(QString, plan);
    CtlSandbox sandbox;
    // The second entry sets transfer-pipe in lower case on device 1, which already reads
    // Isochronous.
    const FinishedProgram result =
        apply(sandbox,
              document({entry({}, {{QStringLiteral("volume"), 80}}),
                        entry({{QStringLiteral("hardwareId"), "4F195301"}},
                              {{QStringLiteral("transfer-pipe"), "isochronous"}})}),
              options);
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    QCOMPARE(sandbox.writes(), QStringList());
    // JSON output is parsed and made compact again, so the comparison does not depend on the
    // program's spacing or line breaks.
    if (options.contains(QStringLiteral("--json")))
        QCOMPARE(QString::fromUtf8(QJsonDocument::fromJson(result.standardOutput.toUtf8())
                                       .toJson(QJsonDocument::Compact)),
                 plan);
    else
        QCOMPARE(result.standardOutput, plan);
}

// With a shared flock held on the device lock file, the dry run must succeed while the run that
// changes devices fails with exit code 1 and writes nothing.
void VexonctlApplyTest::aDryRunSharesTheLockWithReadingRuns()
{
    CtlSandbox sandbox;
    // Another reading vexonctl holds the device lock.
    const int held = ::open(QFile::encodeName(sandbox.deviceLockPath()).constData(),
                            O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    QVERIFY(held >= 0);
    // LOCK_SH takes the same kind of lock a reading run would hold; both applies below run while
    // it is held.
    QCOMPARE(::flock(held, LOCK_SH), 0);
    const QByteArray content = document({entry({}, {{QStringLiteral("volume"), 80}})});

    const FinishedProgram dryRun = apply(sandbox, content, {"--dry-run", "--no-wait"});
    const FinishedProgram changing = apply(sandbox, content, {"--no-wait"});
    ::close(held);
    QVERIFY2(dryRun.exitCode == 0, qPrintable(dryRun.standardError));
    QCOMPARE(changing.exitCode, 1);
    QCOMPARE(sandbox.writes(), QStringList());
}

// Each row gives a document, extra options, the expected writes, the standard output, and the
// notice expected on the error stream; every row must still exit with 0.
void VexonctlApplyTest::devicesNoEntryMatchesAreLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("notice");
    // Only device 1 (hardware ID 4F195301) matches, so device 0 is neither written nor printed;
    // volume 0 becomes write value 26.
    QTest::newRow("one model") << document({entry({{QStringLiteral("hardwareId"), "4F195301"}},
                                                  {{QStringLiteral("volume"), 0}})})
                               << QStringList() << QStringList{"1 251,26"}
                               << "Device 1 (VXS2207000456):\n  volume: 50 -> 0\n"
                               << QString();
    // A serial that no opened device has gives a one-line notice on the error stream and changes
    // nothing, while the other entry still sets device 0 to 1 (write value 27).
    QTest::newRow("a serial of another machine's device")
        << document({entry({{QStringLiteral("serial"), "VXH2207000999"}},
                           {{QStringLiteral("volume"), 0}}),
                     entry({{QStringLiteral("serial"), "VXH2207000123"}},
                           {{QStringLiteral("volume"), 1}})})
        << QStringList() << QStringList{"0 251,27"}
        << "Device 0 (VXH2207000123):\n  volume: 50 -> 1\n"
        << "No opened device has the serial text \"VXH2207000999\"; its entries change nothing "
           "here.\n";
    // When no entry matches any device, the text output says so instead of being empty, and the
    // exit code stays 0.
    QTest::newRow("no device, in text")
        << document({entry({{QStringLiteral("serial"), "VXH2207000999"}},
                           {{QStringLiteral("volume"), 0}})})
        << QStringList() << QStringList() << "No device matched the document.\n"
        << "No opened device has the serial text \"VXH2207000999\"; its entries change nothing "
           "here.\n";
    // A document with an empty devices array prints an empty JSON array and gives no notice,
    // because it names no serial.
    QTest::newRow("no device, in JSON")
        << document({}) << QStringList{"--json"} << QStringList() << "[\n]\n"
        << QString();
}

void VexonctlApplyTest::devicesNoEntryMatchesAreLeftAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, options);
    QFETCH(QStringList, writes);
    QFETCH(QString, output);
    QFETCH(QString, notice);
    CtlSandbox sandbox;
    const FinishedProgram result = apply(sandbox, content, options);
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    QCOMPARE(sandbox.writes(), writes);
    QCOMPARE(result.standardOutput, output);
    QCOMPARE(result.standardError, notice);
}

// Each row has a world in which device 0 fails in a different way, the whole line expected in the
// debug output, and the writes that still reach the journal.
void VexonctlApplyTest::aFailingDeviceLeavesTheOthersApplied_data()
{
    QTest::addColumn<QJsonArray>("world");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QStringList>("writes");
    // A working SDI device serves as device 1 in every row; its volume write must appear each
    // time.
    const QJsonObject sdi = device(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"),
                                   QStringLiteral("VXS2207000456"));
    // failProperties makes device 0 refuse the volume write; that write still shows up in the
    // journal as attempted, and device 1 is written after it.
    QTest::newRow("a write refused")
        << QJsonArray{with(device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                  QStringLiteral("VXH2207000123")),
                           QStringLiteral("failProperties"), QJsonArray{251}),
                      sdi}
        << "Vexon HD+ [VXH220] did not take the new volume."
        << QStringList{"0 251,108", "1 251,108"};
    // ignoreWrites lets the write go through but keeps the old value, so reading it back gives 50
    // after 80 was written.
    QTest::newRow("a write not kept")
        << QJsonArray{with(device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                  QStringLiteral("VXH2207000123")),
                           QStringLiteral("ignoreWrites"), QJsonArray{251}),
                      sdi}
        << "Vexon HD+ [VXH220] reads back volume 50 after 80 was written."
        << QStringList{"0 251,108", "1 251,108"};
    // The last device() argument makes device 0 fail to open, so the journal holds no write for
    // it, only device 1's.
    QTest::newRow("a device that does not open")
        << QJsonArray{device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                             QStringLiteral("VXH2207000123"), true),
                      sdi}
        << "Device 0 (hardware ID 4F195300) did not open." << QStringList{"1 251,108"};
}

// A failure on one device makes the run exit with 1 but does not stop the other devices from being
// written or from appearing in the printed plan.
void VexonctlApplyTest::aFailingDeviceLeavesTheOthersApplied()
{
    QFETCH(QJsonArray, world);
    QFETCH(QString, sentence);
    QFETCH(QStringList, writes);
    CtlSandbox sandbox(world);
    const QByteArray content = document({entry({}, {{QStringLiteral("volume"), 80}})});
    const FinishedProgram result = apply(sandbox, content);
    QCOMPARE(result.exitCode, 1);
    // The sandbox turns the engine's debug lines on; they say which call failed.
    QVERIFY2(result.standardError.split('\n').contains(sentence), qPrintable(result.standardError));
    QCOMPARE(sandbox.writes(), writes);
    QVERIFY2(result.standardOutput.contains(QLatin1String("Device 1 (VXS2207000456):\n")),
             qPrintable(result.standardOutput));

    // In JSON, as every failed run: only the error object.
    const FinishedProgram json = apply(sandbox, content, {"--json"});
    QCOMPARE(json.exitCode, 1);
    // A failed JSON run prints a single object with the exit code and a non-empty error text, not
    // a plan array.
    const QJsonObject error = QJsonDocument::fromJson(json.standardOutput.toUtf8()).object();
    QCOMPARE(error.value(QStringLiteral("exitCode")).toInt(), 1);
    QVERIFY(!error.value(QStringLiteral("error")).toString().isEmpty());
}

// The document reaches vexonctl on standard input, with - given as the path.
void VexonctlApplyTest::aDocumentOnStandardInput()
{
    CtlSandbox sandbox;
    const QString path = sandbox.filePath(QStringLiteral("fleet.json"));
    writeFile(path, document({entry({}, {{QStringLiteral("volume"), 0}})}));
    // The shell gets vexonctl as $0 and the document path as $1; exec replaces the shell, so the
    // exit code checked is vexonctl's own.
    const FinishedProgram result = sandbox.run(
        QStringLiteral("/bin/sh"), {"-c", "exec \"$0\" apply - < \"$1\"", vexonctl, path});
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    // The entry has no match, so both default devices are set to volume 0, which is write value 26
    // for each.
    QCOMPARE(sandbox.writes(), (QStringList{"0 251,26", "1 251,26"}));
}

// Each row makes the document fail a check before any device is opened; the sentence gives the
// start of the error, with FILE replaced by the document's path.
void VexonctlApplyTest::badDocumentsOpenNoDevice_data()
{
    QTest::addColumn<QByteArray>("content"); // written to fleet.json, unless a path is given
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sentence"); // the sentence, with FILE for the document's path
    // Rows made with this lambda leave the path empty, so the test writes their content to
    // fleet.json.
    const auto row = [](const char *name, const QByteArray &content, const char *sentence) {
        QTest::newRow(name) << content << QString() << QString::fromUtf8(sentence);
    };
    row("not JSON", "{\"devices\": [", "The settings in FILE are not valid JSON: ");
    row("not an object", "[]", "The settings in FILE are not a JSON object.");
    // Both keys hold the same valid value, so only finding the key twice can make this document
    // fail.
    row("a key twice", R"({"devices": [], "devices": []})",
        "The settings in FILE give the key devices more than once.");
    row("no devices", "{}", "In FILE, devices is not an array of entries.");
    row("devices not an array", R"({"devices": {}})",
        "In FILE, devices is not an array of entries.");
    row("an unknown key beside devices", R"({"devices": [], "device": 1})",
        "In FILE, the document has the unknown key \"device\"; the document holds devices. Did "
        "you mean \"devices\"?");
    row("an entry not an object", R"({"devices": [1]})", "In FILE, devices[0] is not an object.");
    row("an unknown key in an entry",
        R"({"devices": [{"settings": {"volume": 1}}, {"matches": {}, "settings": {"volume": 1}}]})",
        "In FILE, devices[1] has the unknown key \"matches\"; an entry holds match and settings. "
        "Did you mean \"match\"?");
    row("a match not an object", R"({"devices": [{"match": "VXH", "settings": {"volume": 1}}]})",
        "In FILE, devices[0].match is not an object.");
    row("an unknown key in a match",
        R"({"devices": [{"match": {"model": "HD"}, "settings": {"volume": 1}}]})",
        "In FILE, devices[0].match has the unknown key \"model\"; a match holds serial and "
        "hardwareId.");
    row("a serial that is a number",
        R"({"devices": [{"match": {"serial": 123}, "settings": {"volume": 1}}]})",
        "In FILE, devices[0].match.serial is not a text.");
    // An empty hardware ID gets the same message as a value that is not a text.
    row("an empty hardware ID",
        R"({"devices": [{"match": {"hardwareId": ""}, "settings": {"volume": 1}}]})",
        "In FILE, devices[0].match.hardwareId is not a text.");
    row("no settings", R"({"devices": [{"match": {}}]})",
        "In FILE, devices[0].settings is not an object of settings.");
    row("settings not an object", R"({"devices": [{"settings": [1]}]})",
        "In FILE, devices[0].settings is not an object of settings.");
    row("no setting", R"({"devices": [{"settings": {}}]})",
        "In FILE, devices[0].settings names no setting.");
    // Only the start of the message is checked, so whatever follows the semicolon may vary.
    row("an unknown setting", R"({"devices": [{"settings": {"volum": 1}}]})",
        "In FILE, devices[0].settings names an unknown setting. There is no setting volum; ");
    row("a value that is an array", R"({"devices": [{"settings": {"volume": [1]}}]})",
        "In FILE, devices[0].settings.volume is neither a text nor a number.");
    // The next three rows have no content, so nothing is written and the path alone decides the
    // error.
    QTest::newRow("a folder") << QByteArray() << "FOLDER"
                              << "The settings in FILE are not in a regular file.";
    QTest::newRow("a FIFO, never waited on") << QByteArray() << "FIFO"
                                             << "The settings in FILE are not in a regular file.";
    QTest::newRow("no such file") << QByteArray() << "MISSING"
                                  << "The settings in FILE cannot be read.";
}

// Exit code 2, empty standard output, and no QCAP_CREATE call in the journal show that a bad
// document is rejected before any device is opened.
void VexonctlApplyTest::badDocumentsOpenNoDevice()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, path);
    QFETCH(QString, sentence);
    CtlSandbox sandbox;
    if (path == QLatin1String("FOLDER")) {
        // For an empty name, filePath gives a path that the expected sentence reports as not a
        // regular file.
        path = sandbox.filePath(QString());
    } else if (path == QLatin1String("FIFO")) {
        path = sandbox.filePath(QStringLiteral("fleet.fifo"));
        // No process ever opens the FIFO for writing; opening it for reading would block, so the
        // expected error shows the program rejects it without waiting on it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (path == QLatin1String("MISSING")) {
        path = sandbox.filePath(QStringLiteral("missing.json"));
    } else {
        path = sandbox.filePath(QStringLiteral("fleet.json"));
    }
    // Rows without content leave the path as it is, so MISSING stays absent and the FIFO stays
    // empty.
    if (!content.isEmpty())
        writeFile(path, content);
    // The real path is put into the expected sentence only after the path has been chosen for this
    // row.
    sentence.replace(QStringLiteral("FILE"), path);

    const FinishedProgram result = sandbox.ctl({QStringLiteral("apply"), path});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.standardError.startsWith(sentence), qPrintable(result.standardError));
    QCOMPARE(result.standardOutput, QString());
    // The journal is read straight from its file, since no device call at all may appear in it.
    QCOMPARE(journalCallCount(fileContent(sandbox.journalPath()), "QCAP_CREATE"), 0);
}

QTEST_GUILESS_MAIN(VexonctlApplyTest)

#include "tst_vexonctl_apply.moc"
