// The firmware update: stamping the serial text into FX3 images, the start of
// an update on a device, its progress polls, and the engine slot.
#include "FirmwareImage.h"
#include "QcapDevice.h"
#include "TestSupport.h"
#include "qcap_sim_control.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray word(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// A serial-number descriptor after its two leading zero bytes: 13 characters,
// of which the test chooses the low bytes and one high byte for all.
QByteArray descriptor(const QByteArray &lowBytes, char high = '\0')
{
    QByteArray bytes = QByteArray::fromHex("00001c03");
    for (int j = 0; j < 13; ++j) {
        bytes += j < lowBytes.size() ? lowBytes[j] : '\0';
        bytes += high;
    }
    return bytes + QByteArray(2, '\0'); // pads the section to whole words
}

QByteArray lowBytes(const char *text, int size)
{
    return QByteArray(text, size);
}

// An FX3 boot image: header, the sections, the end marker with an entry
// address, and a checksum word that is the sum of the section data words
// unless the test gives the last four bytes itself.
QByteArray image(const QList<QByteArray> &sections, const QByteArray *lastFour = nullptr)
{
    QByteArray bytes = QByteArray::fromHex("43591cb0");
    quint32 sum = 0;
    quint32 address = 0x40000000;
    for (const QByteArray &data : sections) {
        bytes += word(quint32(data.size() / 4)) + word(address += 0x100) + data;
        for (int at = 0; at < data.size(); at += 4)
            sum += qFromLittleEndian<quint32>(data.constData() + at);
    }
    bytes += word(0) + word(0x40000000);
    return bytes + (lastFour ? *lastFour : word(sum));
}

// Root writes anywhere; while this lives, the calling thread obeys file
// permissions like any other user (the capability is per thread on Linux).
class FilePermissionsEnforced
{
public:
    FilePermissionsEnforced()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~FilePermissionsEnforced()
    {
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_active = false;
};

bool firmwareCallsMade()
{
    for (const qcapsim::JournalEntry &entry : qcapsim::journal()) {
        const qlonglong property = entry.values.value(0);
        if (entry.function.startsWith(QLatin1String("QCAP_SET_DEVICE_CUSTOM_PROPERTY")) &&
            (property == 800 || property == 801))
            return true;
    }
    return false;
}

int pollCount()
{
    int polls = 0;
    for (const qcapsim::JournalEntry &entry : qcapsim::journal()) {
        if (entry.function == QLatin1String("QCAP_GET_DEVICE_CUSTOM_PROPERTY") &&
            entry.values.value(0) == 801)
            ++polls;
    }
    return polls;
}

} // namespace

class TestFirmwareUpdate : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void stampSerial_data();
    void stampSerial();
    void malformedImagesStayUnchanged_data();
    void malformedImagesStayUnchanged();
    void stampingAFileReplacesItsContent();
    void stampingAMissingFileCreatesNothing();

    void checkSummarisesAnImage();
    void imageFilesBeforeAnUpdate_data();
    void imageFilesBeforeAnUpdate();

    void startFirmwareUpdate_data();
    void startFirmwareUpdate();
    void startingTwiceLeavesOnePollPerTimeout();
    void finishedUpdateStopsPolling();

    void engineSlotUpdatesTheDeviceOfItsId_data();
    void engineSlotUpdatesTheDeviceOfItsId();

private:
    QcapDevice &openDevice();
    // Waits until every poll queued to the device thread has run and its
    // progress report has reached this thread.
    void drainDevice();

    std::unique_ptr<QcapDevice> m_device;
    QList<QVariantList> m_progress;
    QTemporaryDir m_dir;
};

QcapDevice &TestFirmwareUpdate::openDevice()
{
    qcapsim::clear();
    qcapsim::DeviceSetup setup;
    setup.lockOnOpen = false;
    qcapsim::attach(setup);
    m_device = std::make_unique<QcapDevice>(0, QStringLiteral("RX5120 USB"), 0);
    if (!m_device->isOpen())
        qFatal("the simulated device did not open");
    m_progress.clear();
    // Queued to this thread, so the list is only touched here.
    connect(m_device.get(), &QcapDevice::updateProgress, this,
            [this](const QVariant &id, const QVariant &progress) {
                m_progress.append({id, progress});
            });
    qcapsim::clearJournal();
    return *m_device;
}

