// The real vexonctl on simulated worlds: what it prints, what reaches each
// device (the world's journal) and how it keeps out of the window's way.
#include "VexonctlSandbox.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QtEndian>
#include <QtTest>

#include <algorithm>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// EDID files from the build tree. Tests compare the bytes a device receives against their hex, so
// these files must exist when the tests run.
const QString builtInAuto = QStringLiteral(VEXON_BINARY_DIR "/bin/EDID.TARVELL.bin");
const QString builtIn720 =
    QStringLiteral(VEXON_BINARY_DIR "/bin/HD.EDID.TARVELL.KDV7302.HDMI.20220303_1280x720p60.bin");

// A monitor's EDID of one 128-byte block (no extension; its count byte 126 is 0).
const QByteArray monitorEdid =
    QByteArray::fromHex("00ffffffffffff0052cc0a73998934010920010380341d780fee91a3544c9926"
                        "0f505420000001010101010101010101010101010101011d007251d01e206e28"
                        "550008242100001e000000fd00383d1e2f08000a202020202020000000fc0056"
                        "582031323830783732300a200000001000000000000000000000000000000075");
// What the device receives for it: byte 126 set to 1 and the checksum corrected
// (0x75 becomes 0x74), then a CTA-861 block: tag 2, revision 3, data blocks up
// to byte 14, basic audio; an audio data block (2-channel LPCM, 32/44.1/48 kHz,
// 16/20/24 bit), HDMI's vendor-specific block (OUI 00-0C-03, address 1.0.0.0),
// zeros, and the checksum 0xEF.
const QByteArray monitorEdidAsWritten =
    QByteArray::fromHex("00ffffffffffff0052cc0a73998934010920010380341d780fee91a3544c9926"
                        "0f505420000001010101010101010101010101010101011d007251d01e206e28"
                        "550008242100001e000000fd00383d1e2f08000a202020202020000000fc0056"
                        "582031323830783732300a200000001000000000000000000000000000000174") +
    QByteArray::fromHex("02030e40"
                        "23090707"
                        "65030c001000") +
    QByteArray(113, '\0') + QByteArray::fromHex("ef");

// Four bytes of value, lowest byte first: 1 gives 01 00 00 00, and 0x1c gives 1c 00 00 00.
QByteArray littleEndianWord(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// A sound FX3 boot image: header, one section whose data ends with a serial
// descriptor holding "OLDSERIAL0000", the end of the sections, the checksum.
QByteArray bootImage(const QByteArray &serial = QByteArrayLiteral("OLDSERIAL0000"))
{
    // The section's data: fixed leading bytes, then the serial descriptor built below.
    QByteArray data =
        QByteArray::fromHex("112233441122334411223344") + QByteArray::fromHex("00001c03");
    // Each character of the serial is followed by a zero byte, so "AB" becomes 41 00 42 00. A NUL
    // character in the serial is skipped and adds nothing.
    for (char character : serial)
        if (character)
            data += QByteArray(1, character) + '\0';
    // Two zero bytes end the descriptor. With a 13-character serial the data is 12 + 4 + 26 + 2 =
    // 44 bytes, or 11 words. The sum below reads whole words, so the serial length must leave the
    // data a multiple of four bytes; every serial used here has 13 characters.
    data += QByteArray(2, '\0');
    // The sum is unsigned and wraps at 2^32, so it works as a 32-bit checksum of the data words.
    quint32 sum = 0;
    for (int at = 0; at < data.size(); at += 4)
        sum += qFromLittleEndian<quint32>(data.constData() + at);
    // The layout is a leading word, the count of data words (11 for the default serial), a fixed
    // word, the data, a zero word, another fixed word and the checksum last. firmwareCheck damages
    // byte 4, the low byte of that count, and reads the checksum from the last four bytes.
    return QByteArray::fromHex("43591cb0") + littleEndianWord(quint32(data.size() / 4)) +
           littleEndianWord(0x40000100) + data + littleEndianWord(0) +
           littleEndianWord(0x40000000) + littleEndianWord(sum);
}

// The journal line of the simulated library reading content for a device.
QByteArray firmwareRead(int device, const QByteArray &content)
{
    // The journal records a SHA-256 of what the library read rather than the bytes themselves. A
    // test builds the same line from the bytes it expects, and finds it with a plain substring
    // search.
    return "SIM_FIRMWARE_READ device=" + QByteArray::number(device) +
           " values=" + QByteArray::number(content.size()) +
           " bytes=" + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + '\n';
}

// The progress readings of JSON lines, in order.
QList<int> progressReadings(const QString &lines)
{
    // A line that is not a JSON object, or has no "progress" number, gives -2 instead of being
    // dropped. A test that expects the last reading to be 100, or every reading to rise, therefore
    // also fails when such a line appears.
    QList<int> readings;
    for (const QString &line : lines.split('\n', Qt::SkipEmptyParts))
        readings.append(QJsonDocument::fromJson(line.toUtf8())
                            .object()
                            .value(QStringLiteral("progress"))
                            .toInt(-2));
    return readings;
}

bool touchesFirmware(const QStringList &writes)
{
    return std::any_of(writes.cbegin(), writes.cend(), [](const QString &write) {
        // A write reads "DEVICE PROPERTY,VALUE [BYTES]". So "1 801,1" gives "801": the second
        // space-separated word, cut at the comma. Properties 800 and 801 are the ones a firmware
        // update is seen to write.
        const QString property = write.section(' ', 1, 1).section(',', 0, 0);
        return property == QLatin1String("800") || property == QLatin1String("801");
    });
}

QJsonObject parseDocument(const FinishedProgram &result)
{
    // Output that is not valid JSON, or is not an object, gives an empty object. Later lookups
    // then find nothing and the comparisons fail instead of crashing.
    return QJsonDocument::fromJson(result.standardOutput.toUtf8()).object();
}

// A device whose firmware update takes about two seconds (ten steps).
QJsonObject slowlyUpdatedDevice()
{
    // With 200 ms a step, the update lasts long enough that a signal, a second run or a closed
    // pipe arrives while the device is still being programmed.
    QJsonObject slow = device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                              QStringLiteral("AAA1111111111"));
    slow.insert(QStringLiteral("firmwareStepMs"), 200);
    return slow;
}

// Starts `firmware update 0` with a sound image and waits for its first
// progress reading, so that the device is being programmed.
std::unique_ptr<QProcess> startUpdate(CtlSandbox &sandbox, QString &progressSeen)
{
    // The file name carries the vendor word and the "img" ending that firmware update requires
    // (see firmwareUpdateRefusesWithoutTouchingTheDevice).
    const QString path = sandbox.filePath(QStringLiteral("fw_Tarvell_2.img"));
    writeFile(path, bootImage());
    // --yes is needed because standard input is not a terminal, and --json makes each progress
    // reading a line of its own.
    std::unique_ptr<QProcess> update =
        sandbox.startCommand(vexonctl, {"firmware", "update", "0", path, "--yes", "--json"});
    const bool reading = QTest::qWaitFor(
        [&] {
            // What is read is consumed from the process, so it is gathered in the caller's string.
            // The caller later appends the rest and checks the whole output.
            progressSeen += QString::fromUtf8(update->readAllStandardOutput());
            return progressSeen.contains(QLatin1String("\"progress\""));
        },
        RunningProgram::startTimeoutMs);
    // A timeout only warns here and still returns the process. The caller's check that
    // progressSeen holds a reading is what fails the test.
    if (!reading)
        qWarning() << "no progress reading:" << update->readAllStandardError();
    return update;
}

// The journal's lines of one function, by their position in the journal.
QList<int> journalPositions(const QString &journalPath, const QString &prefix)
{
    // Positions are line indices in the journal, so comparing them shows which library call came
    // first.
    const QStringList lines = QString::fromLatin1(fileContent(journalPath)).split('\n');
    QList<int> positions;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(prefix))
            positions.append(i);
    }
    return positions;
}

} // namespace

// Each test builds a CtlSandbox world, runs the real tool in it and inspects three things: its
// output, its exit code, and the journal the simulated library writes. writes() gives that
// journal's property writes as "DEVICE PROPERTY,VALUE [HEX]". A test that runs no device has no
// journal at all.
class VexonctlTest : public QObject
{
    Q_OBJECT

private slots:
    void listShowsEveryDeviceAsTheWindowDoes();
    void listJsonOnTheDefaultWorld();
    void aDeviceThatFailsToOpenIsReportedAndSkipped();
    void showGivesTheInputFormatAndTheSettings();
    void showFindsADeviceByItsSerialText();
    void readingsNeverAnsweredAreUnknown();
    void aDeviceWordNamesOneDevice_data();
    void aDeviceWordNamesOneDevice();
    void setReadsBackTheDeviceItWrote();
    void validSettingsReachExactlyTheirDevice_data();
    void validSettingsReachExactlyTheirDevice();
    void invalidSettingsWriteNothing_data();
    void invalidSettingsWriteNothing();
    void setChecksNamesBeforeOpeningDevices_data();
    void setChecksNamesBeforeOpeningDevices();
    void settingsFromStandardInput();
    void setSearchesOnce();
    void setWritesOnlyWhatDiffers_data();
    void setWritesOnlyWhatDiffers();
    void aDeviceFedItsOwnSettingsWritesNothing();
    void dryRunWritesNothing_data();
    void dryRunWritesNothing();
    void settingsCopiedFromAShowDocument();
    void aCustomEdidDeviceGoesBackAndOver();
    void aWriteTheDeviceDoesNotKeepEndsWithOne_data();
    void aWriteTheDeviceDoesNotKeepEndsWithOne();
    void edidSaveWritesTheBlockTheDeviceHolds();
    void edidSaveLeavesSpecialFilesAlone_data();
    void edidSaveLeavesSpecialFilesAlone();
    void edidCheckOfMonitorEdids_data();
    void edidCheckOfMonitorEdids();
    void edidCheck_data();
    void edidCheck();
    void helpAndVersion_data();
    void helpAndVersion();
    void aFailedJsonRunPrintsOnlyTheErrorObject_data();
    void aFailedJsonRunPrintsOnlyTheErrorObject();
    void helpOfOneCommand_data();
    void helpOfOneCommand();
    void aRefusedCommandLineNamesWhatWasWrong_data();
    void aRefusedCommandLineNamesWhatWasWrong();
    void badUsageEndsWithTwo_data();
    void badUsageEndsWithTwo();
    void firmwareCheck_data();
    void firmwareCheck();
    void firmwareUpdateOfAGoodImage();
    void theProgressBarGoesToAStandardErrorTerminal();
    void firmwareUpdateRefusesWithoutTouchingTheDevice_data();
    void firmwareUpdateRefusesWithoutTouchingTheDevice();
    void recoverBringsBackTheBootLoaderDeviceOnly();
    void recoverWithoutItsToolsEndsAtOnce();
    void firmwareCheckTellsTheKind_data();
    void firmwareCheckTellsTheKind();
    void uncheckedFirmwareNeedsConsent_data();
    void uncheckedFirmwareNeedsConsent();
    void anUnreadSerialNumberIsNeverFlashed();
    void signalsDuringProgrammingAreHeldOff_data();
    void signalsDuringProgrammingAreHeldOff();
    void aStallWarnsAndTheUpdateGoesOn();
    void aClosedOutputIsReportedAfterTheUpdate();
    void aFullOutputEndsWithOne_data();
    void aFullOutputEndsWithOne();
    void devicesAreLeftAloneDuringAnUpdate();
    void changingRunsWaitForReadingRunsThatShareTheLock();
    void theLockFileIsOpenToAllUsers();
    void anUnusableLockFileIsRefused_data();
    void anUnusableLockFileIsRefused();
    void nothingIsDoneWhileTheWindowRuns_data();
    void nothingIsDoneWhileTheWindowRuns();
    void bashCompletion_data();
    void bashCompletion();
};

