// Recovery of a device that sits in its boot loader, with the stand-in console
// tool and recovery library in a scratch current directory.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

namespace {

const QString driverPackage = QStringLiteral("cypress_driver/bin/win81/x64/cyusb3.inf");
const QString toolsFolder = QStringLiteral(VEXON_BINARY_DIR "/tools");

QStringList recoveryErrors(const LogCapture &log)
{
    QStringList lines;
    for (const LogMessage &message : log.messagesOf(QStringLiteral("vexon.engine"))) {
        if (message.text.startsWith(QLatin1String("error: recoverFirmware ")))
            lines.append(message.text.mid(23));
    }
    return lines;
}

} // namespace

class TestEngineRecovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stopsBeforeTheToolWhenSomethingIsMissing_data();
    void stopsBeforeTheToolWhenSomethingIsMissing();
    void bringsTheDeviceBackAndUpdatesIt_data();
    void bringsTheDeviceBackAndUpdatesIt();
    void reportsATimeoutWhenNothingComesBack();
    void reportsFailureWithoutTheRecoveryLibrary();

private:
    // Puts the named recovery files into the scratch folder and starts an engine there.
    void prepare(bool tool, bool driver, bool library);
    QStringList consoleToolArguments() const;

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_previousDirectory;
    QByteArray m_previousPath;
    std::unique_ptr<EngineFixture> m_fixture;
};

void TestEngineRecovery::init()
{
    qcapsim::clear();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_previousDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder->path()));
    // The tool is started by name, as the system finds programs.
    m_previousPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_folder->path()) + ':' + m_previousPath);
    qputenv("VEXON_DEVCON_LOG",
            QFile::encodeName(m_folder->filePath(QStringLiteral("devcon.log"))));
}

void TestEngineRecovery::cleanup()
{
    m_fixture.reset();
    QDir::setCurrent(m_previousDirectory);
    qputenv("PATH", m_previousPath);
    qunsetenv("VEXON_DEVCON_LOG");
    m_folder.reset();
}

void TestEngineRecovery::prepare(bool tool, bool driver, bool library)
{
    if (tool)
        QVERIFY(QFile::copy(toolsFolder + QStringLiteral("/devcon.exe"),
                            m_folder->filePath(QStringLiteral("devcon.exe"))));
    if (driver) {
        QVERIFY(QDir(m_folder->path()).mkpath(QFileInfo(driverPackage).path()));
        QFile inf(m_folder->filePath(driverPackage));
        QVERIFY(inf.open(QIODevice::WriteOnly));
    }
    if (library)
        QVERIFY(QFile::copy(toolsFolder + QStringLiteral("/CCUVC.X86.DLL"),
                            m_folder->filePath(QStringLiteral("CCUVC.X86.DLL"))));
    m_fixture = std::make_unique<EngineFixture>();
    QCOMPARE(m_fixture->engine().recoverFunction() != nullptr, library);
}

