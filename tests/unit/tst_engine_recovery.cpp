// Recovery of a device that sits in its boot loader, with the stand-in console
// tool and recovery library in a scratch current directory.
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

namespace {

// A sound FX3 boot image, written out by hand: header, one section of 8 words
// at 0x40000100 holding a serial descriptor, end of sections, checksum word.
const QByteArray soundImage = QByteArray::fromHex("43591cb0"
                                                  " 08000000 00010040"
                                                  " 00001c03 4f004c00 44005300 45005200"
                                                  " 49004100 4c003000 30003000 31000000"
                                                  " 00000000 00000040"
                                                  " ce01ae04");

// Relative path, so it resolves inside the scratch folder that init makes current. prepare creates
// an empty file here, and a successful recovery expects the console tool to receive it as "./"
// plus this path.
const QString driverPackage = QStringLiteral("cypress_driver/bin/win81/x64/cyusb3.inf");
// Folder of the build's tool binaries. prepare copies the console tool and the recovery library
// from here into the scratch folder.
const QString toolsFolder = QStringLiteral(VEXON_BINARY_DIR "/tools");

// Keeps only engine log lines that start with the 23-character prefix "error: recoverFirmware "
// and returns what follows it, in log order. For example, "error: recoverFirmware not found inf
// file." becomes "not found inf file.". Warnings and other texts are skipped, so image refusals
// logged as warnings do not show up here.
QStringList recoveryErrors(const LogCapture &log)
{
    QStringList lines;
    for (const LogMessage &message : log.messagesOf(QStringLiteral("vexon.engine"))) {
        if (message.text.startsWith(QLatin1String("error: recoverFirmware ")))
            lines.append(message.text.mid(23));
    }
    return lines;
}

// A device of a test world; one in its boot loader is the device under recovery.
struct WorldDevice
{
    // The first three fields have no default, so a brace list such as {"4F195300", "Vexon HD+",
    // true} must give them in this order.
    const char *hardwareId;
    const char *description;
    // Marks the device under recovery. attach also uses it to choose between the two serial texts.
    bool bootLoader;
    // Empty by default. A row that gives two devices the same path makes the device that came back
    // impossible to tell apart.
    QString devicePath = QString();
    // Rows change this so that the library's numbering by model takes in, or leaves out, a device
    // of another hardware ID.
    const char *modelName = "RX5120 USB";
    // Stored as the world's property 251 by attach. storeListsAndSelectsTheRecoveredDevice sets
    // 128 and checks the store's row shows 100.
    uint32_t volumeLevel = 77;
    bool locksOnOpen = false;
    // Cleared to make the recovery library report a failure for this device.
    bool recoverable = true;
};

// Builds the world's setup from a WorldDevice and attaches it. It returns the world id, which
// tests compare with journal entries and devicesCalled.
int attach(const WorldDevice &device)
{
    qcapsim::DeviceSetup setup =
        deviceSetup(QString::fromLatin1(device.hardwareId), QString::fromLatin1(device.description),
                    device.devicePath);
    setup.modelName = QString::fromLatin1(device.modelName);
    setup.bootLoader = device.bootLoader;
    setup.recoverable = device.recoverable;
    // Serial texts tell the device under recovery from the others in the rows.
    setup.serial =
        device.bootLoader ? QByteArrayLiteral("VXRECOVER0001") : QByteArrayLiteral("VXHEALTHY0001");
    // The engine reads the device's volume from this property.
    setup.properties[251] = device.volumeLevel;
    setup.lockOnOpen = device.locksOnOpen;
    return qcapsim::attach(setup);
}

// Devices that were given a firmware path (800) or an update start (801).
QSet<int> devicesWithFirmwareCalls()
{
    // A set, so repeated path and start calls to one device count once.
    QSet<int> devices;
    for (const qcapsim::JournalEntry &entry : qcapsim::journal()) {
        // The path goes through the _EX setter as bytes and the start through the plain one, so
        // both names are checked.
        const bool setter = entry.function == QLatin1String("QCAP_SET_DEVICE_CUSTOM_PROPERTY") ||
                            entry.function == QLatin1String("QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX");
        // value(0) yields 0 for entries without values, so those entries never match 800 or 801.
        const qlonglong property = entry.values.value(0);
        if (setter && (property == 800 || property == 801))
            devices.insert(entry.device);
    }
    return devices;
}

} // namespace