void VexonctlTest::listShowsEveryDeviceAsTheWindowDoes()
{
    // The default world holds two devices, so the listing has two tab-separated lines: number,
    // name, hardware ID, serial and signal.
    CtlSandbox sandbox;
    const FinishedProgram result = sandbox.ctl({QStringLiteral("list")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.standardError, QString());
    QCOMPARE(result.standardOutput,
             QStringLiteral("0\tVexon HD+ (22.07.12) [VXH220]\t4F195300\tVXH2207000123\t"
                            "1920x1080p @60.00\n"
                            "1\tVexon SDI+ (22.07.12) [VXS220]\t4F195301\tVXS2207000456\t"
                            "1920x1080p @60.00\n"));
    // Reading writes nothing.
    QCOMPARE(sandbox.writes(), QStringList());
}

void VexonctlTest::listJsonOnTheDefaultWorld()
{
    CtlSandbox sandbox;
    const FinishedProgram result = sandbox.ctl({QStringLiteral("list"), QStringLiteral("--json")});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject document = parseDocument(result);
    const QJsonArray devices = document.value(QStringLiteral("devices")).toArray();
    QCOMPARE(devices.size(), 2);
    const QJsonObject second = devices.at(1).toObject();
    QCOMPARE(second.value(QStringLiteral("number")).toInt(-1), 1);
    QCOMPARE(second.value(QStringLiteral("name")).toString(),
             QStringLiteral("Vexon SDI+ (22.07.12) [VXS220]"));
    QCOMPARE(second.value(QStringLiteral("hardwareId")).toString(), QStringLiteral("4F195301"));
    QCOMPARE(second.value(QStringLiteral("serial")).toString(), QStringLiteral("VXS2207000456"));
    QCOMPARE(second.value(QStringLiteral("signal")).toString(),
             QStringLiteral("1920x1080p @60.00"));
    // "unopened" is an empty array when every device opened.
    QCOMPARE(document.value(QStringLiteral("unopened")).toArray(), QJsonArray());
}

void VexonctlTest::aDeviceThatFailsToOpenIsReportedAndSkipped()
{
    // An unsupported camera and a device that cannot be opened among good ones:
    // numbers stay the window's ids, so the last device keeps number 2.
    QJsonObject webcam = device(QStringLiteral("046D0825"), QStringLiteral("Webcam"),
                                QStringLiteral("WEBCAM0000001"));
    webcam.insert(QStringLiteral("modelName"), QStringLiteral("UVC Camera"));
    // The fourth argument true makes the second device fail to open. The webcam is left out of the
    // numbering, so the last device takes number 2.
    CtlSandbox sandbox({device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                               QStringLiteral("AAA1111111111")),
                        device(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"),
                               QStringLiteral("BBB2222222222"), true),
                        webcam,
                        device(QStringLiteral("7E3DF57A"), QStringLiteral("Capture HD"),
                               QStringLiteral("CCC3333333333"))});

    const FinishedProgram text = sandbox.ctl({QStringLiteral("list")});
    // One device that failed to open makes the whole run end with 1, even though the good devices
    // are still listed on standard output.
    QCOMPARE(text.exitCode, 1);
    QCOMPARE(text.standardOutput,
             QStringLiteral("0\tVexon HD+ (22.07.12) [AAA111]\t4F195300\tAAA1111111111\t"
                            "1920x1080p @60.00\n"
                            "2\tCapture HD (22.07.12) [CCC333]\t7E3DF57A\tCCC3333333333\t"
                            "1920x1080p @60.00\n"));
    QCOMPARE(text.standardError, QStringLiteral("Device 1 (hardware ID 4F195301) did not open.\n"));

    // A run that fails prints no partial document in JSON, only the reason.
    const FinishedProgram json = sandbox.ctl({QStringLiteral("list"), QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 1);
    QCOMPARE(json.standardOutput,
             QStringLiteral("{\"error\": \"Device 1 (hardware ID 4F195301) did not open.\", "
                            "\"exitCode\": 1}\n"));

    const FinishedProgram shown =
        sandbox.ctl({QStringLiteral("show"), QStringLiteral("2"), QStringLiteral("--json")});
    // Showing a good device succeeds although another device in the same world failed to open.
    QCOMPARE(shown.exitCode, 0);
    QCOMPARE(parseDocument(shown).value(QStringLiteral("serial")).toString(),
             QStringLiteral("CCC3333333333"));
    // Number 1 belongs to the device that did not open, so it is not listed and show refuses it
    // with 1 and nothing on standard output.
    const FinishedProgram missing = sandbox.ctl({QStringLiteral("show"), QStringLiteral("1")});
    QCOMPARE(missing.exitCode, 1);
    QCOMPARE(missing.standardOutput, QString());
    QVERIFY(missing.standardError.startsWith(QLatin1String("No device \"1\" is listed")));
}

void VexonctlTest::showGivesTheInputFormatAndTheSettings()
{
    // The JSON run is compared against this same object, key for key, so every field here must
    // come back unchanged.
    const QJsonObject input{{QStringLiteral("colourSpace"), QStringLiteral("NV12")},
                            {QStringLiteral("width"), 1280},
                            {QStringLiteral("height"), 720},
                            {QStringLiteral("interlaced"), true},
                            {QStringLiteral("frameRate"), 50},
                            {QStringLiteral("audioChannels"), 1},
                            {QStringLiteral("audioBitsPerSample"), 24},
                            {QStringLiteral("audioSampleRate"), 44100}};
    QJsonObject configured = device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                    QStringLiteral("AAA1111111111"));
    configured.insert(QStringLiteral("input"), input);
    // Level 104 is volume 77; 255 = 3 the third mix; 10 = 0 bulk; a fixed 1280x720 at 30.
    configured.insert(QStringLiteral("properties"), QJsonObject{{QStringLiteral("251"), 104},
                                                                {QStringLiteral("255"), 3},
                                                                {QStringLiteral("10"), 0},
                                                                {QStringLiteral("215"), 1}});
    configured.insert(
        QStringLiteral("buffers"),
        QJsonObject{{QStringLiteral("233"), QStringLiteral("00050000 d0020000 1e000000")}});
    configured.insert(QStringLiteral("edidSlots"),
                      QJsonArray{QString::fromLatin1(fileContent(builtIn720).toHex())});
    // The EDID slot holds the 1280x720 file's bytes, which show reports as "1280x720p @60".
    CtlSandbox sandbox({configured});

    const FinishedProgram text = sandbox.ctl({QStringLiteral("show"), QStringLiteral("0")});
    QCOMPARE(text.exitCode, 0);
    QCOMPARE(text.standardOutput,
             QStringLiteral("Device 0: Vexon HD+ (22.07.12) [AAA111]\n"
                            "  Hardware ID:     4F195300\n"
                            "  Firmware:        22.07.12\n"
                            "  Serial:          AAA1111111111\n"
                            "  Input signal:    1280x720i @50.00\n"
                            "  Input format:    1280x720 interlaced, 50.00 fps, NV12; audio 1 "
                            "channels, 24 bits, 44100 Hz\n"
                            "  Preferred EDID:  1280x720p @60\n"
                            "  Audio input:     HDMI + Line in\n"
                            "  Volume:          77\n"
                            "  Transfer pipe:   Bulk\n"
                            "  Output:          1280x720@30\n"));

    const FinishedProgram json =
        sandbox.ctl({QStringLiteral("show"), QStringLiteral("0"), QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject document = parseDocument(json);
    // The same keys and values as the world file's input.
    QCOMPARE(document.value(QStringLiteral("input")).toObject(), input);
    QCOMPARE(document.value(QStringLiteral("settings")).toObject(),
             (QJsonObject{{QStringLiteral("edid"), QStringLiteral("1280x720p @60")},
                          {QStringLiteral("audio-input"), QStringLiteral("HDMI + Line in")},
                          {QStringLiteral("volume"), 77},
                          {QStringLiteral("transfer-pipe"), QStringLiteral("Bulk")},
                          {QStringLiteral("output"), QStringLiteral("1280x720@30")}}));
    QCOMPARE(document.value(QStringLiteral("firmwareVersion")).toString(),
             QStringLiteral("22.07.12"));
    // "serialNumber" is the short form that also appears in brackets after the name. "serial" is
    // the full text a device word can name.
    QCOMPARE(document.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("AAA111"));
}

void VexonctlTest::showFindsADeviceByItsSerialText()
{
    CtlSandbox sandbox;
    const FinishedProgram result = sandbox.ctl(
        {QStringLiteral("show"), QStringLiteral("VXS2207000456"), QStringLiteral("--json")});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject document = parseDocument(result);
    // The serial text names the second device of the default world, so its number is 1.
    QCOMPARE(document.value(QStringLiteral("number")).toInt(-1), 1);
    // The SDI model's settings leave out the EDID, which set cannot change there.
    const QJsonObject settings = document.value(QStringLiteral("settings")).toObject();
    QCOMPARE(settings.value(QStringLiteral("audio-input")).toString(), QStringLiteral("SDI"));
    QVERIFY(!settings.contains(QStringLiteral("edid")));
    // Only the full text names it.
    QCOMPARE(sandbox.ctl({QStringLiteral("show"), QStringLiteral("VXS220")}).exitCode, 1);
}

void VexonctlTest::readingsNeverAnsweredAreUnknown()
{
    QJsonObject silent = device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                QStringLiteral("AAA1111111111"));
    // With silentReads set the device answers no reading, so every value below must come out
    // unknown instead of a made-up default.
    silent.insert(QStringLiteral("silentReads"), true);
    CtlSandbox sandbox({silent});

    const FinishedProgram text = sandbox.ctl({"show", "0"});
    QCOMPARE(text.exitCode, 0);
    // Each reading the device did not answer is printed as "unknown", the colour space inside the
    // input format line included.
    for (const char *line : {"  Firmware:        unknown\n", "  Serial:          unknown\n",
                             "  Preferred EDID:  unknown\n", " fps, unknown; audio ",
                             "  Audio input:     unknown\n", "  Volume:          unknown\n",
                             "  Transfer pipe:   unknown\n", "  Output:          unknown\n"})
        QVERIFY2(text.standardOutput.contains(QLatin1String(line)),
                 qPrintable(text.standardOutput));
    // A version the device never sent must not be printed as zeros.
    QVERIFY(!text.standardOutput.contains(QLatin1String("00.00.00")));

    const QJsonObject json = parseDocument(sandbox.ctl({"show", "0", "--json"}));
    // In JSON an unanswered reading is null, the hardware ID included.
    for (const char *key : {"firmwareVersion", "serial", "serialNumber", "hardwareId"})
        QVERIFY2(json.value(QLatin1String(key)).isNull(), key);
    QVERIFY(json.value(QStringLiteral("input"))
                .toObject()
                .value(QStringLiteral("colourSpace"))
                .isNull());
    const QJsonObject settings = json.value(QStringLiteral("settings")).toObject();
    for (const char *key : {"audio-input", "volume", "transfer-pipe", "output"})
        QVERIFY2(settings.value(QLatin1String(key)).isNull(), key);

    // A value read back that the device did not answer is no value it keeps.
    const FinishedProgram set = sandbox.ctl({"set", "0", "volume=80"});
    // The write goes out, but the read-back has no answer. That counts as the device not keeping
    // the value, so the run ends with 1.
    QCOMPARE(set.exitCode, 1);
    QVERIFY2(set.standardError.contains(QLatin1String("did not take the new volume")),
             qPrintable(set.standardError));

    const QString saved = sandbox.filePath(QStringLiteral("saved.bin"));
    // An unanswered EDID read fails the save with 1, and no file is left at the target.
    const FinishedProgram save = sandbox.ctl({"edid", "save", "0", saved});
    QCOMPARE(save.exitCode, 1);
    QVERIFY(save.standardError.contains(QLatin1String("did not answer the EDID read")));
    QVERIFY(!QFile::exists(saved));
}

void VexonctlTest::aDeviceWordNamesOneDevice_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("number"); // the device shown
    // Traced on the world below, where devices 1 to 5 hold the serials "0000000000000", "2", "1"
    // and twice "VXS2207000456". "0000000000000" matches only device 1's serial, and its leading
    // zeros make it no number. "3" is no serial, so it names device 3. "01", "+1" and " 1" are
    // neither a number nor a serial, so they end with 1.
    QTest::newRow("serial of zeros") << "0000000000000" << 0 << 1;
    QTest::newRow("number") << "0" << 0 << 0;
    QTest::newRow("number that is no serial") << "3" << 0 << 3;
    QTest::newRow("leading zero") << "01" << 1 << -1;
    QTest::newRow("sign") << "+1" << 1 << -1;
    QTest::newRow("space") << " 1" << 1 << -1;
    // "1" is device 3's serial and device 1's number, so it names two devices and ends with 2. "2"
    // is both the serial and the number of device 2, so it names just that device.
    QTest::newRow("serial of one, number of another") << "1" << 2 << -1;
    QTest::newRow("serial and number of the same device") << "2" << 0 << 2;
    QTest::newRow("serial of two devices") << "VXS2207000456" << 2 << -1;
}