QStringList TestEngineRecovery::consoleToolArguments() const
{
    QFile log(m_folder->filePath(QStringLiteral("devcon.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestEngineRecovery::stopsBeforeTheToolWhenSomethingIsMissing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("tool");
    QTest::addColumn<bool>("driver");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("empty path checks nothing") << "" << false << false << QStringList{};
    QTest::newRow("no console tool")
        << "fw.img" << false << true << QStringList{"not found devcon.exe"};
    QTest::newRow("no driver package")
        << "fw.img" << true << false << QStringList{"not found inf file."};
}

void TestEngineRecovery::stopsBeforeTheToolWhenSomethingIsMissing()
{
    QFETCH(QString, path);
    QFETCH(bool, tool);
    QFETCH(bool, driver);
    QFETCH(QStringList, errors);

    qcapsim::DeviceSetup stuck =
        deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"));
    stuck.bootLoader = true;
    qcapsim::attach(stuck);
    prepare(tool, driver, true);
    LogCapture log;

    m_fixture->recorder().emitAction("recoverFirmware", {path});
    m_fixture->settle();

    QCOMPARE(recoveryErrors(log), errors);
    QCOMPARE(m_fixture->recorder().actions().size(), 1); // the request itself
    QVERIFY(consoleToolArguments().isEmpty());
    QVERIFY(journalOf(QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE")).isEmpty());
}

void TestEngineRecovery::bringsTheDeviceBackAndUpdatesIt_data()
{
    QTest::addColumn<bool>("otherFamilyDevice");

    QTest::newRow("only the device under recovery") << false;
    // 4F195300 comes after 7E3DF57A in the table, so it is the one opened.
    QTest::newRow("7E3DF57A listed as well") << true;
}

void TestEngineRecovery::bringsTheDeviceBackAndUpdatesIt()
{
    QFETCH(bool, otherFamilyDevice);

    if (otherFamilyDevice) {
        qcapsim::DeviceSetup other =
            deviceSetup(QStringLiteral("7E3DF57A"), QStringLiteral("Other"));
        other.modelName = QStringLiteral("MQ2740 USB");
        qcapsim::attach(other);
    }
    qcapsim::DeviceSetup stuck =
        deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"));
    stuck.bootLoader = true;
    const int device = qcapsim::attach(stuck);
    prepare(true, true, true);
    const QString image = m_folder->filePath(QStringLiteral("fw.bit"));
    QFile imageFile(image);
    QVERIFY(imageFile.open(QIODevice::WriteOnly));
    imageFile.write("bitstream");
    imageFile.close();
    LogCapture log;

    m_fixture->recorder().emitAction("recoverFirmware", {image});
    m_fixture->settle();

    QCOMPARE(consoleToolArguments(),
             (QStringList{"update", "./" + driverPackage, "USB\\VID_04B4&PID_00F3"}));
    const QList<qcapsim::JournalEntry> recoveries =
        journalOf(QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE"));
    QCOMPARE(recoveries.size(), 1);
    QCOMPARE(recoveries.first().values, (QList<qlonglong>{0x04B4, 0x00F3}));
    QCOMPARE(recoveries.first().bytes, image.toLocal8Bit());

    const QList<qcapsim::JournalEntry> choices =
        journalOf(QStringLiteral("QCAP_SET_DEFAULT_CUSTOM_DEVICE"));
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().bytes, QByteArray("Vexon HD+\0Vexon HD+\0", 20));
    const QList<RecordedAction> results =
        m_fixture->recorder().actionsOfType(QStringLiteral("createDeviceResult"));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().message.value(QStringLiteral("id")).toInt(), 0);
    QCOMPARE(results.first().message.value(QStringLiteral("hwID")).toString(),
             QStringLiteral("4F195300"));

    // The update runs on the device that came back and reports up to 100.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const RecordedAction &action :
                 m_fixture->recorder().actionsOfType(QStringLiteral("updateProgress"))) {
                if (action.message.value(QStringLiteral("progress")).toInt() == 100)
                    return true;
            }
            return false;
        }(),
        10000);
    bool updatedRecoveredDevice = false;
    for (const qcapsim::JournalEntry &entry :
         journalOf(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX"))) {
        if (entry.values.first() == 800) {
            QCOMPARE(entry.device, device);
            updatedRecoveredDevice = true;
        }
    }
    QVERIFY(updatedRecoveredDevice);
    QVERIFY(recoveryErrors(log).isEmpty());
}

void TestEngineRecovery::reportsATimeoutWhenNothingComesBack()
{
    prepare(true, true, true);
    LogCapture log;

    m_fixture->recorder().emitAction("recoverFirmware", {QStringLiteral("fw.img")});
    m_fixture->settle();

    QCOMPARE(recoveryErrors(log), QStringList{"find device timeout !!"});
    const QList<RecordedAction> progress =
        m_fixture->recorder().actionsOfType(QStringLiteral("updateProgress"));
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.first().message.value(QStringLiteral("id")).toInt(), 0);
    QCOMPARE(progress.first().message.value(QStringLiteral("progress")).toInt(), -1);
    QVERIFY(journalOf(QStringLiteral("QCAP_CREATE")).isEmpty());
}

void TestEngineRecovery::reportsFailureWithoutTheRecoveryLibrary()
{
    qcapsim::DeviceSetup stuck =
        deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"));
    stuck.bootLoader = true;
    qcapsim::attach(stuck);
    prepare(true, true, false);
    LogCapture log;

    m_fixture->recorder().emitAction("recoverFirmware", {QStringLiteral("fw.img")});
    m_fixture->settle();

    QCOMPARE(recoveryErrors(log), QStringList{"not found CCUVC_RECOVER_GOOD_FIRMWARE"});
    const QList<RecordedAction> progress =
        m_fixture->recorder().actionsOfType(QStringLiteral("updateProgress"));
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.first().message.value(QStringLiteral("progress")).toInt(), -1);
    QVERIFY(journalOf(QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE")).isEmpty());
    QVERIFY(journalOf(QStringLiteral("QCAP_CREATE")).isEmpty());
}

QTEST_MAIN(TestEngineRecovery)
#include "tst_engine_recovery.moc"