void TestFirmwareUpdate::drainDevice()
{
    QMetaObject::invokeMethod(
        m_device.get(), [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents(this);
}

void TestFirmwareUpdate::cleanup()
{
    m_device.reset();
    qcapsim::clear();
}

void TestFirmwareUpdate::stampSerial_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QByteArray>("after");

    const QByteArray filler(8, '\x11');
    const QByteArray old = descriptor("OLDSERIAL0000");
    QTest::newRow("full serial") << image({filler + old + filler}) << "VX0000000001A"
                                 << image({filler + descriptor("VX0000000001A") + filler});
    QTest::newRow("five characters")
        << image({old}) << "ABCDE" << image({descriptor(lowBytes("ABCDE\0\0\0\0\0\0\0\0", 13))});
    QTest::newRow("empty serial") << image({old}) << ""
                                  << image({descriptor(lowBytes("0\0\0\0\0\0\0\0\0\0\0\0\0", 13))});
    QTest::newRow("longer serial")
        << image({old}) << "ABCDEFGHIJKLMNOP" << image({descriptor("ABCDEFGHIJKLM")});
    QTest::newRow("high bytes kept")
        << image({descriptor("OLDSERIAL0000", '\x5A')}) << "NEW0000000001"
        << image({descriptor("NEW0000000001", '\x5A')});
    QTest::newRow("later of two descriptors")
        << image({old + filler, filler, descriptor("SECOND0000000")}) << "THIRD00000001"
        << image({old + filler, filler, descriptor("THIRD00000001")});
    QTest::newRow("Latin-1 serial")
        << image({old}) << QString::fromUtf8("S\u00C9RIE") << image({descriptor("S\xC9RIE")});

    // Stamped data whose words sum to 0: the checksum word becomes 0 as well, so
    // the image stays consistent.
    const QByteArray stamped = descriptor("ZERO000000000");
    quint32 sum = 0;
    for (int at = 0; at < stamped.size(); at += 4)
        sum += qFromLittleEndian<quint32>(stamped.constData() + at);
    const QByteArray balance = word(quint32(0) - sum);
    const QByteArray zero = word(0);
    QTest::newRow("checksum 0 is written too")
        << image({old + balance}) << "ZERO000000000" << image({stamped + balance}, &zero);
}

void TestFirmwareUpdate::stampSerial()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, serial);
    QFETCH(QByteArray, after);
    QVERIFY(before != after);

    QByteArray content = before;
    QVERIFY(::stampSerial(content, serial));
    QCOMPARE(content.toHex(), after.toHex());
}

void TestFirmwareUpdate::malformedImagesStayUnchanged_data()
{
    QTest::addColumn<QByteArray>("content");

    const QByteArray old = descriptor("OLDSERIAL0000");
    QTest::newRow("no descriptor") << image({QByteArray(32, '\x22')});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only the marker") << QByteArray::fromHex("00001c03");
    QTest::newRow("marker in the last four bytes")
        << QByteArray(20, '\x01') + QByteArray::fromHex("00001c03");
    QTest::newRow("descriptor cut short") << image({}) + old.left(20);
    const QByteArray header = QByteArray::fromHex("43591cb0");
    QTest::newRow("section longer than the image")
        << header + word(1000) + word(0x40000000) + old + word(0);
    QTest::newRow("section length at the limit")
        << header + word(0xFFFFFFFF) + word(0x40000000) + old + word(0);
    QTest::newRow("no end marker") << header + word(8) + word(0x40000000) + old.left(32);
    QTest::newRow("header only") << header + old.mid(2);
    const QByteArray wrongSum = word(0x12345678);
    QTest::newRow("checksum not the sum of the data") << image({old}, &wrongSum);
    QTest::newRow("bytes after the checksum") << image({old}) + image({old}).right(4);
    QTest::newRow("odd length") << image({old}) + QByteArray(1, '\xEE');
    QTest::newRow("descriptor over the end of sections") << image({old.left(20)});
}