void VexonctlTest::aDeviceWordNamesOneDevice()
{
    QFETCH(QString, word);
    QFETCH(int, exitCode);
    QFETCH(int, number);
    CtlSandbox sandbox(
        {device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                QStringLiteral("VXH2207000123")),
         device(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"),
                QStringLiteral("0000000000000")),
         device(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"), QStringLiteral("2")),
         device(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"), QStringLiteral("1")),
         device(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"),
                QStringLiteral("VXS2207000456")),
         device(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"),
                QStringLiteral("VXS2207000456"))});
    const FinishedProgram result = sandbox.ctl({"show", word, "--json"});
    QCOMPARE(result.exitCode, exitCode);
    // A refused word still gives a JSON object, and its exitCode matches the process's exit code.
    if (exitCode == 0)
        QCOMPARE(parseDocument(result).value(QStringLiteral("number")).toInt(), number);
    else
        QCOMPARE(parseDocument(result).value(QStringLiteral("exitCode")).toInt(), exitCode);
}

// Two devices with one serial text (real devices can leave the factory so): set
// checks the read-back of the device it wrote, not the other one.
void VexonctlTest::setReadsBackTheDeviceItWrote()
{
    // Both devices carry the same serial text. Only device 0 is named and written, and the run
    // succeeds only if the read-back comes from that device.
    CtlSandbox sandbox({device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                               QStringLiteral("VXH2207000123")),
                        device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                               QStringLiteral("VXH2207000123"))});
    const FinishedProgram result = sandbox.ctl({"set", "0", "volume=80"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    // Level 108 is volume 80, the same value as in setWritesOnlyWhatDiffers.
    QCOMPARE(sandbox.writes(), QStringList{"0 251,108"});
    QVERIFY2(result.standardOutput.contains(QLatin1String("volume: 50 -> 80")),
             qPrintable(result.standardOutput));
}

void VexonctlTest::validSettingsReachExactlyTheirDevice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("writes");
    // The default world: device 0 the HDMI model, device 1 the SDI model, both
    // at volume 50 with the fixed output off.
    const QString autoEdid = QString::fromLatin1(fileContent(builtInAuto).toHex());
    // The device levels here fix the volume scale: volume 0 is 26, 100 is 128, 77 is 104, and 50
    // (the world's default) is 77.
    QTest::newRow("volume 0") << QStringList{"0", "volume=0"} << QStringList{"0 251,26"};
    QTest::newRow("volume 100 on the SDI model")
        << QStringList{"1", "volume=100"} << QStringList{"1 251,128"};
    // After the audio input changes, the current volume is written again: the world's volume 50 is
    // level 77.
    QTest::newRow("audio input by label, then the volume again")
        << QStringList{"0", "audio-input=hdmi + mic in"} << QStringList{"0 255,4", "0 251,77"};
    QTest::newRow("audio input by index with a new volume")
        << QStringList{"1", "audio-input=1", "volume=77"} << QStringList{"1 255,1", "1 251,104"};
    // A device may be named by its serial text. The SDI label picks input 3 on the SDI model.
    QTest::newRow("SDI label") << QStringList{"VXS2207000456", "audio-input=SDI + Line in"}
                               << QStringList{"1 255,3", "1 251,77"};
    QTest::newRow("bulk") << QStringList{"0", "transfer-pipe=bulk"} << QStringList{"0 10,0"};
    // The name goes out as its bytes with their count (15) to property 1201. A second string goes
    // to 1202, and 1200,1 follows last.
    QTest::newRow("name") << QStringList{"0", "name=Capture Video 2"}
                          << QStringList{"0 1201,15 4361707475726520566964656f2032",
                                         "0 1202,15 4361707475726520417564696f2032", "0 1200,1"};
    // The 13 characters of the name give a count of 13, and both strings are the same bytes.
    QTest::newRow("name of every allowed kind of character")
        << QStringList{"1", "name=a.b+c-d_e*f 9"}
        << QStringList{"1 1201,13 612e622b632d645f652a662039",
                       "1 1202,13 612e622b632d645f652a662039", "1 1200,1"};
    // The 12 bytes are three little-endian words: 0x500 = 1280, 0x2d0 = 720 and 0x1e = 30. The
    // switch at 215 is written before the mode.
    QTest::newRow("fixed output") << QStringList{"0", "output=1280x720@30"}
                                  << QStringList{"0 215,1", "0 233,12 00050000d00200001e000000"};
    // 0x780 = 1920, 0x4b0 = 1200 and 0x14 = 20, the largest size the tool accepts.
    QTest::newRow("fixed output at the largest size")
        << QStringList{"1", "output=1920x1200@20"}
        << QStringList{"1 215,1", "1 233,12 80070000b004000014000000"};
    // Each EDID change writes 978 then 968, and then the 256 bytes to 965.
    QTest::newRow("built-in EDID by resolution")
        << QStringList{"0", "edid=auto"}
        << QStringList{"0 978,1", "0 968,0", "0 965,256 " + autoEdid};
    QTest::newRow("EDID file of 256 bytes as it is")
        << QStringList{"0", "edid=" + builtIn720}
        << QStringList{"0 978,1", "0 968,0",
                       "0 965,256 " + QString::fromLatin1(fileContent(builtIn720).toHex())};
    // The 128-byte monitor EDID goes out as the 256 bytes of monitorEdidAsWritten.
    QTest::newRow("monitor EDID of 128 bytes, extended")
        << QStringList{"0", "edid=MONITOR_FILE"}
        << QStringList{"0 978,1", "0 968,0",
                       "0 965,256 " + QString::fromLatin1(monitorEdidAsWritten.toHex())};
    // Whatever the order of the arguments, writes go volume, transfer pipe, then output. Volume 1
    // is level 27, and 256x256@60 is 0x100, 0x100, 0x3c.
    QTest::newRow("several at once, in the window's order")
        << QStringList{"0", "output=256x256@60", "transfer-pipe=bulk", "volume=1"}
        << QStringList{"0 251,27", "0 10,0", "0 215,1", "0 233,12 00010000000100003c000000"};
}

void VexonctlTest::validSettingsReachExactlyTheirDevice()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, writes);
    CtlSandbox sandbox;
    const QString monitorFile = sandbox.filePath(QStringLiteral("monitor.bin"));
    writeFile(monitorFile, monitorEdid);
    // The monitor file's path exists only once the sandbox does, so the row names it by a
    // placeholder that is replaced here.
    arguments.replaceInStrings(QStringLiteral("MONITOR_FILE"), monitorFile);
    const FinishedProgram result = sandbox.ctl(QStringList{QStringLiteral("set")} + arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    QCOMPARE(result.standardError, QString());
    QCOMPARE(sandbox.writes(), writes);
    // The device is read back and shown after the plan.
    QVERIFY2(result.standardOutput.contains(QLatin1String("\n\nDevice ")),
             qPrintable(result.standardOutput));
}

void VexonctlTest::invalidSettingsWriteNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Every row is one value the tool must refuse before writing: each ends with 2, one line on
    // standard error, and no write.
    QTest::newRow("volume above 100") << QStringList{"0", "volume=101"};
    QTest::newRow("negative volume") << QStringList{"0", "volume=-1"};
    QTest::newRow("volume not a number") << QStringList{"0", "volume=loud"};
    QTest::newRow("SDI label on the HDMI model") << QStringList{"0", "audio-input=SDI"};
    QTest::newRow("audio input index 5") << QStringList{"1", "audio-input=5"};
    QTest::newRow("transfer pipe") << QStringList{"0", "transfer-pipe=fast"};
    QTest::newRow("empty name") << QStringList{"0", "name="};
    QTest::newRow("31 characters") << QStringList{"0", "name=" + QString(31, 'a')};
    QTest::newRow("name with a letter outside ASCII") << QStringList{"0", "name=Caf\u00e9"};
    QTest::newRow("name with a slash") << QStringList{"0", "name=a/b"};
    QTest::newRow("too wide") << QStringList{"0", "output=1921x1080@60"};
    QTest::newRow("too low") << QStringList{"0", "output=1280x255@60"};
    QTest::newRow("odd width") << QStringList{"0", "output=1279x720@60"};
    QTest::newRow("frame rate not offered") << QStringList{"0", "output=1280x720@25"};
    QTest::newRow("output not a mode") << QStringList{"0", "output=on"};
    QTest::newRow("EDID on the SDI model") << QStringList{"1", "edid=auto"};
    QTest::newRow("EDID file with a wrong checksum") << QStringList{"0", "edid=@/badsum.bin"};
    // 255 bytes is refused even with --force, so --force does not lift the size rule.
    QTest::newRow("EDID file of 255 bytes, even with force")
        << QStringList{"0", "edid=@/short.bin", "--force"};
    QTest::newRow("missing EDID file") << QStringList{"0", "edid=@/none.bin"};
    QTest::newRow("unknown setting") << QStringList{"0", "brightness=3"};
    QTest::newRow("a setting twice") << QStringList{"0", "volume=5", "volume=6"};
    QTest::newRow("no equals sign") << QStringList{"0", "volume"};
    QTest::newRow("one bad value among good ones")
        << QStringList{"0", "volume=20", "transfer-pipe=bulk", "name="};
}

void VexonctlTest::invalidSettingsWriteNothing()
{
    QFETCH(QStringList, arguments);
    CtlSandbox sandbox;
    // Changing byte 20 leaves the header intact but breaks the first block's checksum.
    QByteArray badChecksum = fileContent(builtIn720);
    badChecksum[20] = char(badChecksum.at(20) + 1);
    writeFile(sandbox.filePath(QStringLiteral("badsum.bin")), badChecksum);
    writeFile(sandbox.filePath(QStringLiteral("short.bin")), fileContent(builtIn720).left(255));
    // "@" in a row stands for the sandbox folder, so each row reaches the files written just
    // above.
    arguments.replaceInStrings(QStringLiteral("@"), sandbox.filePath(QString()));

    const FinishedProgram result = sandbox.ctl(QStringList{QStringLiteral("set")} + arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.standardOutput, QString());
    // One sentence on one line.
    QVERIFY2(result.standardError.count('\n') == 1, qPrintable(result.standardError));
    QCOMPARE(sandbox.writes(), QStringList());
}

// Device 7 is not in the world. A run that searched for devices would end with 1, so an exit of 2
// shows the names and form were refused first.
void VexonctlTest::setChecksNamesBeforeOpeningDevices_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("settingsFile"); // given with --from when not empty
    QTest::addColumn<QString>("problem");
    QTest::newRow("unknown setting")
        << QStringList{"volume=3", "brightness=3"} << QByteArray() << "no setting brightness";
    QTest::newRow("no equals sign")
        << QStringList{"volume"} << QByteArray() << "not of the form SETTING=VALUE";
    QTest::newRow("unknown key in a file")
        << QStringList{} << QByteArray(R"({"settings": {"volume": 3, "colour": "red"}})")
        << "no setting colour";
    QTest::newRow("a key twice in a file")
        << QStringList{} << QByteArray(R"({"settings": {"volume": 3, "volume": 4}})")
        << "give the key volume more than once";
    // The truncated text is 25 characters long, so the parser stops at byte 25, the end of the
    // text.
    QTest::newRow("truncated file") << QStringList{} << QByteArray(R"({"settings": {"volume": 3)")
                                    << "not valid JSON: invalid termination by number at byte 25.";
}

void VexonctlTest::setChecksNamesBeforeOpeningDevices()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, settingsFile);
    QFETCH(QString, problem);
    CtlSandbox sandbox;
    if (!settingsFile.isEmpty()) {
        const QString path = sandbox.filePath(QStringLiteral("settings.json"));
        writeFile(path, settingsFile);
        arguments << QStringLiteral("--from") << path;
    }
    // A device that is not there: only a device search could tell.
    const FinishedProgram result = sandbox.ctl(QStringList{"set", "7"} + arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.standardError.contains(problem), qPrintable(result.standardError));
    // No device was opened, so the library was never called.
    QVERIFY(!QFile::exists(sandbox.journalPath()));
}

// The file holds the setting at the top level with no "settings" wrapper, and "--from -" reads it
// from standard input.
void VexonctlTest::settingsFromStandardInput()
{
    CtlSandbox sandbox;
    const QString path = sandbox.filePath(QStringLiteral("settings.json"));
    writeFile(path, R"({"volume": 30})");
    const FinishedProgram result = sandbox.run(
        QStringLiteral("/bin/sh"), {"-c", "exec \"$0\" set 1 --from - < \"$1\"", vexonctl, path});
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    QVERIFY2(result.standardOutput.contains(QLatin1String("  Volume:          30\n")),
             qPrintable(result.standardOutput));
}

// Each call adds a "refused" row, where the device rejects the write. It adds an "ignored" row
// too, where the device accepts the write but keeps its old value, but only when a read-back
// difference is given.
void VexonctlTest::aWriteTheDeviceDoesNotKeepEndsWithOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QList<int>>("properties");
    QTest::addColumn<QString>("sentence");
    // The device holds volume 50, audio input HDMI, isochronous transfers, the
    // fixed output off and the generic EDID it ships with.
    const auto add = [](const char *tag, const QStringList &arguments, const QList<int> &properties,
                        const QString &setting, const QString &difference) {
        QTest::addRow("%s refused", tag)
            << arguments << QStringLiteral("failProperties") << properties
            << QStringLiteral("Vexon HD+ [VXH220] did not take the new %1.").arg(setting);
        if (!difference.isEmpty())
            QTest::addRow("%s ignored", tag)
                << arguments << QStringLiteral("ignoreWrites") << properties
                << QStringLiteral("Vexon HD+ [VXH220] reads back %1.").arg(difference);
    };
    add("volume", {"volume=70"}, {251}, "volume", "volume 50 after 70 was written");
    add("audio input", {"audio-input=line in"}, {255}, "audio input",
        "audio input HDMI after Line in was written");
    add("transfer pipe", {"transfer-pipe=bulk"}, {10}, "transfer pipe",
        "transfer pipe Isochronous after Bulk was written");
    // An EDID chosen by resolution that is not kept reads back as Custom, the value the world's
    // device already holds.
    add("preferred EDID", {"edid=1280x720"}, {965}, "preferred EDID",
        "preferred EDID Custom after 1280x720p @60 was written");
    // A custom EDID is compared by its bytes.
    add("custom EDID", {"edid=<sandbox>/monitor.bin"}, {965}, "preferred EDID",
        "preferred EDID Custom after monitor.bin was written");
    add("fixed output", {"output=1280x720@30"}, {215, 233}, "fixed output",
        "fixed output off after 1280x720@30 was written");
    // The name is not read back, so only a refusal shows.
    add("name", {"name=Studio Video"}, {1201}, "name", QString());
}

