// The engine's side of the preferred EDID: which file a setPreferredEdid
// action writes into the device, and which index a device reports when it is
// opened. The built-in files are the real ones in the folder "bin" beside the
// test program.
#include "Edid.h"
#include "EdidSummary.h"
#include "TestSupport.h"
#include "qcap_sim_control.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads one built-in file from the bin folder. A missing or unreadable file gives an empty array,
// and initTestCase turns that into a failure by checking the size against edidBlockSize.
QByteArray builtInFile(int index)
{
    QFile file(builtInEdidFolder() + '/' + builtInEdidFileName(index));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The EDID blocks written to the device since the journal was last cleared.
QList<QByteArray> edidWrites()
{
    QList<QByteArray> blocks;
    for (const qcapsim::JournalEntry &entry : qcapsim::journal()) {
        // Only custom property writes whose first value is 965 count, and every read is skipped.
        // Each entry's bytes are kept in journal order, so two such writes give a list of two
        // blocks.
        if (entry.function == QLatin1String("QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX") &&
            entry.values.value(0) == 965)
            blocks.append(entry.bytes);
    }
    return blocks;
}

int deviceCallCount()
{
    int count = 0;
    // Entries with a negative device are not counted, so a result of zero means no call reached
    // any device.
    for (const qcapsim::JournalEntry &entry : qcapsim::journal())
        count += entry.device >= 0 ? 1 : 0;
    return count;
}

// A file's block with the first ASCII upper-case letter of its name turned lower-case.
QByteArray withLowerCaseLetter(QByteArray block)
{
    // Only the first occurrence of the upper-case name is touched, and only its first byte. When
    // the name is absent the block comes back unchanged, which initTestCase rules out for file 1.
    const int at = block.indexOf("VEXON");
    if (at >= 0)
        block[at] = 'v';
    return block;
}

// A monitor's EDID of one block: a built-in file's first block, without extension.
QByteArray oneBlockEdid()
{
    // Takes the first 128 bytes of built-in file 1, half of edidBlockSize, which the rows below
    // treat as two blocks of 128.
    QByteArray block = builtInFile(1).left(edidBlockSize / 2);
    // Under the EDID layout, byte 126 counts the extension blocks that follow, so zero makes this
    // block stand alone.
    block[126] = 0;
    char sum = 0;
    // In EDID, all 128 bytes must sum to 0 modulo 256, so byte 127 is set to the negated sum of
    // bytes 0 to 126. If those add up to 0x37, byte 127 becomes 0xC9, and 0x37 + 0xC9 = 0x100.
    for (int i = 0; i < 127; ++i)
        sum = char(sum + block.at(i));
    block[127] = char(-sum);
    return block;
}

} // namespace

class TestEdidEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void setPreferredEdidWritesTheChosenFile_data();
    void setPreferredEdidWritesTheChosenFile();
    void customFileOfOtherSizes_data();
    void customFileOfOtherSizes();
    void unknownDeviceIdWritesNothing();
    void openedDeviceReportsItsBuiltInIndex_data();
    void openedDeviceReportsItsBuiltInIndex();

private:
    // Starts a fresh simulator with one attached device and a new engine, and fails the test
    // unless exactly that device opens. A non-empty argument replaces the setup's EDID slots with
    // this one block; an empty one keeps the default slots.
    void openOneDevice(const QByteArray &edidSlot1 = QByteArray());

    // Rebuilt by every openOneDevice and released in cleanup.
    std::unique_ptr<testsupport::EngineFixture> m_fixture;
    QTemporaryDir m_dir;
    // Holds edidBlockSize bytes of 'c'. It is written once in initTestCase and is what index 0
    // with a path is expected to write.
    QString m_customFile;
};

void TestEdidEngine::initTestCase()
{
    // The rows compare written blocks with these files byte for byte, so every built-in file must
    // be present and exactly edidBlockSize long.
    for (int index = firstBuiltInEdidIndex; index <= lastBuiltInEdidIndex; ++index)
        QVERIFY2(builtInFile(index).size() == edidBlockSize,
                 qPrintable(builtInEdidFileName(index) + " is missing beside the test"));
    // The lower-case variant must differ from file 1, or the letter-case row would only repeat the
    // plain one.
    QVERIFY(withLowerCaseLetter(builtInFile(1)) != builtInFile(1));
    QVERIFY(m_dir.isValid());
    m_customFile = m_dir.filePath(QStringLiteral("custom.bin"));
    QFile file(m_customFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(edidBlockSize, 'c')), qint64(edidBlockSize));
}

void TestEdidEngine::openOneDevice(const QByteArray &edidSlot1)
{
    // Clearing first drops the device and journal of any earlier open, so each test sees exactly
    // one device.
    qcapsim::clear();
    qcapsim::DeviceSetup setup =
        testsupport::deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+"));
    if (!edidSlot1.isEmpty())
        setup.edidSlots = {edidSlot1};
    qcapsim::attach(setup);
    m_fixture = std::make_unique<testsupport::EngineFixture>();
    QCOMPARE(m_fixture->openReportedDevices(), 1);
}

void TestEdidEngine::cleanup()
{
    // The fixture goes first, so the engine shuts down while its simulated device still exists;
    // the simulator is cleared afterwards.
    m_fixture.reset();
    qcapsim::clear();
}