void TestFirmwareUpdate::malformedImagesStayUnchanged()
{
    QFETCH(QByteArray, content);
    QByteArray stamped = content;
    QVERIFY(!::stampSerial(stamped, QStringLiteral("NEW0000000001")));
    QCOMPARE(stamped.toHex(), content.toHex());
}

void TestFirmwareUpdate::stampingAFileReplacesItsContent()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("fw_Tarvell_.img"));
    QVERIFY(testsupport::writeFile(path, image({descriptor("OLDSERIAL0000")})));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions permissions = QFile::permissions(path);

    QCOMPARE(stampSerialIntoImage(QStringLiteral("VX0000000007B"), path).result,
             StampOutcome::Stamped);
    QCOMPARE(testsupport::readFile(path).toHex(), image({descriptor("VX0000000007B")}).toHex());
    QCOMPARE(QFile::permissions(path), permissions);

    const QString plain = m_dir.filePath(QStringLiteral("plain.img"));
    const QByteArray noDescriptor = image({QByteArray(32, 'p')});
    QVERIFY(testsupport::writeFile(plain, noDescriptor));
    QCOMPARE(stampSerialIntoImage(QStringLiteral("VX0000000007B"), plain).result,
             StampOutcome::NoDescriptor);
    QCOMPARE(testsupport::readFile(plain), noDescriptor);
}

void TestFirmwareUpdate::stampingAMissingFileCreatesNothing()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("missing.img"));
    const StampOutcome outcome = stampSerialIntoImage(QStringLiteral("VX0000000007B"), path);
    QCOMPARE(outcome.result, StampOutcome::Refused);
    QVERIFY(!outcome.mayUpdate());
    QVERIFY(!QFile::exists(path));
}

void TestFirmwareUpdate::checkSummarisesAnImage()
{
    const QByteArray bytes =
        image({QByteArray(8, '\x01'), descriptor("VXH2207000123"), QByteArray(4, '\x02')});
    const FirmwareImageCheck check = checkFirmwareImage(bytes);
    QVERIFY2(check.ok, qPrintable(check.problem));
    QCOMPARE(check.sections, 3);
    QCOMPARE(check.serialText, QStringLiteral("VXH2207000123"));
    // Image header, the first section (header and data), the second section's
    // header, then the descriptor's two zero bytes and its own header.
    QCOMPARE(check.serialDescriptor, qint64(4 + 16 + 8 + 4));
    QCOMPARE(check.checksum, qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 4));
}

void TestFirmwareUpdate::imageFilesBeforeAnUpdate_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("readOnly"); // "", "folder" or "file"
    QTest::addColumn<bool>("started");

    // Hand-written images, one little-endian word a group: the header, a section
    // (length in words, load address, data), the end of sections (length 0, entry
    // address) and the checksum word.
    const QByteArray good = QByteArray::fromHex("43591cb0"
                                                " 08000000 00010040"
                                                " 00001c03 4f004c00 44005300 45005200"
                                                " 49004100 4c003000 30003000 31000000"
                                                " 00000000 00000040"
                                                " ce01ae04");
    // The device's serial VX0000000001A in the low bytes, and the new checksum.
    const QByteArray stamped = QByteArray::fromHex("43591cb0"
                                                   " 08000000 00010040"
                                                   " 00001c03 56005800 30003000 30003000"
                                                   " 30003000 30003000 30003100 41000000"
                                                   " 00000000 00000040"
                                                   " 87016504");
    // The section holds only 8 of the 13 characters; the rest would land on the
    // end of sections and the checksum.
    const QByteArray descriptorOverEnd = QByteArray::fromHex("43591cb0"
                                                             " 05000000 00010040"
                                                             " 00001c03 4f004c00 44005300"
                                                             " 45005200 49004100"
                                                             " 00000000 00000040"
                                                             " 21014e04");
    // The extra word repeats the checksum, so only the end of the section list
    // tells that it does not belong.
    const QByteArray trailing = good + QByteArray::fromHex("ce01ae04");
    const QByteArray oddLength = good + QByteArray::fromHex("ee");
    QByteArray wrongChecksum = good;
    wrongChecksum[wrongChecksum.size() - 1] = '\x05';
    const QByteArray noDescriptor = QByteArray::fromHex("43591cb0"
                                                        " 02000000 00010040"
                                                        " 11223344 55667788"
                                                        " 00000000 00000040"
                                                        " 6688aacc");

    QTest::newRow("good image") << good << stamped << "" << true;
    QTest::newRow("already stamped, read-only folder") << stamped << stamped << "folder" << true;
    QTest::newRow("no descriptor") << noDescriptor << noDescriptor << "" << true;
    QTest::newRow("descriptor over the end of sections")
        << descriptorOverEnd << descriptorOverEnd << "" << false;
    QTest::newRow("bytes after the checksum") << trailing << trailing << "" << false;
    QTest::newRow("odd length") << oddLength << oddLength << "" << false;
    QTest::newRow("wrong checksum") << wrongChecksum << wrongChecksum << "" << false;
    QTest::newRow("read-only folder") << good << good << "folder" << false;
    QTest::newRow("read-only file") << good << good << "file" << false;
}