// The named failure key is set on the device with the listed properties, so only those writes are
// refused or ignored.
void VexonctlTest::aWriteTheDeviceDoesNotKeepEndsWithOne()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fault);
    QFETCH(QList<int>, properties);
    QFETCH(QString, sentence);
    QJsonObject faulty = device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                QStringLiteral("VXH2207000123"));
    QJsonArray numbers;
    for (int property : properties)
        numbers.append(property);
    faulty.insert(fault, numbers);
    CtlSandbox sandbox(QJsonArray{faulty});
    // monitor.bin holds the 720 file's bytes. In the ignored case the device still holds its old
    // EDID, so the bytes differ and the failure is reported under the file's name.
    writeFile(sandbox.filePath(QStringLiteral("monitor.bin")), fileContent(builtIn720));
    arguments.replaceInStrings(QStringLiteral("<sandbox>"), sandbox.filePath(QString()));

    const FinishedProgram result =
        sandbox.ctl(QStringList{QStringLiteral("set"), QStringLiteral("0")} + arguments);
    // The sandbox turns the engine's debug lines on; they say which call failed.
    QStringList sentences = result.standardError.split('\n', Qt::SkipEmptyParts);
    // The sandbox turns debug lines on, and those start with "vexon.". Once they are removed,
    // exactly one sentence for the user must remain.
    sentences.erase(std::remove_if(sentences.begin(), sentences.end(),
                                   [](const QString &line) {
                                       return line.startsWith(QLatin1String("vexon."));
                                   }),
                    sentences.end());
    QCOMPARE(sentences, QStringList{sentence});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.standardOutput, QString());
}

void VexonctlTest::setSearchesOnce()
{
    // Without a signal to wait for; the device is opened once, by one search,
    // and shown as its read-back echoes left it.
    QJsonObject dark = device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                              QStringLiteral("VXH2207000123"));
    // A null input gives the device no signal, so the run cannot wait for one and must still show
    // the device once the writes are done.
    dark.insert(QStringLiteral("input"), QJsonValue());
    CtlSandbox sandbox(QJsonArray{dark});

    const FinishedProgram result =
        sandbox.ctl({"set", "0", "volume=80", "transfer-pipe=bulk", "output=1280x720@30"});
    QCOMPARE(result.exitCode, 0);
    for (const char *line : {"  Volume:          80\n", "  Transfer pipe:   Bulk\n",
                             "  Output:          1280x720@30\n", "  Input signal:    no signal\n"})
        QVERIFY2(result.standardOutput.contains(QLatin1String(line)),
                 qPrintable(result.standardOutput));
    // One device search, so a single create call in the journal.
    QCOMPARE(journalCallCount(fileContent(sandbox.journalPath()), "QCAP_CREATE"), 1);
}

void VexonctlTest::setWritesOnlyWhatDiffers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("writes");
    // The plan line is the first line of standard output, and the rows check it as a prefix.
    QTest::addColumn<QString>("plan"); // the line that shows the setting
    // The default world: device 0 the HDMI model at volume 50, audio input
    // "HDMI", isochronous, the fixed output off and a custom EDID.
    QTest::newRow("volume equal") << QStringList{"0", "volume=50"} << QStringList()
                                  << "volume: 50 (unchanged)";
    QTest::newRow("volume different")
        << QStringList{"0", "volume=80"} << QStringList{"0 251,108"} << "volume: 50 -> 80";
    QTest::newRow("audio input equal")
        << QStringList{"0", "audio-input=0"} << QStringList() << "audio-input: HDMI (unchanged)";
    // Which label input 1 carries is left open; only the old value and the arrow are checked.
    QTest::newRow("audio input different, then the volume")
        << QStringList{"0", "audio-input=1"} << QStringList{"0 255,1", "0 251,77"}
        << "audio-input: HDMI -> ";
    QTest::newRow("transfer pipe equal")
        << QStringList{"0", "transfer-pipe=isochronous"} << QStringList()
        << "transfer-pipe: Isochronous (unchanged)";
    QTest::newRow("transfer pipe different")
        << QStringList{"0", "transfer-pipe=bulk"} << QStringList{"0 10,0"}
        << "transfer-pipe: Isochronous -> Bulk";
    QTest::newRow("output equal") << QStringList{"0", "output=off"} << QStringList()
                                  << "output: off (unchanged)";
    QTest::newRow("output different") << QStringList{"0", "output=1280x720@30"}
                                      << QStringList{"0 215,1", "0 233,12 00050000d00200001e000000"}
                                      << "output: off -> 1280x720@30";
    QTest::newRow("custom EDID equal, by its bytes")
        << QStringList{"0", "edid=OWN_EDID"} << QStringList() << "edid: Custom (unchanged)";
    QTest::newRow("custom EDID of other bytes")
        << QStringList{"0", "edid=" + builtIn720}
        << QStringList{"0 978,1", "0 968,0",
                       "0 965,256 " + QString::fromLatin1(fileContent(builtIn720).toHex())}
        << "edid: Custom -> Custom";
    QTest::newRow("EDID different")
        << QStringList{"0", "edid=auto"}
        << QStringList{"0 978,1", "0 968,0",
                       "0 965,256 " + QString::fromLatin1(fileContent(builtInAuto).toHex())}
        << "edid: Custom -> Auto";
    // The name is compared with the one the camera list shows, so the device's own name writes
    // nothing.
    QTest::newRow("name equal to the camera list's")
        << QStringList{"0", "name=Vexon HD+"} << QStringList() << "name: Vexon HD+ (unchanged)";
    QTest::newRow("name different, with why it may come again")
        << QStringList{"0", "name=Capture Video 2"}
        << QStringList{"0 1201,15 4361707475726520566964656f2032",
                       "0 1202,15 4361707475726520417564696f2032", "0 1200,1"}
        << "name: Vexon HD+ -> Capture Video 2 (the camera list shows a new name once the "
           "device is plugged in again; until then it is written again)";
}

void VexonctlTest::setWritesOnlyWhatDiffers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, writes);
    QFETCH(QString, plan);
    CtlSandbox sandbox;
    // A file holding the very bytes of the device's custom EDID.
    const QString ownEdid = sandbox.filePath(QStringLiteral("own.bin"));
    // show --json gives the device's custom EDID as hex in "edidData", and its bytes become
    // own.bin.
    const QJsonObject shown = parseDocument(sandbox.ctl({"show", "0", "--json"}));
    writeFile(ownEdid, QByteArray::fromHex(shown.value(QStringLiteral("settings"))
                                               .toObject()
                                               .value(QStringLiteral("edidData"))
                                               .toString()
                                               .toLatin1()));
    // The journal of the show run is removed, so writes() afterwards lists only the set run's
    // writes.
    QFile::remove(sandbox.journalPath());
    arguments.replaceInStrings(QStringLiteral("OWN_EDID"), ownEdid);

    const FinishedProgram result = sandbox.ctl(QStringList{QStringLiteral("set")} + arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    QCOMPARE(sandbox.writes(), writes);
    QVERIFY2(result.standardOutput.startsWith(plan), qPrintable(result.standardOutput));

    const FinishedProgram json =
        sandbox.ctl(QStringList{QStringLiteral("set")} + arguments + QStringList{"--json"});
    QVERIFY2(json.exitCode == 0, qPrintable(json.standardError));
    const QJsonObject document = parseDocument(json);
    // The JSON plan names the device by number and serial along with the changes.
    QCOMPARE(document.value(QStringLiteral("number")).toInt(-1), 0);
    QVERIFY(document.value(QStringLiteral("serial")).isString());
    // Each world starts afresh, so the JSON run finds the same difference.
    QCOMPARE(document.value(QStringLiteral("changed")).toBool(), !writes.isEmpty());
    const QJsonArray changes = document.value(QStringLiteral("changes")).toArray();
    // Each row changes no more than one setting, so there is one change at most. Its name is the
    // key of the last argument: "volume=80" gives "volume".
    QCOMPARE(changes.size(), writes.isEmpty() ? 0 : 1);
    if (!writes.isEmpty())
        QCOMPARE(changes.first().toObject().value(QStringLiteral("setting")).toString(),
                 arguments.last().section(QLatin1Char('='), 0, 0));
}

void VexonctlTest::aDeviceFedItsOwnSettingsWritesNothing()
{
    CtlSandbox sandbox;
    const FinishedProgram shown = sandbox.ctl({"show", "0", "--json"});
    QCOMPARE(shown.exitCode, 0);
    const QString document = sandbox.filePath(QStringLiteral("own.json"));
    writeFile(document, shown.standardOutput.toUtf8());
    QFile::remove(sandbox.journalPath());

    // A document from show, fed back unchanged, must plan no change and write nothing.
    const FinishedProgram result = sandbox.ctl({"set", "0", "--from", document, "--json"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    QCOMPARE(sandbox.writes(), QStringList());
    const QJsonObject plan = parseDocument(result);
    // The default true makes a missing "changed" key fail the comparison.
    QCOMPARE(plan.value(QStringLiteral("changed")).toBool(true), false);
    QCOMPARE(plan.value(QStringLiteral("changes")).toArray(), QJsonArray());
}

void VexonctlTest::dryRunWritesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("plan");
    // --dry-run still prints the plan, unchanged settings included, and writes nothing.
    QTest::newRow("text") << QStringList{"0", "volume=80", "output=off", "--dry-run"}
                          << "volume: 50 -> 80\noutput: off (unchanged)\n";
    QTest::newRow("JSON")
        << QStringList{"0", "volume=80", "output=off", "--dry-run", "--json"}
        << R"({"changed":true,"changes":[{"from":50,"setting":"volume","to":80}],)"
           R"("number":0,"serial":"VXH2207000123"})";
}

void VexonctlTest::dryRunWritesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, plan);
    CtlSandbox sandbox;
    const FinishedProgram result = sandbox.ctl(QStringList{QStringLiteral("set")} + arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    QCOMPARE(sandbox.writes(), QStringList());
    // The plan is parsed and printed again in compact form, so spacing does not matter to the
    // comparison. Key order is also fixed, as QJsonObject keeps its keys sorted.
    if (arguments.contains(QStringLiteral("--json")))
        QCOMPARE(
            QString::fromUtf8(QJsonDocument(parseDocument(result)).toJson(QJsonDocument::Compact)),
            plan);
    else
        QCOMPARE(result.standardOutput, plan);
}

void VexonctlTest::settingsCopiedFromAShowDocument()
{
    QJsonObject source = device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                QStringLiteral("AAA1111111111"));
    // Volume level 104 is 77, and audio input 2, on the built-in automatic EDID.
    source.insert(QStringLiteral("properties"),
                  QJsonObject{{QStringLiteral("251"), 104}, {QStringLiteral("255"), 2}});
    source.insert(QStringLiteral("edidSlots"),
                  QJsonArray{QString::fromLatin1(fileContent(builtInAuto).toHex())});
    // The target differs in every setting: bulk, with the fixed output on.
    QJsonObject target = device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                QStringLiteral("BBB2222222222"));
    // Bulk transfers (10 at 0) and the fixed output on, so every setting of the target differs
    // from the source.
    target.insert(QStringLiteral("properties"),
                  QJsonObject{{QStringLiteral("10"), 0}, {QStringLiteral("215"), 1}});
    CtlSandbox sandbox({source, target});
    const FinishedProgram shown =
        sandbox.ctl({QStringLiteral("show"), QStringLiteral("0"), QStringLiteral("--json")});
    QCOMPARE(shown.exitCode, 0);
    writeFile(sandbox.filePath(QStringLiteral("settings.json")), shown.standardOutput.toUtf8());
    QFile::remove(sandbox.journalPath());

    const FinishedProgram copied =
        sandbox.ctl({QStringLiteral("set"), QStringLiteral("BBB2222222222"),
                     QStringLiteral("--from"), sandbox.filePath(QStringLiteral("settings.json"))});
    QVERIFY2(copied.exitCode == 0, qPrintable(copied.standardError));
    const QString autoEdid = QString::fromLatin1(fileContent(builtInAuto).toHex());
    // The copy goes EDID first, then audio input, volume, transfer pipe, and the fixed output
    // switched off. The stored mode follows last: 0x780, 0x438 and 0x3c, 1920x1080 at 60.
    QCOMPARE(sandbox.writes(),
             (QStringList{"1 978,1", "1 968,0", "1 965,256 " + autoEdid, "1 255,2", "1 251,104",
                          "1 10,1", "1 215,0", "1 233,12 80070000380400003c000000"}));

    // A subset written by hand; one bad value in it and nothing is written.
    writeFile(sandbox.filePath(QStringLiteral("bad.json")),
              R"({"volume": 30, "transfer-pipe": "sideways"})");
    QFile::remove(sandbox.journalPath());
    const FinishedProgram refused =
        sandbox.ctl({QStringLiteral("set"), QStringLiteral("1"), QStringLiteral("--from"),
                     sandbox.filePath(QStringLiteral("bad.json"))});
    // The one bad value refuses the whole file with 2, so the good volume is not written either.
    QCOMPARE(refused.exitCode, 2);
    QCOMPARE(sandbox.writes(), QStringList());
}