// Registers WorldDevice with the meta-type system so QList<WorldDevice> can serve as a QTest data
// column.
Q_DECLARE_METATYPE(WorldDevice)

class TestEngineRecovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stopsBeforeTheToolWhenSomethingIsMissing_data();
    void stopsBeforeTheToolWhenSomethingIsMissing();
    void updatesOnlyTheDeviceThatCameBack_data();
    void updatesOnlyTheDeviceThatCameBack();
    void refusesWhatItCannotTellApart_data();
    void refusesWhatItCannotTellApart();
    void refusesAMalformedImageBeforeTheTool();
    void storeListsAndSelectsTheRecoveredDevice();
    void reportsATimeoutWhenNothingComesBack();
    void reportsFailureWithoutTheRecoveryLibrary();
    void failedRecoveryFlashesNothing_data();
    void failedRecoveryFlashesNothing();
    void fileSwappedDuringTheRecoveryIsNotRead();
    void takesOnlyImages();

private:
    // Writes content into the scratch folder and returns its full path. On a write failure it
    // aborts the whole run, because it returns a value and cannot use QVERIFY.
    QString writeImage(const QString &name, const QByteArray &content);
    // Every updateProgress action so far, as [id, progress].
    QList<QVariantList> progressReports() const;
    // True if any report so far, not just the last one, carries this progress.
    bool progressReached(int progress) const;
    // Puts the named recovery files into the scratch folder and starts an engine there.
    void prepare(bool tool, bool driver, bool library);
    // Lines the console tool wrote to its log, one argument per line. Returns an empty list when
    // the log does not exist, which means the tool never ran.
    QStringList consoleToolArguments() const;

    // Scratch folder. It is the current directory and the first PATH entry while a test runs.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Restored in cleanup before the scratch folder is deleted.
    QString m_previousDirectory;
    QByteArray m_previousPath;
    // Created by prepare, not init, so the engine starts only after the recovery files are in
    // place.
    std::unique_ptr<EngineFixture> m_fixture;
};

// Each test starts from an empty world and a fresh scratch folder made current.
void TestEngineRecovery::init()
{
    qcapsim::clear();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_previousDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder->path()));
    // The tool is started by name, as the system finds programs.
    m_previousPath = qgetenv("PATH");
    // Prepends the scratch folder with the POSIX ':' separator, so the copied console tool is
    // found before any other program of that name.
    qputenv("PATH", QFile::encodeName(m_folder->path()) + ':' + m_previousPath);
    // The console tool writes its arguments to this file. consoleToolArguments reads it back.
    qputenv("VEXON_DEVCON_LOG",
            QFile::encodeName(m_folder->filePath(QStringLiteral("devcon.log"))));
}

// The engine goes first. The current directory and PATH come back next, and the scratch folder is
// removed only after it is no longer current.
void TestEngineRecovery::cleanup()
{
    m_fixture.reset();
    QDir::setCurrent(m_previousDirectory);
    qputenv("PATH", m_previousPath);
    qunsetenv("VEXON_DEVCON_LOG");
    m_folder.reset();
}

// Each flag left false leaves one piece out, so a test can check how the engine reports that piece
// missing.
void TestEngineRecovery::prepare(bool tool, bool driver, bool library)
{
    if (tool)
        QVERIFY(QFile::copy(toolsFolder + QStringLiteral("/devcon.exe"),
                            m_folder->filePath(QStringLiteral("devcon.exe"))));
    if (driver) {
        // Creates the driver package's folders, then an empty file that closes when inf goes out
        // of scope.
        QVERIFY(QDir(m_folder->path()).mkpath(QFileInfo(driverPackage).path()));
        QFile inf(m_folder->filePath(driverPackage));
        QVERIFY(inf.open(QIODevice::WriteOnly));
    }
    if (library)
        QVERIFY(QFile::copy(toolsFolder + QStringLiteral("/CCUVC.X86.DLL"),
                            m_folder->filePath(QStringLiteral("CCUVC.X86.DLL"))));
    // Built after the files exist, in the scratch folder as current directory.
    m_fixture = std::make_unique<EngineFixture>();
    // Shortens both recovery pauses to 10 ms. The first is the wait after the console tool, which
    // fileSwappedDuringTheRecoveryIsNotRead lengthens to 500 ms.
    m_fixture->engine().setRecoveryPauses(
        {std::chrono::milliseconds(10), std::chrono::milliseconds(10)});
}