void TestFirmwareUpdate::imageFilesBeforeAnUpdate()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, readOnly);
    QFETCH(bool, started);
    QcapDevice &device = openDevice();
    QCOMPARE(device.serialText(), QStringLiteral("VX0000000001A"));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("fw_Tarvell_.img"));
    QVERIFY(testsupport::writeFile(path, before));
    const QFile::Permissions openFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (readOnly == QLatin1String("folder"))
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    if (readOnly == QLatin1String("file"))
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    testsupport::LogCapture log;

    {
        FilePermissionsEnforced enforced;
        device.startFirmwareUpdate(path);
    }
    QVERIFY(QFile::setPermissions(folder.path(), openFolder));

    QCOMPARE(testsupport::readFile(path).toHex(' '), after.toHex(' '));
    QCOMPARE(firmwareCallsMade(), started);
    QCOMPARE(device.progressTimer()->isActive(), started);
    QCoreApplication::sendPostedEvents(this);
    if (started) {
        QVERIFY(m_progress.isEmpty());
        return;
    }
    QCOMPARE(m_progress, QList<QVariantList>{(QVariantList{uint(0), -1})});
    bool named = false;
    for (const testsupport::LogMessage &message : log.messagesOf(QStringLiteral("vexon.engine")))
        named = named || (message.type == QtWarningMsg && message.text.contains(path));
    QVERIFY(named);
}

void TestFirmwareUpdate::startFirmwareUpdate_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<uint>("mode");
    QTest::newRow("FW.IMG") << "FW.IMG" << true << 1u;
    QTest::newRow("fw.img") << "fw.img" << true << 1u;
    QTest::newRow("fw.hex") << "fw.hex" << false << 2u;
    QTest::newRow("fw.HEX") << "fw.HEX" << false << 2u;
    QTest::newRow("fw.bit") << "fw.bit" << false << 1u;
    QTest::newRow("suffix after the last full stop") << "fw.img.bak" << false << 1u;
    QTest::newRow("no suffix") << "fwimg" << false << 1u;
}

void TestFirmwareUpdate::startFirmwareUpdate()
{
    QFETCH(QString, fileName);
    QFETCH(bool, stamped);
    QFETCH(uint, mode);
    QVERIFY(m_dir.isValid());
    QcapDevice &device = openDevice();
    const QString serial = device.serialText();
    QVERIFY(!serial.isEmpty());
    const QString path = m_dir.filePath(fileName);
    const QByteArray original = image({descriptor("OLDSERIAL0000")});
    QVERIFY(testsupport::writeFile(path, original));

    device.startFirmwareUpdate(path);

    const QByteArray expected = stamped ? image({descriptor(serial.toLatin1())}) : original;
    QCOMPARE(testsupport::readFile(path).toHex(), expected.toHex());
    const QList<qcapsim::JournalEntry> calls = qcapsim::journal();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].function, QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX"));
    const QByteArray localPath = path.toLocal8Bit();
    QCOMPARE(calls[0].values, (QList<qlonglong>{800, localPath.size()}));
    QCOMPARE(calls[0].bytes, localPath);
    QCOMPARE(calls[1].function, QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY"));
    QCOMPARE(calls[1].values, (QList<qlonglong>{801, mode}));
    QVERIFY(device.progressTimer()->isActive());
    QCOMPARE(device.progressTimer()->interval(), 50);
    QVERIFY(!device.progressTimer()->isSingleShot());
}