void VexonctlTest::aCustomEdidDeviceGoesBackAndOver()
{
    // Device 0 holds a custom EDID on firmware too old for a fixed output.
    QJsonObject custom = device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                QStringLiteral("AAA1111111111"));
    // This firmware is too old for a fixed output, yet its show document must still be accepted by
    // set.
    custom.insert(QStringLiteral("firmwareVersion"), QStringLiteral("21.01.01"));
    custom.insert(QStringLiteral("edidSlots"),
                  QJsonArray{QString::fromLatin1(monitorEdidAsWritten.toHex())});
    // Device 1 holds a built-in one.
    QJsonObject builtIn = device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                 QStringLiteral("BBB2222222222"));
    builtIn.insert(QStringLiteral("edidSlots"),
                   QJsonArray{QString::fromLatin1(fileContent(builtIn720).toHex())});
    CtlSandbox sandbox({custom, builtIn});
    const FinishedProgram shown = sandbox.ctl({"show", "0", "--json"});
    QCOMPARE(shown.exitCode, 0);
    const QJsonObject settings = parseDocument(shown).value(QStringLiteral("settings")).toObject();
    QCOMPARE(settings.value(QStringLiteral("edid")).toString(), QStringLiteral("Custom"));
    QCOMPARE(settings.value(QStringLiteral("edidData")).toString(),
             QString::fromLatin1(monitorEdidAsWritten.toHex()));
    const QString document = sandbox.filePath(QStringLiteral("hd.json"));
    writeFile(document, shown.standardOutput.toUtf8());

    // Back to the same device: nothing is refused.
    const FinishedProgram back = sandbox.ctl({"set", "0", "--from", document});
    QVERIFY2(back.exitCode == 0, qPrintable(back.standardError));
    // "custom" names the EDID the device already holds, so this works on device 0.
    QCOMPARE(sandbox.ctl({"set", "0", "edid=custom"}).exitCode, 0);
    // "Custom" without its bytes names no EDID for a device that holds another.
    QCOMPARE(sandbox.ctl({"set", "1", "edid=custom"}).exitCode, 2);
    // Over to another device: it receives the custom EDID's bytes.
    const FinishedProgram over = sandbox.ctl({"set", "1", "--from", document});
    QVERIFY2(over.exitCode == 0, qPrintable(over.standardError));
    // The copied document carries the custom EDID's bytes in edidData, so device 1 receives
    // exactly those 256 bytes.
    QVERIFY(sandbox.writes().contains(QStringLiteral("1 965,256 ") +
                                      QString::fromLatin1(monitorEdidAsWritten.toHex())));
}

void VexonctlTest::edidSaveWritesTheBlockTheDeviceHolds()
{
    QJsonObject holder = device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                                QStringLiteral("AAA1111111111"));
    holder.insert(QStringLiteral("edidSlots"),
                  QJsonArray{QString::fromLatin1(fileContent(builtIn720).toHex())});
    CtlSandbox sandbox({holder});
    const QString saved = sandbox.filePath(QStringLiteral("saved.bin"));
    const FinishedProgram result =
        sandbox.ctl({QStringLiteral("edid"), QStringLiteral("save"), QStringLiteral("0"), saved});
    QCOMPARE(result.exitCode, 0);
    // The saved file holds exactly the bytes of the device's EDID slot.
    QCOMPARE(fileContent(saved), fileContent(builtIn720));
    // No device 4 is listed, so the save ends with 1.
    QCOMPARE(
        sandbox.ctl({QStringLiteral("edid"), QStringLiteral("save"), QStringLiteral("4"), saved})
            .exitCode,
        1);
}

namespace {

// The kind of file at path, as ls shows its first letter; '?' when there is none.
char fileKind(const QString &path)
{
    struct stat info
    {
    };
    // lstat does not follow a link, so a link reports 'l' and not the kind of its target.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return '?';
    if (S_ISREG(info.st_mode))
        return '-';
    if (S_ISFIFO(info.st_mode))
        return 'p';
    if (S_ISCHR(info.st_mode))
        return 'c';
    if (S_ISBLK(info.st_mode))
        return 'b';
    if (S_ISDIR(info.st_mode))
        return 'd';
    return S_ISLNK(info.st_mode) ? 'l' : 'x';
}

} // namespace

// "made" names what the test makes at the target before the save. For "mknod", the kind letter and
// the two device numbers that follow are handed to mknod as they stand.
void VexonctlTest::edidSaveLeavesSpecialFilesAlone_data()
{
    QTest::addColumn<QString>("made"); // how the target is made in the test's folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<char>("kindAfter");
    QTest::addColumn<QString>("problem");
    QTest::newRow("new path") << "nothing" << 0 << '-' << QString();
    QTest::newRow("regular file") << "file" << 0 << '-' << QString();
    QTest::newRow("FIFO with a reader") << "fifo with reader" << 0 << 'p' << QString();
    QTest::newRow("FIFO without a reader") << "fifo" << 2 << 'p' << "no program reads";
    QTest::newRow("null device") << "mknod c 1 3" << 0 << 'c' << QString();
    QTest::newRow("full device") << "mknod c 1 7" << 2 << 'c' << "character device";
    QTest::newRow("block device") << "mknod b 7 0" << 2 << 'b' << "block device";
    QTest::newRow("folder") << "folder" << 2 << 'd' << "folder";
    QTest::newRow("link to a character device")
        << "link to mknod c 1 7" << 2 << 'l' << "character device";
}

void VexonctlTest::edidSaveLeavesSpecialFilesAlone()
{
    QFETCH(QString, made);
    QFETCH(int, exitCode);
    QFETCH(char, kindAfter);
    QFETCH(QString, problem);
    // Rows that need device nodes are skipped unless the test runs as root.
    if (made.contains(QLatin1String("mknod")) && ::geteuid() != 0)
        QSKIP("Device nodes are made only by root.");
    CtlSandbox sandbox;
    const QString target = sandbox.filePath(QStringLiteral("target"));
    const QByteArray path = QFile::encodeName(target);
    // A device node is made in the folder even behind a link, so that a save
    // that replaces it never reaches the machine's own nodes.
    const QStringList node = made.section(QLatin1String("mknod"), 1).split(' ', Qt::SkipEmptyParts);
    // In the link row the node is made at "node", and the target becomes a symbolic link to it.
    const QByteArray nodePath =
        made.startsWith(QLatin1String("link")) ? QFile::encodeName(sandbox.filePath("node")) : path;
    if (made == QLatin1String("file"))
        writeFile(target, "old");
    else if (made.startsWith(QLatin1String("fifo")))
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (made == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(target));
    if (!node.isEmpty())
        QCOMPARE(::mknod(nodePath.constData(), (node.at(0) == "b" ? S_IFBLK : S_IFCHR) | 0600,
                         makedev(node.at(1).toUInt(), node.at(2).toUInt())),
                 0);
    if (nodePath != path)
        QCOMPARE(::symlink(nodePath.constData(), path.constData()), 0);
    // O_NONBLOCK lets the test open the FIFO's reading end without a writer, so it can open it
    // before the tool runs. Without a reader, the save must refuse instead of blocking.
    const int reader = made == QLatin1String("fifo with reader")
                           ? ::open(path.constData(), O_RDONLY | O_NONBLOCK)
                           : -1;

    const FinishedProgram result = sandbox.ctl({"edid", "save", "0", target});
    QCOMPARE(result.exitCode, exitCode);
    // A refused target keeps its kind: the FIFO stays a FIFO and the folder a folder, so the save
    // replaced nothing.
    QCOMPARE(fileKind(target), kindAfter);
    if (nodePath != path)
        QCOMPARE(fileKind(QFile::decodeName(nodePath)), node.at(0).at(0).toLatin1());
    if (!problem.isEmpty()) {
        QVERIFY2(result.standardError.contains(problem), qPrintable(result.standardError));
        QVERIFY(result.standardError.contains(target));
        QCOMPARE(result.standardError.count('\n'), 1);
        // Refused before any device is opened.
        QVERIFY(!QFile::exists(sandbox.journalPath()));
    }
    if (reader >= 0) {
        // The buffer is larger than 256 bytes, so a longer write would show in the count that read
        // returns.
        QByteArray received(300, '\0');
        QCOMPARE(::read(reader, received.data(), size_t(received.size())), ssize_t(256));
        ::close(reader);
    }
    if (kindAfter == '-')
        QCOMPARE(fileContent(target).size(), 256);
}

void VexonctlTest::edidCheckOfMonitorEdids_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // on standard output, or error when refused
    // An extension whose four header bytes start with tag 2 and revision 3 and hold no data
    // blocks. The last byte is 256 - (2 + 3 + 4) = 247, so the block's bytes sum to 0 mod 256.
    QByteArray silentExtension = QByteArray::fromHex("02030400") + QByteArray(123, '\0');
    silentExtension += char(256 - (2 + 3 + 4));
    QByteArray withoutCount = monitorEdid;
    QTest::newRow("one block of 128 bytes")
        << monitorEdid << 0
        << "  Audio and HDMI:   one block of 128 bytes; written to a device it is extended to "
           "256 bytes with a CTA-861 block that declares HDMI and 2-channel audio\n";
    QTest::newRow("as it is written to a device")
        << monitorEdidAsWritten << 0 << "  Audio and HDMI:   declared\n";
    // The first 126 bytes, then the count byte 01 and the corrected checksum 74 (as in
    // monitorEdidAsWritten), then the silent extension.
    QTest::newRow("an extension without audio or HDMI")
        << withoutCount.left(126) + QByteArray::fromHex("0174") + silentExtension << 0
        << "  Audio and HDMI:   no audio declared, no HDMI declared: a capture device with this "
           "EDID receives no sound\n";
    // The 128-byte EDID says no block follows, yet a second block is appended, so the file is
    // refused with 2.
    QTest::newRow("256 bytes whose count says none follows")
        << monitorEdid + monitorEdidAsWritten.mid(128) << 2
        << "Its first block gives an extension count of 0, but the file is 256 bytes long.";
    QTest::newRow("the first block of a 256-byte EDID alone")
        << monitorEdidAsWritten.left(128) << 2
        << "Its first block gives an extension count of 1, but the file is 128 bytes long.";
}

void VexonctlTest::edidCheckOfMonitorEdids()
{
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    CtlSandbox sandbox;
    const QString path = sandbox.filePath(QStringLiteral("monitor.bin"));
    writeFile(path, content);
    const FinishedProgram text = sandbox.ctl({"edid", "check", path});
    QCOMPARE(text.exitCode, exitCode);
    // A passing check speaks on standard output, and a refusal on standard error.
    QVERIFY2((exitCode == 0 ? text.standardOutput : text.standardError).contains(says),
             qPrintable(text.standardOutput + text.standardError));
    if (exitCode != 0)
        return;
    const QJsonObject json = parseDocument(sandbox.ctl({"edid", "check", path, "--json"}));
    QCOMPARE(json.value(QStringLiteral("size")).toInt(), content.size());
    // Only a 128-byte file is extended when it is written to a device.
    QCOMPARE(json.value(QStringLiteral("extendedWhenWritten")).toBool(), content.size() == 128);
    // Only the two rows whose text ends "declared\n" declare HDMI; the other row ends with
    // "sound\n".
    QCOMPARE(json.value(QStringLiteral("declaresHdmi")).toBool(), says.endsWith("declared\n"));
}

void VexonctlTest::edidCheck_data()
{
    QTest::addColumn<int>("damagedByte"); // -1: the file as it is
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("problem");
    QTest::newRow("valid") << -1 << 256 << 0 << QString();
    QTest::newRow("header") << 1 << 256 << 2 << QStringLiteral("EDID header");
    QTest::newRow("first checksum") << 20 << 256 << 2 << QStringLiteral("first EDID block");
    QTest::newRow("extension checksum")
        << 200 << 256 << 2 << QStringLiteral("extension block is wrong");
    QTest::newRow("255 bytes") << -1 << 255 << 2 << QStringLiteral("holds 255 bytes");
    QTest::newRow("257 bytes") << -1 << 257 << 2 << QStringLiteral("holds 257 bytes");
}

void VexonctlTest::edidCheck()
{
    QFETCH(int, damagedByte);
    QFETCH(int, size);
    QFETCH(int, exitCode);
    QFETCH(QString, problem);
    CtlSandbox sandbox;
    QByteArray content = fileContent(builtIn720);
    // XOR 0x10 flips one bit: byte 1 is in the header, 20 in the first block, 200 in the
    // extension.
    if (damagedByte >= 0)
        content[damagedByte] = char(content.at(damagedByte) ^ 0x10);
    // With truncation on, 255 cuts off the last byte and 257 appends one zero byte.
    content = content.leftJustified(size, '\0', true);
    const QString path = sandbox.filePath(QStringLiteral("check.bin"));
    writeFile(path, content);

    const FinishedProgram text =
        sandbox.ctl({QStringLiteral("edid"), QStringLiteral("check"), path});
    QCOMPARE(text.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(text.standardOutput, path + QStringLiteral(": a valid EDID\n"
                                                            "  Manufacturer:     TVL\n"
                                                            "  Product name:     VX 1280x720\n"
                                                            "  Preferred timing: 1280x720p @60.00\n"
                                                            "  Audio and HDMI:   declared\n"));
    } else {
        QVERIFY2(text.standardError.contains(problem), qPrintable(text.standardError));
    }
    const FinishedProgram json = sandbox.ctl(
        {QStringLiteral("edid"), QStringLiteral("check"), path, QStringLiteral("--json")});
    QCOMPARE(json.exitCode, exitCode);
    const QJsonObject document = parseDocument(json);
    if (exitCode != 0) {
        QCOMPARE(document.value(QStringLiteral("exitCode")).toInt(), exitCode);
        QVERIFY(document.value(QStringLiteral("error")).toString().contains(problem));
        return;
    }
    QCOMPARE(document.value(QStringLiteral("valid")).toBool(), true);
    QCOMPARE(document.value(QStringLiteral("size")).toInt(), size);
    QCOMPARE(document.value(QStringLiteral("preferredTiming")).toObject(),
             (QJsonObject{{QStringLiteral("width"), 1280},
                          {QStringLiteral("height"), 720},
                          {QStringLiteral("refreshRate"), 60},
                          {QStringLiteral("interlaced"), false}}));
}