QString TestEngineRecovery::writeImage(const QString &name, const QByteArray &content)
{
    const QString path = m_folder->filePath(name);
    if (!writeFile(path, content))
        qFatal("cannot write the test image");
    return path;
}

// Reads the recorder's updateProgress actions in the order they were recorded, as [id, progress]
// pairs.
QList<QVariantList> TestEngineRecovery::progressReports() const
{
    QList<QVariantList> reports;
    for (const RecordedAction &action :
         m_fixture->recorder().actionsOfType(QStringLiteral("updateProgress")))
        reports.append({action.message.value(QStringLiteral("id")).toInt(),
                        action.message.value(QStringLiteral("progress")).toInt()});
    return reports;
}

bool TestEngineRecovery::progressReached(int progress) const
{
    for (const QVariantList &report : progressReports()) {
        if (report.at(1).toInt() == progress)
            return true;
    }
    return false;
}

// Split on newlines with empty parts skipped, so a trailing newline adds no empty argument.
QStringList TestEngineRecovery::consoleToolArguments() const
{
    QFile log(m_folder->filePath(QStringLiteral("devcon.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// reported tells whether the engine must end with a failed progress report. The empty path row
// expects neither an error nor a report.
void TestEngineRecovery::stopsBeforeTheToolWhenSomethingIsMissing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("tool");
    QTest::addColumn<bool>("driver");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("reported");

    QTest::newRow("empty path checks nothing") << "" << false << false << QStringList{} << false;
    QTest::newRow("no console tool")
        << "fw.img" << false << true << QStringList{"not found devcon.exe"} << true;
    QTest::newRow("no driver package")
        << "fw.img" << true << false << QStringList{"not found inf file."} << true;
}

void TestEngineRecovery::stopsBeforeTheToolWhenSomethingIsMissing()
{
    QFETCH(QString, path);
    QFETCH(bool, tool);
    QFETCH(bool, driver);
    QFETCH(QStringList, errors);
    QFETCH(bool, reported);

    qcapsim::DeviceSetup stuck =
        deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"));
    stuck.bootLoader = true;
    qcapsim::attach(stuck);
    // The recovery library is always present here, so only the tool or driver column decides what
    // is missing.
    prepare(tool, driver, true);
    LogCapture log;

    // "fw.img" is never written; these rows stop on the missing tool or driver, so the file's
    // absence does not decide the result.
    m_fixture->recorder().emitAction("recoverFirmware", {path});
    m_fixture->settle();

    QCOMPARE(recoveryErrors(log), errors);
    // A recovery that cannot start ends as a failed one, so the window's guards end.
    const QList<QVariantList> expected =
        reported ? QList<QVariantList>{{0, -1}} : QList<QVariantList>{};
    QCOMPARE(progressReports(), expected);
    // The console tool must not have run at all.
    QVERIFY(consoleToolArguments().isEmpty());
    QVERIFY(journalOf(QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE")).isEmpty());
}

// listedBefore is how many healthy devices are opened before the recovery. recoveredId is the id
// the device that came back must get, which equals that count, since ids continue after the listed
// ones.
void TestEngineRecovery::updatesOnlyTheDeviceThatCameBack_data()
{
    QTest::addColumn<QList<WorldDevice>>("world");
    QTest::addColumn<int>("listedBefore");
    QTest::addColumn<int>("recoveredId");

    const WorldDevice stuckHd{"4F195300", "Vexon HD+", true};
    const WorldDevice healthyHd{"4F195300", "Vexon HD+", false};
    const WorldDevice healthySdi{"4F195301", "Vexon SDI+", false};
    QTest::newRow("only the device under recovery") << QList<WorldDevice>{stuckHd} << 0 << 0;
    QTest::newRow("healthy HD+ beside it, same hardware ID")
        << QList<WorldDevice>{healthyHd, stuckHd} << 0 << 0;
    QTest::newRow("healthy SDI+ beside it") << QList<WorldDevice>{healthySdi, stuckHd} << 0 << 0;
    QTest::newRow("healthy SDI+ after it") << QList<WorldDevice>{stuckHd, healthySdi} << 0 << 0;
    // Two healthy devices take ids 0 and 1, so the recovered device gets 2.
    QTest::newRow("while two devices are listed")
        << QList<WorldDevice>{healthyHd, healthySdi, stuckHd} << 2 << 2;
}

void TestEngineRecovery::updatesOnlyTheDeviceThatCameBack()
{
    QFETCH(QList<WorldDevice>, world);
    QFETCH(int, listedBefore);
    QFETCH(int, recoveredId);

    // Stays -1 unless a row holds a boot-loader device. Every row here holds one.
    int stuck = -1;
    QList<int> healthy;
    for (const WorldDevice &device : world) {
        const int worldId = attach(device);
        if (device.bootLoader)
            stuck = worldId;
        else
            healthy.append(worldId);
    }
    prepare(true, true, true);
    // Only the healthy devices are reported, so the count equals listedBefore.
    if (listedBefore > 0)
        QCOMPARE(m_fixture->openReportedDevices(), listedBefore);
    const QString image = writeImage(QStringLiteral("fw.img"), soundImage);
    // Journal and recorder are cleared so the checks below see only what the recovery did.
    qcapsim::clearJournal();
    m_fixture->recorder().clear();
    LogCapture log;

    m_fixture->recorder().emitAction("recoverFirmware", {image});
    m_fixture->settle();

    // The tool gets the update verb, the relative driver package and a hardware ID string. The
    // library below is called with the same two numbers that appear in that string.
    QCOMPARE(consoleToolArguments(),
             (QStringList{"update", "./" + driverPackage, "USB\\VID_04B4&PID_00F3"}));
    const QList<qcapsim::JournalEntry> recoveries =
        journalOf(QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE"));
    QCOMPARE(recoveries.size(), 1);
    QCOMPARE(recoveries.first().values, (QList<qlonglong>{0x04B4, 0x00F3}));
    // The library gets a private copy of the checked image, gone once it is done.
    QVERIFY(recoveries.first().bytes != image.toLocal8Bit());
    QVERIFY(!QFile::exists(QString::fromLocal8Bit(recoveries.first().bytes)));
    // The first firmware read is the recovery library's. Its digest matches the unmodified image,
    // so the library got the image as checked, not stamped.
    QCOMPARE(journalOf(QStringLiteral("SIM_FIRMWARE_READ")).value(0).bytes,
             QCryptographicHash::hash(soundImage, QCryptographicHash::Sha256));

    const QList<RecordedAction> results =
        m_fixture->recorder().actionsOfType(QStringLiteral("createDeviceResult"));
    QCOMPARE(results.size(), 1);
    // The recovered device takes the next id after the devices listed before, as the data column
    // says.
    QCOMPARE(results.first().message.value(QStringLiteral("id")).toInt(), recoveredId);
    QCOMPARE(results.first().message.value(QStringLiteral("hwID")).toString(),
             QStringLiteral("4F195300"));
    // The result carries only the first six characters of the serial text "VXRECOVER0001" that
    // attach gave the boot-loader device.
    QCOMPARE(results.first().message.value(QStringLiteral("serialNumber")).toString(),
             QStringLiteral("VXRECO"));

    // Progress 100 comes from the firmware update that follows the recovery. It runs on its own
    // timing, hence the 10 s wait.
    QTRY_VERIFY_WITH_TIMEOUT(progressReached(100), 10000);
    // Only the device that came back gets a firmware path or start, not a healthy device with the
    // same hardware ID.
    QCOMPARE(devicesWithFirmwareCalls(), QSet<int>{stuck});
    QVERIFY(recoveryErrors(log).isEmpty());

    // The devices listed before keep their ids: a setting still reaches each.
    QVERIFY(journalOf(QStringLiteral("QCAP_DESTROY")).isEmpty());
    // The nth listed id must reach exactly the nth healthy world device. A renumbering caused by
    // the recovery would send the setting elsewhere.
    for (int id = 0; id < listedBefore; ++id) {
        qcapsim::clearJournal();
        m_fixture->recorder().emitAction("setTransferPipe", {id, 1});
        m_fixture->settle();
        QCOMPARE(devicesCalled(), QSet<int>{healthy.at(id)});
    }
}

void TestEngineRecovery::refusesWhatItCannotTellApart_data()
{
    QTest::addColumn<QList<WorldDevice>>("world");
    QTest::addColumn<QString>("error");

    // One device path given to both devices in the first row.
    const QString sharedPath = QStringLiteral(
        "\\\\?\\usb#vid_4f19&pid_5300&mi_00#7&1111&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9eba6ab}");
    QTest::newRow("same device path as an attached device")
        << QList<WorldDevice>{{"4F195300", "Vexon HD+", false, sharedPath},
                              {"4F195300", "Vexon HD+", true, sharedPath}}
        << "the device that came back cannot be told apart";
    // The library numbers every device of the model, this one among them: the
    // number that addresses the device that came back opens the other one.
    WorldDevice stranger{"12345678", "Other capture", false};
    // Same model name as the device under recovery, so the library's numbering of that model takes
    // this device in.
    stranger.modelName = "RX5120 USB";
    QTest::newRow("library opens another device")
        << QList<WorldDevice>{stranger, {"4F195300", "Vexon HD+", true}}
        << "opened another device than the one that came back";
    WorldDevice otherModel{"7E3DF57A", "Capture Video A", false};
    // A different model name, so the library's numbering does not take this device in. The
    // expected error is that the device that came back does not open.
    otherModel.modelName = "MQ2740 USB";
    QTest::newRow("device that came back does not open")
        << QList<WorldDevice>{otherModel, {"4F195300", "Vexon HD+", true}}
        << "the device that came back does not open";
}

// Every row expects its one error, a failed report, no createDeviceResult and no firmware call to
// any device.
void TestEngineRecovery::refusesWhatItCannotTellApart()
{
    QFETCH(QList<WorldDevice>, world);
    QFETCH(QString, error);

    for (const WorldDevice &device : world)
        attach(device);
    prepare(true, true, true);
    const QString image = writeImage(QStringLiteral("fw.img"), soundImage);
    LogCapture log;

    m_fixture->recorder().emitAction("recoverFirmware", {image});
    m_fixture->settle();

    QCOMPARE(recoveryErrors(log), QStringList{error});
    QCOMPARE(progressReports(), QList<QVariantList>{(QVariantList{0, -1})});
    QVERIFY(m_fixture->recorder().actionsOfType(QStringLiteral("createDeviceResult")).isEmpty());
    QVERIFY(devicesWithFirmwareCalls().isEmpty());
}

void TestEngineRecovery::refusesAMalformedImageBeforeTheTool()
{
    // Only a boot-loader device is attached, with default model, volume and path.
    attach({"4F195300", "Vexon HD+", true});
    prepare(true, true, true);
    // Valid but for a checksum word that is not the sum of the data.
    const QByteArray malformed = QByteArray::fromHex("43591cb0"
                                                     "01000000"
                                                     "00010040"
                                                     "11223344"
                                                     "00000000"
                                                     "00000040"
                                                     "44332212");
    const QString image = writeImage(QStringLiteral("fw.img"), malformed);
    LogCapture log;

    m_fixture->recorder().emitAction("recoverFirmware", {image});
    m_fixture->settle();

    QCOMPARE(progressReports(), QList<QVariantList>{(QVariantList{0, -1})});
    // The warning must name the image's path, so the user can tell which file was refused.
    bool named = false;
    for (const LogMessage &message : log.messagesOf(QStringLiteral("vexon.engine")))
        named = named || (message.type == QtWarningMsg && message.text.contains(image));
    QVERIFY(named);
    // The image is refused before the console tool runs or the library is called, and the file is
    // left byte for byte as written.
    QVERIFY(consoleToolArguments().isEmpty());
    QVERIFY(journalOf(QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE")).isEmpty());
    QCOMPARE(readFile(image), malformed);
}

// The real store and engine, joined only by actions: the device that came back
// is listed below the device already there, selected, and shows its settings
// and its signal.
void TestEngineRecovery::storeListsAndSelectsTheRecoveredDevice()
{
    // The healthy device becomes row 0 when the store's search lists it.
    const int healthy = attach({"4F195301", "Vexon SDI+", false});
    WorldDevice stuck{"4F195300", "Vexon HD+", true};
    // The world holds 128, and the store's row for this device is expected to read 100.
    stuck.volumeLevel = 128;
    // The device locks on open, so the recovered device must still open and show its settings.
    stuck.locksOnOpen = true;
    attach(stuck);
    prepare(true, true, true);
    // StoreProbe hears the same actions the engine emits, so rows appear only through them.
    StoreProbe store(m_fixture->recorder());
    m_fixture->recorder().emitAction("enumUsbDevicesQuery");
    // QTRY, because the search's results reach the store asynchronously.
    QTRY_COMPARE(store.rowIds(), QVariantList{0});
    const QString image = writeImage(QStringLiteral("fw.img"), soundImage);

    m_fixture->recorder().emitAction("recoverFirmware", {image});
    m_fixture->settle();

    QTRY_COMPARE(store.rowIds(), (QVariantList{0, 1}));
    // The new device is both the selected id and the selected row.
    QCOMPARE(store.selectDeviceId(), 1);
    QCOMPARE(store.selectedRow(), 1);
    QCOMPARE(store.rowField(1, QStringLiteral("devName")).toString(), QStringLiteral("Vexon HD+"));
    QCOMPARE(store.rowField(1, QStringLiteral("volume")).toInt(), 100);
    // The signal status comes later than the row, so it is polled with QTRY.
    QTRY_COMPARE(store.rowField(1, QStringLiteral("signalStatus")).toString(),
                 QStringLiteral("1920x1080p @60.00"));
    QCOMPARE(store.rowField(0, QStringLiteral("devName")).toString(), QStringLiteral("Vexon SDI+"));
    QTRY_VERIFY_WITH_TIMEOUT(progressReached(100), 10000);
    // The healthy device that was listed first gets no firmware calls.
    QVERIFY(!devicesWithFirmwareCalls().contains(healthy));
}

void TestEngineRecovery::reportsATimeoutWhenNothingComesBack()
{
    // A healthy device is attached; the device in the boot loader comes back,
    // but not as a device of the family.
    const int healthy = attach({"4F195300", "Vexon HD+", false});
    attach({"12345678", "Other capture", true});
    prepare(true, true, true);
    // The boot-loader device's hardware ID belongs to no listed family, so only the healthy device
    // is opened.
    QCOMPARE(m_fixture->openReportedDevices(), 1);
    const QString image = writeImage(QStringLiteral("fw.img"), soundImage);
    qcapsim::clearJournal();
    m_fixture->recorder().clear();
    LogCapture log;

    m_fixture->recorder().emitAction("recoverFirmware", {image});
    m_fixture->settle();

    // The device that came back is never recognised, so the wait ends with this error.
    QCOMPARE(recoveryErrors(log), QStringList{"find device timeout !!"});
    QCOMPARE(progressReports(), QList<QVariantList>{(QVariantList{0, -1})});
    // No device is created or destroyed, and the healthy device is not reopened.
    QVERIFY(journalOf(QStringLiteral("QCAP_CREATE")).isEmpty());
    QVERIFY(journalOf(QStringLiteral("QCAP_DESTROY")).isEmpty());
    QVERIFY(devicesWithFirmwareCalls().isEmpty());
    // The healthy device keeps its id.
    qcapsim::clearJournal();
    // Id 0 still reaches the same world device after the failed recovery.
    m_fixture->recorder().emitAction("setTransferPipe", {0, 1});
    m_fixture->settle();
    QCOMPARE(devicesCalled(), QSet<int>{healthy});
}

void TestEngineRecovery::reportsFailureWithoutTheRecoveryLibrary()
{
    attach({"4F195300", "Vexon HD+", true});
    // Console tool and driver are present; the library is not copied.
    prepare(true, true, false);
    const QString image = writeImage(QStringLiteral("fw.img"), soundImage);
    LogCapture log;

    m_fixture->recorder().emitAction("recoverFirmware", {image});
    m_fixture->settle();

    // The error names the library function that could not be found.
    QCOMPARE(recoveryErrors(log), QStringList{"not found CCUVC_RECOVER_GOOD_FIRMWARE"});
    QCOMPARE(progressReports(), QList<QVariantList>{(QVariantList{0, -1})});
    QVERIFY(journalOf(QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE")).isEmpty());
    // Nothing is opened after the library is missing.
    QVERIFY(journalOf(QStringLiteral("QCAP_CREATE")).isEmpty());
}

void TestEngineRecovery::failedRecoveryFlashesNothing_data()
{
    QTest::addColumn<QList<WorldDevice>>("world");

    // Stays in the boot loader, but the library reports failure for it.
    WorldDevice unrecoverable{"4F195300", "Vexon HD+", true};
    unrecoverable.recoverable = false;
    QTest::newRow("not recoverable, healthy device beside it")
        << QList<WorldDevice>{{"4F195301", "Vexon SDI+", false}, unrecoverable};
    // No boot-loader device at all. The library is still called and still reports failure.
    QTest::newRow("nothing in the boot loader")
        << QList<WorldDevice>{WorldDevice{"4F195300", "Vexon HD+", false}};
}

// The recovery library writes 0: even a family device that shows up during the
// wait is not the one under recovery.
void TestEngineRecovery::failedRecoveryFlashesNothing()
{
    // The library is called once in both rows, yet no device is opened and none gets a firmware
    // call.
    QFETCH(QList<WorldDevice>, world);
    for (const WorldDevice &device : world)
        attach(device);
    prepare(true, true, true);
    const QString image = writeImage(QStringLiteral("fw.img"), soundImage);
    LogCapture log;

    m_fixture->recorder().emitAction("recoverFirmware", {image});
    m_fixture->settle();

    QCOMPARE(journalOf(QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE")).size(), 1);
    QCOMPARE(recoveryErrors(log), QStringList{"the recovery library reports a failure"});
    QCOMPARE(progressReports(), QList<QVariantList>{(QVariantList{0, -1})});
    QVERIFY(journalOf(QStringLiteral("QCAP_CREATE")).isEmpty());
    QVERIFY(devicesWithFirmwareCalls().isEmpty());
}

// The file is replaced while the recovery waits after the console tool: the
// recovery library and the update after it read the image checked at the start.
void TestEngineRecovery::fileSwappedDuringTheRecoveryIsNotRead()
{
    // Its world id is compared below with the device recorded on the first read.
    const int stuck = attach({"4F195300", "Vexon HD+", true});
    prepare(true, true, true);
    // A 500 ms wait after the console tool leaves time to swap the file while the recovery waits.
    m_fixture->engine().setRecoveryPauses(
        {std::chrono::milliseconds(500), std::chrono::milliseconds(10)});
    const QString image = writeImage(QStringLiteral("fw.img"), soundImage);
    // The same image with a checksum word of 0: refused, had it been read.
    const QByteArray swapped = soundImage.left(soundImage.size() - 4) + QByteArray(4, '\0');

    m_fixture->recorder().emitAction("recoverFirmware", {image});
    // The tool's log appears once the console tool has run, which is when the recovery starts its
    // pause.
    QTRY_VERIFY_WITH_TIMEOUT(!consoleToolArguments().isEmpty(), 10000);
    QVERIFY(writeFile(image, swapped));
    m_fixture->settle();
    QTRY_VERIFY_WITH_TIMEOUT(progressReached(100), 10000);

    const QList<qcapsim::JournalEntry> reads = journalOf(QStringLiteral("SIM_FIRMWARE_READ"));
    // Two reads: the recovery library's, then the update's.
    QCOMPARE(reads.size(), 2);
    QCOMPARE(reads.at(0).device, stuck);
    // The first read is the bytes checked at the start, not the swapped file.
    QCOMPARE(reads.at(0).bytes, QCryptographicHash::hash(soundImage, QCryptographicHash::Sha256));
    // The update stamps the recovered device's serial into the same bytes.
    const QByteArray stamped = QByteArray::fromHex("43591cb0"
                                                   " 08000000 00010040"
                                                   " 00001c03 56005800 52004500 43004f00"
                                                   " 56004500 52003000 30003000 31000000"
                                                   " 00000000 00000040"
                                                   " f401ad04");
    // The second read digests the stamped copy of the checked image, so the swapped file was read
    // neither time.
    QCOMPARE(reads.at(1).bytes.toHex(),
             QCryptographicHash::hash(stamped, QCryptographicHash::Sha256).toHex());
    // The user's file keeps the swapped bytes; the engine never writes back to it.
    QCOMPARE(readFile(image), swapped);
}

void TestEngineRecovery::takesOnlyImages()
{
    attach({"4F195300", "Vexon HD+", true});
    prepare(true, true, true);
    // Bitstream content, which the firmware update accepts in a .bit file, is refused by the
    // recovery before the console tool runs.
    const QString bitstream =
        writeImage(QStringLiteral("fw.bit"), QByteArray::fromHex("ffffffffaa9955663000800100"));

    m_fixture->recorder().emitAction("recoverFirmware", {bitstream});
    m_fixture->settle();

    QCOMPARE(progressReports(), QList<QVariantList>{(QVariantList{0, -1})});
    QVERIFY(consoleToolArguments().isEmpty());
    QVERIFY(journalOf(QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE")).isEmpty());
}

QTEST_MAIN(TestEngineRecovery)
#include "tst_engine_recovery.moc"