void TestEdidEngine::setPreferredEdidWritesTheChosenFile_data()
{
    QTest::addColumn<QVariant>("index");
    QTest::addColumn<bool>("withCustomFile");
    // The built-in index whose file is written; 0 for the custom file, -1 for nothing.
    QTest::addColumn<int>("written");

    // Index 0 with a path writes the custom file, and index 0 with an empty path writes nothing.
    // Index 1 uses its built-in file even when a path is given.
    QTest::newRow("custom file") << QVariant(0) << true << 0;
    QTest::newRow("custom without a file") << QVariant(0) << false << -1;
    QTest::newRow("auto ignores the file") << QVariant(1) << true << 1;
    QTest::newRow("1920x1200") << QVariant(2) << false << 2;
    QTest::newRow("1400x1050") << QVariant(6) << false << 6;
    QTest::newRow("1280x720") << QVariant(10) << false << 10;
    // A whole number given as a double or as text is accepted. Out-of-range indices, a fraction
    // and non-numeric text write nothing, even with a custom file present.
    QTest::newRow("JS number 3") << QVariant(3.0) << false << 3;
    QTest::newRow("text 4") << QVariant(QStringLiteral("4")) << false << 4;
    QTest::newRow("11") << QVariant(11) << true << -1;
    QTest::newRow("-1") << QVariant(-1) << true << -1;
    QTest::newRow("2.5") << QVariant(2.5) << true << -1;
    QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << true << -1;
}

void TestEdidEngine::setPreferredEdidWritesTheChosenFile()
{
    QFETCH(QVariant, index);
    QFETCH(bool, withCustomFile);
    QFETCH(int, written);
    openOneDevice();
    // The journal is cleared after the open, so only the calls the action makes are checked.
    qcapsim::clearJournal();

    m_fixture->recorder().emitAction(
        "setPreferredEdid", {0, index, withCustomFile ? m_customFile : QStringLiteral("")});
    m_fixture->settle();

    // When nothing may be written, the check is wider than edidWrites: no call at all may reach
    // the device.
    if (written < 0) {
        QCOMPARE(deviceCallCount(), 0);
        return;
    }
    // Index 0 expects the custom file's 'c' bytes, and any other index expects that built-in file.
    const QByteArray expected =
        written == 0 ? QByteArray(edidBlockSize, 'c') : builtInFile(written);
    QCOMPARE(edidWrites(), QList<QByteArray>{expected});
}

void TestEdidEngine::customFileOfOtherSizes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("written"); // as withHdmiAudioExtension extends it

    // A one-block EDID whose checksum byte is one too high, so its bytes sum to 1 modulo 256
    // instead of 0.
    QByteArray badChecksum = oneBlockEdid();
    badChecksum[127] = char(badChecksum.at(127) + 1);
    QTest::newRow("a valid block of 128 bytes") << oneBlockEdid() << true;
    QTest::newRow("128 bytes with a bad checksum") << badChecksum << false;
    QTest::newRow("100 bytes") << QByteArray(100, 'c') << false;
    QTest::newRow("257 bytes") << QByteArray(edidBlockSize + 1, 'c') << false;
}

void TestEdidEngine::customFileOfOtherSizes()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, written);
    // This guards the first row: if the helper stopped producing a valid block, a missing write
    // would prove nothing.
    QVERIFY(summariseEdid(oneBlockEdid()).valid);
    const QString path = m_dir.filePath(QStringLiteral("other.bin"));
    QFile file(path);
    // Truncate lets each row replace the file left by the previous row.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();
    openOneDevice();
    qcapsim::clearJournal();

    m_fixture->recorder().emitAction("setPreferredEdid", {0, 0, path});
    m_fixture->settle();

    // The extended block is built for every row but compared only when a write is expected; then
    // the 128-byte input must have grown to the full edidBlockSize.
    const QByteArray extended = withHdmiAudioExtension(content);
    QCOMPARE(edidWrites(), written ? QList<QByteArray>{extended} : QList<QByteArray>());
    if (written)
        QCOMPARE(extended.size(), edidBlockSize);
}

void TestEdidEngine::unknownDeviceIdWritesNothing()
{
    // Only device 0 is open, so ids 1 and -1 address no registry row. Neither action may reach the
    // device, not even the one naming a valid custom file.
    openOneDevice();
    qcapsim::clearJournal();

    m_fixture->recorder().emitAction("setPreferredEdid", {1, 3, QStringLiteral("")});
    m_fixture->recorder().emitAction("setPreferredEdid", {-1, 0, m_customFile});
    m_fixture->settle();

    QCOMPARE(deviceCallCount(), 0);
}

void TestEdidEngine::openedDeviceReportsItsBuiltInIndex_data()
{
    QTest::addColumn<QByteArray>("deviceEdid");
    QTest::addColumn<int>("index");

    // The reported index comes from matching the block in the device against the built-in files.
    // Letter case in the name is ignored, and a block that matches none, all-zero included,
    // reports 0.
    QTest::newRow("auto") << builtInFile(1) << 1;
    QTest::newRow("auto in other letter case") << withLowerCaseLetter(builtInFile(1)) << 1;
    QTest::newRow("1920x1080") << builtInFile(3) << 3;
    QTest::newRow("1280x720") << builtInFile(10) << 10;
    QTest::newRow("unknown block") << QByteArray(edidBlockSize, 'u') << 0;
    QTest::newRow("zero block") << QByteArray(edidBlockSize, '\0') << 0;
}

void TestEdidEngine::openedDeviceReportsItsBuiltInIndex()
{
    QFETCH(QByteArray, deviceEdid);
    QFETCH(int, index);
    // The EDID is read while the device opens, so the test emits no action; it checks the one
    // report the open produces.
    openOneDevice(deviceEdid);

    const auto reports = m_fixture->recorder().actionsOfType(QStringLiteral("preferredEdid"));
    // Exactly one report, addressed to device 0.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].message.value(QStringLiteral("id")).toInt(), 0);
    QCOMPARE(reports[0].message.value(QStringLiteral("index")).toInt(), index);
}

QTEST_MAIN(TestEdidEngine)
#include "tst_edid_engine.moc"