void VexonctlTest::helpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("shows");
    QTest::newRow("help") << "--help"
                          << "firmware update DEVICE FILE";
    QTest::newRow("help with Qt's options") << "--help-all"
                                            << "Exit codes:";
    QTest::newRow("version") << "--version"
                             << "vexonctl 1.0.0.3";
}

void VexonctlTest::helpAndVersion()
{
    QFETCH(QString, option);
    QFETCH(QString, shows);
    CtlSandbox sandbox;
    const FinishedProgram result = sandbox.ctl({option});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.standardOutput.contains(shows), qPrintable(result.standardOutput));
    // Help and version never touch the devices, so no journal is written.
    QVERIFY(!QFile::exists(sandbox.journalPath()));
}

void VexonctlTest::aFailedJsonRunPrintsOnlyTheErrorObject_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("unknown option") << QStringList{"list", "--json", "--colour"} << 2;
    QTest::newRow("option the command does not take")
        << QStringList{"list", "--json", "--yes"} << 2;
    QTest::newRow("device not listed") << QStringList{"show", "9", "--json"} << 1;
    QTest::newRow("invalid EDID file") << QStringList{"edid", "check", "@", "--json"} << 2;
}

void VexonctlTest::aFailedJsonRunPrintsOnlyTheErrorObject()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    CtlSandbox sandbox;
    const QString path = sandbox.filePath(QStringLiteral("short.bin"));
    writeFile(path, fileContent(builtIn720).left(200));
    // "@" is replaced by a 200-byte file, too short to be an EDID.
    arguments.replaceInStrings(QStringLiteral("@"), path);
    const FinishedProgram result = sandbox.ctl(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // The reason on standard error, and the same as the only thing on standard output.
    QCOMPARE(result.standardError.count('\n'), 1);
    const QString sentence = result.standardError.trimmed();
    QJsonObject expected{{QStringLiteral("error"), sentence},
                         {QStringLiteral("exitCode"), exitCode}};
    QCOMPARE(QJsonDocument::fromJson(result.standardOutput.toUtf8()).object(), expected);
    // The exact spelling is fixed too: the keys in this order with a space after each colon and
    // comma, and one newline at the end.
    QVERIFY2(
        result.standardOutput.startsWith(QLatin1String("{\"error\": \"")) &&
            result.standardOutput.endsWith(QStringLiteral("\", \"exitCode\": %1}\n").arg(exitCode)),
        qPrintable(result.standardOutput));
}

void VexonctlTest::helpOfOneCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("help set") << QStringList{"help", "set"}
                              << "Usage: vexonctl set DEVICE SETTING=VALUE [SETTING=VALUE ...] "
                                 "[--force] [--dry-run]";
    QTest::newRow("set --help") << QStringList{"set", "--help"}
                                << "Usage: vexonctl set DEVICE SETTING=VALUE [SETTING=VALUE ...] "
                                   "[--force] [--dry-run]";
    QTest::newRow("apply --help") << QStringList{"apply", "--help"}
                                  << "Usage: vexonctl apply FILE [--dry-run] [--json] [--no-wait]";
    QTest::newRow("edid save --help") << QStringList{"edid", "save", "--help"}
                                      << "Usage: vexonctl edid save DEVICE FILE [--no-wait]";
    // Started by its full path, the program still calls itself vexonctl.
    QTest::newRow("--help") << QStringList{"--help"} << "Usage: vexonctl [options] command";
    QTest::newRow("help") << QStringList{"help"} << "Usage: vexonctl [options] command";
}

void VexonctlTest::helpOfOneCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);
    CtlSandbox sandbox;
    const FinishedProgram result = sandbox.ctl(arguments);
    QCOMPARE(result.exitCode, 0);
    // Only the first line, the usage, is compared.
    QCOMPARE(result.standardOutput.section('\n', 0, 0), firstLine);
    QCOMPARE(result.standardError, QString());
}

void VexonctlTest::aRefusedCommandLineNamesWhatWasWrong_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("sentence"); // where standard error starts
    QTest::newRow("misspelt command")
        << QStringList{"lsit"} << "\"lsit\" is not a command of vexonctl. Did you mean \"list\"?";
    QTest::newRow("misspelt setting")
        << QStringList{"set", "0", "volme=3"}
        << "There is no setting volme; the settings are edid, audio-input, volume, "
           "transfer-pipe, name and output. Did you mean \"volume\"?";
    QTest::newRow("misspelt option") << QStringList{"list", "--jsn"}
                                     << "\"--jsn\" is not an option of vexonctl. Did you mean "
                                        "\"--json\"?";
    // A word that starts with a dash is read as an option, so "-1" is refused as one and not taken
    // as a device.
    QTest::newRow("a negative number")
        << QStringList{"set", "-1"} << "\"-1\" is not an option of vexonctl. \"vexonctl";
    QTest::newRow("an option the command does not take")
        << QStringList{"list", "--yes"} << "\"list\" does not take the option --yes.";
    QTest::newRow("incomplete command") << QStringList{"edid"}
                                        << "The arguments of \"edid\" are not complete. "
                                           "\"vexonctl help edid\" shows them.\n";
}

void VexonctlTest::aRefusedCommandLineNamesWhatWasWrong()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, sentence);
    CtlSandbox sandbox;
    const FinishedProgram result = sandbox.ctl(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.standardError.startsWith(sentence), qPrintable(result.standardError));
    QCOMPARE(result.standardError.count('\n'), 1);
    // No sentence may end in a doubled full stop.
    QVERIFY(!result.standardError.contains(QLatin1String("..")));
}

void VexonctlTest::badUsageEndsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"reboot"};
    QTest::newRow("show without a device") << QStringList{"show"};
    QTest::newRow("set without settings") << QStringList{"set", "0"};
    QTest::newRow("an option the command does not take") << QStringList{"list", "--yes"};
    QTest::newRow("unknown option") << QStringList{"list", "--colour"};
    QTest::newRow("settings and a file at once")
        << QStringList{"set", "0", "volume=3", "--from", "x.json"};
    QTest::newRow("settings file that is not JSON") << QStringList{"set", "0", "--from", "@"};
}

void VexonctlTest::badUsageEndsWithTwo()
{
    QFETCH(QStringList, arguments);
    CtlSandbox sandbox;
    // The journal path doubles as a settings file that is not JSON. If the tool wrote to a device
    // anyway, the journal would gain write lines that writes() lists.
    arguments.replaceInStrings(QStringLiteral("@"), sandbox.journalPath());
    writeFile(sandbox.journalPath(), "not json");
    const FinishedProgram result = sandbox.ctl(arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.standardOutput, QString());
    QVERIFY(!result.standardError.isEmpty());
    QCOMPARE(sandbox.writes(), QStringList());
}

void VexonctlTest::firmwareCheck_data()
{
    QTest::addColumn<int>("damagedByte"); // 0: the image as it is; negative: from the end
    QTest::addColumn<int>("exitCode");
    QTest::newRow("sound") << 0 << 0;
    QTest::newRow("wrong checksum") << -1 << 2;
    // Byte 4 is the low byte of the data-word count, and XOR 0x40 turns 11 into 75 words, more
    // than the image holds. -1 flips a bit in the checksum's last byte.
    QTest::newRow("section longer than the image") << 4 << 2;
}

void VexonctlTest::firmwareCheck()
{
    QFETCH(int, damagedByte);
    QFETCH(int, exitCode);
    CtlSandbox sandbox;
    QByteArray image = bootImage();
    if (damagedByte != 0) {
        // A negative number counts from the end, so -1 is the last byte.
        const int at = damagedByte < 0 ? image.size() + damagedByte : damagedByte;
        image[at] = char(image.at(at) ^ 0x40);
    }
    const QString path = sandbox.filePath(QStringLiteral("fw.img"));
    writeFile(path, image);

    const FinishedProgram text = sandbox.ctl({"firmware", "check", path});
    QCOMPARE(text.exitCode, exitCode);
    const FinishedProgram json = sandbox.ctl({"firmware", "check", path, "--json"});
    QCOMPARE(json.exitCode, exitCode);
    const QJsonObject document = parseDocument(json);
    if (exitCode != 0) {
        QVERIFY(text.standardError.startsWith(QLatin1String("The firmware file")));
        QCOMPARE(document.value(QStringLiteral("exitCode")).toInt(), exitCode);
        QCOMPARE(document.value(QStringLiteral("error")).toString() + '\n', text.standardError);
        return;
    }
    QCOMPARE(document.value(QStringLiteral("ok")).toBool(), true);
    // The checksum is printed as eight hex digits, read here from the image's last four bytes.
    QCOMPARE(text.standardOutput,
             path + QStringLiteral(": a sound boot image\n"
                                   "  Sections:          1\n"
                                   "  Serial descriptor: present, "
                                   "\"OLDSERIAL0000\"\n"
                                   "  Checksum:          0x%1\n")
                        .arg(qFromLittleEndian<quint32>(image.constData() + image.size() - 4), 8,
                             16, QLatin1Char('0')));
    QCOMPARE(document.value(QStringLiteral("sections")).toInt(), 1);
    QCOMPARE(document.value(QStringLiteral("serialText")).toString(),
             QStringLiteral("OLDSERIAL0000"));
}

void VexonctlTest::firmwareUpdateOfAGoodImage()
{
    CtlSandbox sandbox;
    const QString path = sandbox.filePath(QStringLiteral("update_Tarvell_22.08.01.img"));
    writeFile(path, bootImage());

    const FinishedProgram result =
        sandbox.ctl({"firmware", "update", "VXS2207000456", path, "--yes", "--json"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    const QList<int> readings = progressReadings(result.standardOutput);
    QVERIFY(!readings.isEmpty());
    QCOMPARE(readings.last(), 100);
    // One line per change of the reading: rising, never repeated.
    QVERIFY(std::adjacent_find(readings.cbegin(), readings.cend(), std::greater_equal<int>()) ==
            readings.cend());
    // The first line starts with the device number, here 1 for the serial given.
    QVERIFY(result.standardOutput.startsWith(QLatin1String("{\"device\":1,\"progress\":")));

    // The library read the image with the device's serial text in it, from a
    // copy of its own: the user's file is unchanged, and only device 1 was updated.
    QCOMPARE(fileContent(path), bootImage());
    // The serial given has 13 characters, like the default one, so the patched image keeps its
    // layout. The library read that image, not the user's.
    QVERIFY(
        fileContent(sandbox.journalPath()).contains(firmwareRead(1, bootImage("VXS2207000456"))));
    const QStringList writes = sandbox.writes();
    // Exactly two writes: 800 hands over a file path, then 801,1 on device 1. The path in the
    // first write is not the user's file's path.
    QCOMPARE(writes.size(), 2);
    QVERIFY2(writes.at(0).startsWith(QLatin1String("1 800,")), qPrintable(writes.at(0)));
    QVERIFY(!writes.at(0).contains(QString::fromLatin1(QFile::encodeName(path).toHex())));
    QCOMPARE(writes.at(1), QStringLiteral("1 801,1"));
}

void VexonctlTest::theProgressBarGoesToAStandardErrorTerminal()
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("\"script\" (util-linux) gives the run a terminal; it is not installed.");
    CtlSandbox sandbox;
    const QString image = sandbox.filePath(QStringLiteral("update_Tarvell_22.08.01.img"));
    writeFile(image, bootImage());
    const QString results = sandbox.filePath(QStringLiteral("results.txt"));
    // Standard error is the terminal "script" makes; standard output a file.
    const FinishedProgram result = sandbox.run(
        QStringLiteral("script"),
        {"-qec",
         QStringLiteral("'%1' firmware update 1 '%2' --yes > '%3'").arg(vexonctl, image, results),
         "/dev/null"});
    QCOMPARE(result.exitCode, 0);
    // The bar is drawn on the terminal that script made, and it ends at "] 100%".
    QVERIFY2(result.standardOutput.contains(QLatin1String("] 100%")),
             qPrintable(result.standardOutput));
    // Standard output, a file here, gets only the closing sentence and no bar.
    QCOMPARE(QString::fromUtf8(fileContent(results)),
             QStringLiteral("Device 1 is updated; it starts the new firmware once it is "
                            "plugged in again.\n"));
}

void VexonctlTest::firmwareUpdateRefusesWithoutTouchingTheDevice_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("malformed");
    QTest::addColumn<bool>("yes");
    QTest::newRow("malformed image") << "fw_Tarvell_1.img" << true << true;
    // Without --yes the tool would have to ask, and standard input here is not a terminal, so it
    // refuses.
    QTest::newRow("no --yes on a pipe") << "fw_Tarvell_1.img" << false << false;
    QTest::newRow("path without the vendor's name") << "fw_1.img" << false << true;
}