void TestFirmwareUpdate::startingTwiceLeavesOnePollPerTimeout()
{
    QVERIFY(m_dir.isValid());
    QcapDevice &device = openDevice();
    const QString path = m_dir.filePath(QStringLiteral("fw.bit"));
    QVERIFY(testsupport::writeFile(path, QByteArray(16, 'b')));
    device.startFirmwareUpdate(path);
    device.startFirmwareUpdate(path);
    qcapsim::clearJournal();

    // The timer lives on this thread: it times out only while this thread
    // waits, so the count is final once the wait returns.
    QSignalSpy timeouts(device.progressTimer(), &QTimer::timeout);
    QVERIFY(timeouts.wait());
    drainDevice();

    QCOMPARE(pollCount(), timeouts.count());
    QCOMPARE(m_progress.size(), timeouts.count());
}

void TestFirmwareUpdate::finishedUpdateStopsPolling()
{
    QVERIFY(m_dir.isValid());
    QcapDevice &device = openDevice();
    const QString path = m_dir.filePath(QStringLiteral("fw.bit"));
    QVERIFY(testsupport::writeFile(path, QByteArray(16, 'b')));
    device.startFirmwareUpdate(path);

    QTRY_VERIFY_WITH_TIMEOUT(!m_progress.isEmpty() && m_progress.last().at(1).toInt() == 100,
                             10000);
    drainDevice();
    const int reports = m_progress.size();
    int finished = 0;
    for (const QVariantList &report : qAsConst(m_progress)) {
        QCOMPARE(report.at(0), QVariant(uint(0)));
        QVERIFY(report.at(1).toInt() >= 0 && report.at(1).toInt() <= 100);
        finished += report.at(1).toInt() == 100 ? 1 : 0;
    }
    QCOMPARE(finished, 1);

    qcapsim::clearJournal();
    QSignalSpy timeouts(device.progressTimer(), &QTimer::timeout);
    QTRY_VERIFY(timeouts.count() >= 3);
    drainDevice();
    QCOMPARE(pollCount(), 0);
    QCOMPARE(m_progress.size(), reports);
}

void TestFirmwareUpdate::engineSlotUpdatesTheDeviceOfItsId_data()
{
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("started");
    QTest::newRow("device 0") << QVariant(0) << "fw.bit" << true;
    QTest::newRow("empty path") << QVariant(0) << "" << false;
    QTest::newRow("id 1") << QVariant(1) << "fw.bit" << false;
    QTest::newRow("id -1") << QVariant(-1) << "fw.bit" << false;
}

void TestFirmwareUpdate::engineSlotUpdatesTheDeviceOfItsId()
{
    QFETCH(QVariant, id);
    QFETCH(QString, fileName);
    QFETCH(bool, started);
    QVERIFY(m_dir.isValid());
    qcapsim::clear();
    qcapsim::attach(
        testsupport::deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
    testsupport::EngineFixture fixture;
    QCOMPARE(fixture.openReportedDevices(), 1);
    const QString path = fileName.isEmpty() ? QString() : m_dir.filePath(fileName);
    if (!path.isEmpty())
        QVERIFY(testsupport::writeFile(path, QByteArray(16, 'b')));
    qcapsim::clearJournal();
    fixture.recorder().clear();

    fixture.recorder().emitAction("updateFirmware", {id, path});
    fixture.settle();

    if (!started) {
        QVERIFY(qcapsim::journal().isEmpty());
        return;
    }
    QCOMPARE(qcapsim::journal().value(0).bytes, path.toLocal8Bit());
    // The polls run on the device's thread and reach the store as actions.
    QVERIFY(fixture.recorder().waitForActions(QStringLiteral("updateProgress"), 1, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.recorder()
                                     .actionsOfType(QStringLiteral("updateProgress"))
                                     .last()
                                     .message.value(QStringLiteral("progress")) == 100,
                             10000);
    const auto reports = fixture.recorder().actionsOfType(QStringLiteral("updateProgress"));
    QCOMPARE(reports.first().message.value(QStringLiteral("id")).toInt(), 0);
}

QTEST_MAIN(TestFirmwareUpdate)
#include "tst_firmware_update.moc"