void VexonctlTest::firmwareUpdateRefusesWithoutTouchingTheDevice()
{
    QFETCH(QString, fileName);
    QFETCH(bool, malformed);
    QFETCH(bool, yes);
    CtlSandbox sandbox;
    QByteArray image = bootImage();
    // Removing the last four bytes removes the checksum, so the image no longer checks.
    if (malformed)
        image.chop(4);
    const QString path = sandbox.filePath(fileName);
    writeFile(path, image);

    QStringList arguments{"firmware", "update", "0", path};
    if (yes)
        arguments.append(QStringLiteral("--yes"));
    const FinishedProgram result = sandbox.ctl(arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.standardOutput, QString());
    QCOMPARE(result.standardError.count('\n'), 1);
    // A refused update leaves the user's file unchanged and writes neither firmware property.
    QCOMPARE(fileContent(path), image);
    QVERIFY(!touchesFirmware(sandbox.writes()));
}

void VexonctlTest::recoverBringsBackTheBootLoaderDeviceOnly()
{
    QJsonObject stuck = device(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"),
                               QStringLiteral("BBB2222222222"));
    // bootLoader makes this device come up in its boot loader, the state recovery is for.
    stuck.insert(QStringLiteral("bootLoader"), true);
    CtlSandbox sandbox({device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"),
                               QStringLiteral("AAA1111111111")),
                        stuck});
    // The recovery tools, where the engine looks for them: the current folder
    // and, for the console tool, the program search path.
    const QString tools = sandbox.filePath(QStringLiteral("tools"));
    // The folder tree and driver file the engine looks for in the current folder. A minimal file
    // is enough for the lookup.
    QVERIFY(QDir().mkpath(tools + QStringLiteral("/cypress_driver/bin/win81/x64")));
    writeFile(tools + QStringLiteral("/cypress_driver/bin/win81/x64/cyusb3.inf"), "[Version]\n");
    for (const char *tool : {"devcon.exe", "CCUVC.X86.DLL"})
        QVERIFY(QFile::copy(QStringLiteral(VEXON_BINARY_DIR "/tools/") + QLatin1String(tool),
                            tools + '/' + QLatin1String(tool)));
    sandbox.setWorkingDirectory(tools);
    sandbox.setEnvironment(QStringLiteral("PATH"), tools + ':' + qEnvironmentVariable("PATH"));
    sandbox.setEnvironment(QStringLiteral("VEXON_DEVCON_LOG"), sandbox.filePath("devcon.log"));
    const QString path = sandbox.filePath(QStringLiteral("recover.img"));
    writeFile(path, bootImage());

    const FinishedProgram result = sandbox.ctl({"recover", path, "--yes", "--json"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    QCOMPARE(progressReadings(result.standardOutput).last(), 100);
    QVERIFY(fileContent(sandbox.journalPath()).contains("CCUVC_RECOVER_GOOD_FIRMWARE"));
    // The update reached the device that came back (world device 1) and no other.
    const QStringList writes = sandbox.writes();
    QVERIFY2(touchesFirmware(writes), qPrintable(writes.join('\n')));
    // Every write goes to world device 1, so the good device 0 was not touched.
    for (const QString &write : writes)
        QVERIFY2(write.startsWith(QLatin1String("1 ")), qPrintable(write));
    QCOMPARE(fileContent(path), bootImage());
    QVERIFY(
        fileContent(sandbox.journalPath()).contains(firmwareRead(1, bootImage("BBB2222222222"))));
}

void VexonctlTest::recoverWithoutItsToolsEndsAtOnce()
{
    CtlSandbox sandbox;
    const QString path = sandbox.filePath(QStringLiteral("recover.img"));
    writeFile(path, bootImage());
    // With none of the tools in the current folder, recovery must stop with 1 before any firmware
    // write.
    const FinishedProgram result = sandbox.ctl({"recover", path, "--yes"});
    QCOMPARE(result.exitCode, 1);
    // Told at once, not after the minute a silent update is given (the sandbox
    // also turns the engine's debug lines on).
    QCOMPARE(result.standardError.split('\n', Qt::SkipEmptyParts).last() + '\n',
             QStringLiteral("The recovery cannot start: ./devcon.exe is missing from the current "
                            "folder.\n"));
    QVERIFY(!touchesFirmware(sandbox.writes()));
}

void VexonctlTest::firmwareCheckTellsTheKind_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("contentChecked");
    QTest::addColumn<QString>("firstLine");
    // The upper-case ending is still taken as an "img" file, and its content is checked.
    QTest::newRow("img") << "fw.IMG"
                         << "img" << true << ": a sound boot image";
    QTest::newRow("bit") << "fw.bit"
                         << "bit" << false
                         << ": a \"bit\" file. The content of a \"bit\" file (an FPGA "
                            "bitstream) cannot be checked.";
}

void VexonctlTest::firmwareCheckTellsTheKind()
{
    QFETCH(QString, fileName);
    QFETCH(QString, kind);
    QFETCH(bool, contentChecked);
    QFETCH(QString, firstLine);
    CtlSandbox sandbox;
    const QString path = sandbox.filePath(fileName);
    writeFile(path, bootImage());

    const FinishedProgram text = sandbox.ctl({"firmware", "check", path});
    QCOMPARE(text.exitCode, 0);
    QCOMPARE(text.standardOutput.section('\n', 0, 0), path + firstLine);
    const QJsonObject document = parseDocument(sandbox.ctl({"firmware", "check", path, "--json"}));
    QCOMPARE(document.value(QStringLiteral("kind")).toString(), kind);
    // The default is the opposite of the expected value, so a missing key fails.
    QCOMPARE(document.value(QStringLiteral("contentChecked")).toBool(!contentChecked),
             contentChecked);
}

void VexonctlTest::uncheckedFirmwareNeedsConsent_data()
{
    QTest::addColumn<QStringList>("arguments"); // FILE stands for the file's path
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("sentence");
    const QString unchecked = QStringLiteral("cannot be checked");
    const QString onlyImages = QStringLiteral("takes only an \"img\" boot image");
    // A "bit" file cannot be checked, so updating with it needs --allow-unchecked as well as
    // --yes.
    QTest::newRow("bit without consent") << QStringList{"firmware", "update", "0", "FILE", "--yes"}
                                         << "fw_Tarvell_.bit" << 2 << unchecked;
    QTest::newRow("bit with consent")
        << QStringList{"firmware", "update", "0", "FILE", "--yes", "--allow-unchecked"}
        << "fw_Tarvell_.bit" << 0 << QString();
    // Recovery refuses every kind but "img", even with --yes.
    QTest::newRow("bit recovery") << QStringList{"recover", "FILE", "--yes"} << "fw_Tarvell_.bit"
                                  << 2 << onlyImages;
    QTest::newRow("hex recovery") << QStringList{"recover", "FILE", "--yes"} << "fw_Tarvell_.hex"
                                  << 2 << onlyImages;
}

void VexonctlTest::uncheckedFirmwareNeedsConsent()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fileName);
    QFETCH(int, exitCode);
    QFETCH(QString, sentence);
    CtlSandbox sandbox;
    const QString path = sandbox.filePath(fileName);
    // Not plain text, as a bitstream is not.
    writeFile(path, QByteArray::fromHex("ffffffffaa995566300080010000000720000000") +
                        QByteArray(64, '\xff'));
    arguments.replaceInStrings(QStringLiteral("FILE"), path);

    const FinishedProgram result = sandbox.ctl(arguments);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.standardError));
    // The firmware properties are written only in the row that succeeds.
    QCOMPARE(touchesFirmware(sandbox.writes()), exitCode == 0);
    if (exitCode != 0) {
        QCOMPARE(result.standardError.count('\n'), 1);
        QVERIFY2(result.standardError.contains(sentence), qPrintable(result.standardError));
    }
}

void VexonctlTest::anUnreadSerialNumberIsNeverFlashed()
{
    // An empty serial stands for one that could not be read. The image would need that serial
    // patched in, so the update stops with 1 and flashes nothing.
    CtlSandbox sandbox(
        {device(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"), QString())});
    const QString path = sandbox.filePath(QStringLiteral("fw_Tarvell_2.img"));
    writeFile(path, bootImage());
    const FinishedProgram result = sandbox.ctl({"firmware", "update", "0", path, "--yes"});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.standardError.endsWith(
                 QLatin1String("The device's serial number could not be read.\n")),
             qPrintable(result.standardError));
    QVERIFY(!touchesFirmware(sandbox.writes()));
    QCOMPARE(fileContent(path), bootImage());
}

void VexonctlTest::signalsDuringProgrammingAreHeldOff_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGPIPE") << int(SIGPIPE);
}

void VexonctlTest::signalsDuringProgrammingAreHeldOff()
{
    QFETCH(int, signal);
    CtlSandbox sandbox({slowlyUpdatedDevice()});
    QString output;
    const std::unique_ptr<QProcess> update = startUpdate(sandbox, output);
    QVERIFY(output.contains(QLatin1String("\"progress\"")));
    // Twice: the second is held off as well, without a second line.
    QCOMPARE(::kill(pid_t(update->processId()), signal), 0);
    QCOMPARE(::kill(pid_t(update->processId()), signal), 0);

    // The signals do not end the run: it finishes the update and exits 0.
    QVERIFY(update->waitForFinished(RunningProgram::startTimeoutMs));
    const QString errors = QString::fromUtf8(update->readAllStandardError());
    QCOMPARE(update->exitStatus(), QProcess::NormalExit);
    QVERIFY2(update->exitCode() == 0, qPrintable(errors));
    output += QString::fromUtf8(update->readAllStandardOutput());
    QCOMPARE(progressReadings(output).last(), 100);
    // However many signals arrive, the notice is printed once.
    QCOMPARE(errors.count(QStringLiteral(
                 "The device is being programmed; vexonctl will end when it is done.\n")),
             1);
    // The device was closed only after the update's last reading.
    const QList<int> destroyed =
        journalPositions(sandbox.journalPath(), QStringLiteral("QCAP_DESTROY"));
    // The last read of property 801 on device 0 is the update's last progress poll. The first
    // destroy must come after it.
    const QList<int> polled =
        journalPositions(sandbox.journalPath(),
                         QStringLiteral("QCAP_GET_DEVICE_CUSTOM_PROPERTY device=0 values=801"));
    QVERIFY(!destroyed.isEmpty() && !polled.isEmpty());
    QVERIFY(destroyed.first() > polled.last());
}

void VexonctlTest::aStallWarnsAndTheUpdateGoesOn()
{
    CtlSandbox sandbox({slowlyUpdatedDevice()});
    // Shorter than a step of the update, so every step is a stall.
    sandbox.setEnvironment(QStringLiteral("VEXONCTL_STALL_WARNING_MS"), QStringLiteral("50"));
    const QString path = sandbox.filePath(QStringLiteral("fw_Tarvell_2.img"));
    writeFile(path, bootImage());
    const FinishedProgram result =
        sandbox.ctl({"firmware", "update", "0", path, "--yes", "--json"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.standardError));
    QCOMPARE(progressReadings(result.standardOutput).last(), 100);
    QVERIFY2(result.standardError.contains(
                 QLatin1String("The update has made no progress for a minute; it goes on, and "
                               "the device must stay connected until it is done.\n")),
             qPrintable(result.standardError));
}

void VexonctlTest::aClosedOutputIsReportedAfterTheUpdate()
{
    CtlSandbox sandbox({slowlyUpdatedDevice()});
    const QString path = sandbox.filePath(QStringLiteral("fw_Tarvell_2.img"));
    writeFile(path, bootImage());
    // The reader takes less than the first reading's line and goes away; the
    // shell passes on vexonctl's own exit status (141 had SIGPIPE ended it).
    const FinishedProgram result =
        sandbox.run(QStringLiteral("bash"),
                    {"-c", "\"$0\" \"$@\" | head -c 10 >/dev/null; exit \"${PIPESTATUS[0]}\"",
                     vexonctl, "firmware", "update", "0", path, "--yes", "--json"});
    QVERIFY2(result.exitCode == 1, qPrintable(result.standardError));
    QVERIFY2(result.standardError.endsWith(
                 QLatin1String("Standard output could not be written: Broken pipe.\n")),
             qPrintable(result.standardError));
    // It ran to its end: the device was closed only after its last reading.
    const QList<int> destroyed =
        journalPositions(sandbox.journalPath(), QStringLiteral("QCAP_DESTROY"));
    const QList<int> polled =
        journalPositions(sandbox.journalPath(),
                         QStringLiteral("QCAP_GET_DEVICE_CUSTOM_PROPERTY device=0 values=801"));
    // Ten or more polls, one per step at least, show the update ran on after the pipe closed.
    QVERIFY(polled.size() >= 10);
    QVERIFY(!destroyed.isEmpty() && destroyed.first() > polled.last());
}

void VexonctlTest::aFullOutputEndsWithOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("list --json") << QStringList{"list", "--json"};
    QTest::newRow("show --json") << QStringList{"show", "0", "--json"};
    QTest::newRow("edid save to standard output") << QStringList{"edid", "save", "0", "-"};
    QTest::newRow("edid check") << QStringList{"edid", "check", builtInAuto};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("version") << QStringList{"--version"};
}

void VexonctlTest::aFullOutputEndsWithOne()
{
    QFETCH(QStringList, arguments);
    CtlSandbox sandbox;
    // Every write to /dev/full fails with "No space left on device". exec makes the shell's status
    // the tool's own.
    const FinishedProgram result =
        sandbox.run(QStringLiteral("/bin/sh"),
                    QStringList{"-c", "exec \"$0\" \"$@\" > /dev/full", vexonctl} + arguments);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.standardError,
             QStringLiteral("Standard output could not be written: No space left on device.\n"));
}

void VexonctlTest::devicesAreLeftAloneDuringAnUpdate()
{
    CtlSandbox sandbox({slowlyUpdatedDevice()});
    QString output;
    const std::unique_ptr<QProcess> update = startUpdate(sandbox, output);
    QVERIFY(output.contains(QLatin1String("\"progress\"")));

    // Each listing keeps a journal of its own.
    const QString refusedJournal = sandbox.filePath(QStringLiteral("refused.log"));
    // Each run gets its own journal, so an absent file later proves that run never opened a
    // device.
    sandbox.setEnvironment(QStringLiteral("VEXON_SIM_JOURNAL"), refusedJournal);
    // With --no-wait a busy lock ends the run at once with 1.
    const FinishedProgram refused = sandbox.ctl({"list", "--no-wait"});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.standardError, QStringLiteral("Another vexonctl is using the devices, and "
                                                   "--no-wait was given; nothing was done.\n"));
    QVERIFY(update->state() != QProcess::NotRunning);

    const QString waitingJournal = sandbox.filePath(QStringLiteral("waiting.log"));
    sandbox.setEnvironment(QStringLiteral("VEXON_SIM_JOURNAL"), waitingJournal);
    const std::unique_ptr<QProcess> waiting = sandbox.startCommand(vexonctl, {"list"});
    QString waitingSaid;
    QVERIFY(QTest::qWaitFor(
        [&] {
            waitingSaid += QString::fromUtf8(waiting->readAllStandardError());
            return waitingSaid.endsWith('\n');
        },
        RunningProgram::startTimeoutMs));
    QCOMPARE(waitingSaid,
             QStringLiteral("Waiting for another vexonctl to finish changing devices.\n"));
    // Nothing of the waiting listing reaches a device before the update has
    // closed its device: the listing's journal only starts once the lock is
    // free, which the updater gives up after its last call, and perhaps a
    // moment before its process ends.
    while (update->state() != QProcess::NotRunning) {
        if (QFile::exists(waitingJournal)) {
            QVERIFY(fileContent(sandbox.journalPath()).contains("QCAP_DESTROY"));
            break;
        }
        update->waitForFinished(50);
    }
    QTRY_VERIFY_WITH_TIMEOUT(update->state() == QProcess::NotRunning,
                             RunningProgram::startTimeoutMs);
    QCOMPARE(update->exitCode(), 0);
    // The refused listing never opened a device.
    QVERIFY(!QFile::exists(refusedJournal));

    QVERIFY(waiting->waitForFinished(RunningProgram::startTimeoutMs));
    QCOMPARE(waiting->exitCode(), 0);
    QVERIFY(QString::fromUtf8(waiting->readAllStandardOutput()).contains("AAA1111111111"));
    QVERIFY(fileContent(waitingJournal).contains("QCAP_CREATE"));
}

void VexonctlTest::changingRunsWaitForReadingRunsThatShareTheLock()
{
    CtlSandbox sandbox;
    // Another reading vexonctl holds the device lock.
    const int held = ::open(QFile::encodeName(sandbox.deviceLockPath()).constData(),
                            O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_SH), 0);

    // A setting change needs the lock to itself, so it waits behind the shared holder.
    const std::unique_ptr<QProcess> waiting = sandbox.startCommand(
        vexonctl, {QStringLiteral("set"), QStringLiteral("0"), QStringLiteral("volume=10")});
    QString waitingSaid;
    QVERIFY(QTest::qWaitFor(
        [&] {
            waitingSaid += QString::fromUtf8(waiting->readAllStandardError());
            return waitingSaid.endsWith('\n');
        },
        RunningProgram::startTimeoutMs));
    QCOMPARE(waitingSaid,
             QStringLiteral("Waiting for other vexonctl runs to finish with the devices.\n"));

    // Readers share the lock with each other; a dry run only reads.
    const FinishedProgram reading = sandbox.ctl({QStringLiteral("list")});
    QCOMPARE(reading.exitCode, 0);
    const FinishedProgram dryRun = sandbox.ctl({"set", "0", "volume=80", "--dry-run"});
    QVERIFY2(dryRun.exitCode == 0, qPrintable(dryRun.standardError));
    QVERIFY(dryRun.standardOutput.contains(QLatin1String("volume: 50 -> 80")));
    QVERIFY(waiting->state() != QProcess::NotRunning);
    QCOMPARE(sandbox.writes(), QStringList());

    ::close(held);
    // Closing the only descriptor drops the flock. The waiting run then writes volume 10, which is
    // level 36.
    QVERIFY(waiting->waitForFinished(RunningProgram::startTimeoutMs));
    QCOMPARE(waiting->exitCode(), 0);
    QCOMPARE(sandbox.writes(), QStringList{"0 251,36"});
}

void VexonctlTest::theLockFileIsOpenToAllUsers()
{
    CtlSandbox sandbox;
    // Whatever the creator's umask, every user's vexonctl can open the lock.
    const mode_t previous = ::umask(077);
    const FinishedProgram result = sandbox.ctl({QStringLiteral("list")});
    ::umask(previous);
    QCOMPARE(result.exitCode, 0);
    struct stat status = {};
    QCOMPARE(::lstat(QFile::encodeName(sandbox.deviceLockPath()).constData(), &status), 0);
    QVERIFY(S_ISREG(status.st_mode));
    QCOMPARE(status.st_mode & 0777, mode_t(0666));
}

void VexonctlTest::anUnusableLockFileIsRefused_data()
{
    // Every row makes the lock path unusable in a different way, and the reason the tool gives is
    // checked word for word.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to a file") << "link"
                                    << "it is a symbolic link";
    QTest::newRow("link to nowhere") << "dangling link"
                                     << "it is a symbolic link";
    QTest::newRow("directory") << "directory"
                               << "it is not a regular file";
    QTest::newRow("FIFO") << "fifo"
                          << "it is not a regular file";
    QTest::newRow("missing folder") << "missing folder"
                                    << "No such file or directory";
    // The superuser reads any file, so only another user meets this one.
    if (::geteuid() != 0)
        QTest::newRow("unreadable") << "unreadable"
                                    << "Permission denied";
}

void VexonctlTest::anUnusableLockFileIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    CtlSandbox sandbox;
    QString lockPath = sandbox.deviceLockPath();
    const QString target = sandbox.filePath(QStringLiteral("target"));
    if (kind == QLatin1String("link")) {
        writeFile(target, "keep");
        QVERIFY(QFile::link(target, lockPath));
    } else if (kind == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(target, lockPath));
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(lockPath));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0666), 0);
    } else if (kind == QLatin1String("missing folder")) {
        // The lock is moved to a folder that does not exist, so opening it fails with ENOENT.
        lockPath = sandbox.filePath(QStringLiteral("missing/devices.lock"));
        sandbox.setEnvironment(QStringLiteral("VEXON_DEVICE_LOCK"), lockPath);
    } else {
        writeFile(lockPath, QByteArray());
        // An empty file with no permission bits at all cannot be opened.
        QVERIFY(QFile::setPermissions(lockPath, QFileDevice::Permissions()));
    }

    // Both a reading run and a changing run are refused, with one sentence and exit code 1.
    for (const QStringList &command : {QStringList{"list"}, QStringList{"set", "0", "volume=10"}}) {
        const FinishedProgram result = sandbox.ctl(command);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(
            result.standardError,
            QStringLiteral("The device lock file %1 cannot be used: %2.\n").arg(lockPath, reason));
    }
    // No device was opened, and the link's target was neither made nor changed.
    QVERIFY(!QFile::exists(sandbox.journalPath()));
    // Only the link row made the target. The dangling link's target must still not exist, so the
    // tool did not create it through the link.
    QCOMPARE(QFile::exists(target), kind == QLatin1String("link"));
    if (kind == QLatin1String("link"))
        QCOMPARE(fileContent(target), QByteArray("keep"));
}

void VexonctlTest::nothingIsDoneWhileTheWindowRuns_data()
{
    // The window is seen through the machine's lock folder, whatever the
    // temporary folder of the vexonctl run.
    QTest::addColumn<bool>("otherTemporaryFolder");
    QTest::newRow("the window's TMPDIR") << false;
    QTest::newRow("another TMPDIR") << true;
}

void VexonctlTest::nothingIsDoneWhileTheWindowRuns()
{
    QFETCH(bool, otherTemporaryFolder);
    // This test starts the window itself, so it needs a display and X connection of its own.
    VirtualDisplay display;
    QVERIFY(display.isRunning());
    X11Windows x11;
    QVERIFY(x11.isOpen());
    CtlSandbox sandbox;
    const auto window = sandbox.start();
    QVERIFY2(window->waitForOutput(logLine::listening), qPrintable(window->output()));
    // The window's own device use is dropped from the journal, so a journal that appears later can
    // only come from the tool.
    QFile::remove(sandbox.journalPath());
    QTemporaryDir otherFolder;
    QVERIFY(otherFolder.isValid());
    if (otherTemporaryFolder)
        sandbox.setEnvironment(QStringLiteral("TMPDIR"), otherFolder.path());

    const QList<QStringList> commands = {
        {QStringLiteral("list")},
        {QStringLiteral("show"), QStringLiteral("0")},
        {QStringLiteral("set"), QStringLiteral("0"), QStringLiteral("volume=10")},
        {QStringLiteral("set"), QStringLiteral("0"), QStringLiteral("volume=10"),
         QStringLiteral("--no-wait")},
        {QStringLiteral("edid"), QStringLiteral("save"), QStringLiteral("0"),
         sandbox.filePath(QStringLiteral("e.bin"))},
    };
    for (const QStringList &command : commands) {
        const FinishedProgram refused = sandbox.ctl(command);
        // Every command, reading ones and --no-wait included, is refused with 3 while the window
        // runs.
        QCOMPARE(refused.exitCode, 3);
        QVERIFY(refused.standardError.contains(QLatin1String("close its window first")));
    }
    // Nothing reached the devices, and the window was left alone.
    QVERIFY(!QFile::exists(sandbox.journalPath()));
    QVERIFY(window->isRunning());
    // The tool asks nothing of the window, so no restore is logged.
    QVERIFY(!window->output().contains(logLine::restored));

    QVERIFY(x11.closeWindowTitled(mainWindowTitle, RunningProgram::startTimeoutMs));
    QVERIFY(window->waitForExit());
    // Once the window has closed, the same listing succeeds.
    QCOMPARE(sandbox.ctl({QStringLiteral("list")}).exitCode, 0);
}

void VexonctlTest::bashCompletion_data()
{
    QTest::addColumn<QString>("line"); // what is typed before the Tab
    QTest::addColumn<QString>("offered");
    QTest::newRow("command") << "vexonctl fi"
                             << "firmware";
    QTest::newRow("every command")
        << "vexonctl "
        << "list show watch set apply edid firmware recover metrics help";
    QTest::newRow("watch") << "vexonctl wa"
                           << "watch";
    QTest::newRow("apply") << "vexonctl ap"
                           << "apply";
    QTest::newRow("devices by number and serial") << "vexonctl show "
                                                  << "0 VXH2207000123 1 VXS2207000456";
    QTest::newRow("setting") << "vexonctl set 0 trans"
                             << "transfer-pipe=";
    QTest::newRow("fixed value") << "vexonctl set 0 transfer-pipe=b"
                                 << "transfer-pipe=bulk";
}

void VexonctlTest::bashCompletion()
{
    QFETCH(QString, line);
    QFETCH(QString, offered);
    // The script beside the sources, as cmake --install places it.
    const QString script =
        QFileInfo(QDir(QStringLiteral(VEXON_BINARY_DIR)), QStringLiteral(__FILE__))
            .dir()
            .absoluteFilePath(QStringLiteral("../../packaging/vexonctl.bash-completion"));
    QVERIFY2(QFile::exists(script), qPrintable(script));
    CtlSandbox sandbox;
    // The completion script runs the tool to list devices, so the tool's folder must be on PATH.
    sandbox.setEnvironment(QStringLiteral("PATH"),
                           QFileInfo(vexonctl).absolutePath() + ":/usr/bin:/bin");
    // Words split on spaces only, as with COMP_WORDBREAKS without "=".
    const FinishedProgram result = sandbox.run(
        QStringLiteral("/bin/bash"),
        {"-c",
         "source \"$0\"; COMP_LINE=\"$1\"; COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<< "
         "\"$1\"; [[ $1 == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
         "_vexonctl; echo \"${COMPREPLY[*]}\"",
         script, line});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.standardOutput.trimmed(), offered);
}

QTEST_GUILESS_MAIN(VexonctlTest)

#include "tst_vexonctl.moc"
