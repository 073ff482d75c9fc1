// EDID block comparison, the built-in EDID files, and the device's EDID
// transfers against the simulated device world.
#include "Edid.h"
#include "EdidSummary.h"
#include "QcapDevice.h"
#include "SettingChoices.h"
#include "TestSupport.h"
#include "qcap_sim_control.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Model name passed to the QcapDevice constructor in init.
const QString deviceModel = QStringLiteral("RX5120 USB");

QString shippedEdidFolder()
{
    // The data/edid folder of the source tree, found through the build's source-folder macro; it
    // holds the files the program ships with.
    return QStringLiteral(VEXON_SOURCE_DIR "/data/edid");
}

// A recognisable 256-byte block: every byte differs from its neighbours.
QByteArray patternBlock(char seed)
{
    QByteArray block(edidBlockSize, '\0');
    // Byte i is seed + 7·i modulo 256. Because 7 is odd, all 256 bytes differ, e.g. seed 1 gives
    // 1, 8, 15, …, and blocks with different seeds differ at every byte.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(seed + i * 7);
    return block;
}

QByteArray blockWithByteAt(int position, unsigned char value)
{
    // The filler 0x10 is not a letter in ASCII or Latin-1, so only the byte set at position
    // decides whether two such blocks compare equal.
    QByteArray block(edidBlockSize, '\x10');
    block[position] = char(value);
    return block;
}

// The custom-property calls the device made, oldest first.
QList<qcapsim::JournalEntry> propertyCalls()
{
    QList<qcapsim::JournalEntry> calls;
    for (const qcapsim::JournalEntry &entry : qcapsim::journal()) {
        // The prefix match also takes in the _EX variants, which carry the 256-byte transfers.
        if (entry.function.startsWith(QLatin1String("QCAP_SET_DEVICE_CUSTOM_PROPERTY")) ||
            entry.function.startsWith(QLatin1String("QCAP_GET_DEVICE_CUSTOM_PROPERTY")))
            calls.append(entry);
    }
    return calls;
}

void compareCall(const qcapsim::JournalEntry &entry, const char *function,
                 const QList<qlonglong> &values)
{
    // The journalled values are compared as a list, so their count and order must match too.
    QCOMPARE(entry.function, QString::fromLatin1(function));
    QCOMPARE(entry.values, values);
}

} // namespace

class TestEdid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void blockComparison_data();
    void blockComparison();
    void hexDump_data();
    void hexDump();
    void builtInFileNames_data();
    void builtInFileNames();
    void autoAndCustomFiles_data();
    void autoAndCustomFiles();
    void builtInFolderIsBinBesideProgram();

    void firstMatchingFileWins();
    void fileMatchIgnoresLetterCase();
    void filesOfAnotherSizeNeverMatch_data();
    void filesOfAnotherSizeNeverMatch();
    void withoutFolderEveryBlockIsCustom_data();
    void withoutFolderEveryBlockIsCustom();
    void shippedFilesAreFoundUnderTheirIndex_data();
    void shippedFilesAreFoundUnderTheirIndex();

    void readEdidAsksTheSlot_data();
    void readEdidAsksTheSlot();
    void readEdidOutsideTheSlotsStaysZero_data();
    void readEdidOutsideTheSlotsStaysZero();
    void writeEdidFileNeedsExactly256Bytes_data();
    void writeEdidFileNeedsExactly256Bytes();
    void writeEdidFileWithoutFileWritesNothing();

private:
    // Id that attach returned for the simulated device, used to read its EDID slots back.
    int m_worldDevice = -1;
    std::unique_ptr<QcapDevice> m_device;
    QTemporaryDir m_dir;
};

void TestEdid::init()
{
    qcapsim::clear();
    qcapsim::DeviceSetup setup;
    setup.lockOnOpen = false;
    // Slot n holds patternBlock(n), which readEdidAsksTheSlot and the write tests compare against.
    setup.edidSlots = {patternBlock(1), patternBlock(2), patternBlock(3), patternBlock(4)};
    m_worldDevice = qcapsim::attach(setup);
    m_device = std::make_unique<QcapDevice>(0, deviceModel, 0);
    // A failure here fails the test before its body runs.
    QVERIFY(m_device->isOpen());
    // Opening the device already makes calls, and clearing the journal keeps them out of
    // propertyCalls in every test.
    qcapsim::clearJournal();
}

void TestEdid::cleanup()
{
    // The device is destroyed before the simulation is cleared.
    m_device.reset();
    qcapsim::clear();
}

void TestEdid::blockComparison_data()
{
    QTest::addColumn<QByteArray>("deviceBlock");
    QTest::addColumn<QByteArray>("fileBlock");
    QTest::addColumn<bool>("equal");

    const QByteArray base = patternBlock(9);
    // The rows show the rule: ASCII letters match their other case, as do Latin-1 letters such as
    // 0xC9/0xE9 and 0xDE/0xFE, while pairs 0x20 apart that are not letter pairs, such as @ and
    // backtick, × and ÷, or ß and ÿ, stay different.
    QTest::newRow("identical") << base << base << true;
    QTest::newRow("one byte differs")
        << blockWithByteAt(5, 0x41) << blockWithByteAt(5, 0x42) << false;
    QTest::newRow("ASCII a vs A") << blockWithByteAt(7, 0x61) << blockWithByteAt(7, 0x41) << true;
    QTest::newRow("ASCII z vs Z") << blockWithByteAt(7, 0x7A) << blockWithByteAt(7, 0x5A) << true;
    QTest::newRow("@ vs backtick") << blockWithByteAt(7, 0x40) << blockWithByteAt(7, 0x60) << false;
    QTest::newRow("[ vs {") << blockWithByteAt(7, 0x5B) << blockWithByteAt(7, 0x7B) << false;
    QTest::newRow("0x00 vs space") << blockWithByteAt(7, 0x00) << blockWithByteAt(7, 0x20) << false;
    QTest::newRow("Latin-1 E acute")
        << blockWithByteAt(200, 0xC9) << blockWithByteAt(200, 0xE9) << true;
    QTest::newRow("Latin-1 A grave")
        << blockWithByteAt(200, 0xE0) << blockWithByteAt(200, 0xC0) << true;
    QTest::newRow("Latin-1 thorn")
        << blockWithByteAt(200, 0xDE) << blockWithByteAt(200, 0xFE) << true;
    QTest::newRow("times vs divide")
        << blockWithByteAt(200, 0xD7) << blockWithByteAt(200, 0xF7) << false;
    QTest::newRow("sharp s vs y diaeresis")
        << blockWithByteAt(200, 0xDF) << blockWithByteAt(200, 0xFF) << false;
    QTest::newRow("0x80 vs 0xA0") << blockWithByteAt(3, 0x80) << blockWithByteAt(3, 0xA0) << false;
    // Blocks of different length never compare equal, even when one is a prefix of the other.
    QTest::newRow("shorter") << base << base.left(255) << false;
    QTest::newRow("longer") << base << base + '\0' << false;
}

void TestEdid::blockComparison()
{
    QFETCH(QByteArray, deviceBlock);
    QFETCH(QByteArray, fileBlock);
    QFETCH(bool, equal);
    QCOMPARE(edidBlocksEqual(deviceBlock, fileBlock), equal);
    // Both argument orders are checked, so the comparison must be symmetric.
    QCOMPARE(edidBlocksEqual(fileBlock, deviceBlock), equal);
}

void TestEdid::hexDump_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("expectedStart");

    // An empty expectedStart makes startsWith trivially true, and the loop below still checks
    // every byte.
    QTest::newRow("zeros") << QByteArray(edidBlockSize, '\0') << QString();
    QByteArray marked(edidBlockSize, '\0');
    // Byte 0 is set to zero again, so the dump starts with 00; byte 255 is set so the last triple
    // is checked as well.
    marked[0] = '\x00';
    marked[1] = '\xFF';
    marked[2] = '\xAB';
    marked[255] = '\x5C';
    QTest::newRow("00 FF AB") << marked << QStringLiteral("00 FF AB 00 ");
}

void TestEdid::hexDump()
{
    QFETCH(QByteArray, block);
    QFETCH(QString, expectedStart);

    const QString text = edidHexDump(block);
    // Each byte takes three characters, two upper-case hex digits and a space, the last byte
    // included: 256 × 3 = 768.
    QCOMPARE(text.size(), 768);
    QVERIFY(text.startsWith(expectedStart));
    for (int i = 0; i < block.size(); ++i) {
        const QString expected =
            QStringLiteral("%1 ").arg(uint(uchar(block[i])), 2, 16, QLatin1Char('0')).toUpper();
        QCOMPARE(text.mid(i * 3, 3), expected);
    }
}

void TestEdid::builtInFileNames_data()
{
    QTest::addColumn<int>("index");
    const QStringList labels = preferredEdidLabels();
    // Starts one past firstBuiltInEdidIndex, which autoAndCustomFiles treats as Auto, so only the
    // timing choices are checked; each row is named after its label.
    for (int index = firstBuiltInEdidIndex + 1; index <= lastBuiltInEdidIndex; ++index)
        QTest::newRow(qPrintable(labels.at(index))) << index;
}

// The file behind a timing's choice announces that timing as its preferred one,
// so a user who picks "1400x1050p @60" gets a 1400x1050 EDID.
void TestEdid::builtInFileNames()
{
    QFETCH(int, index);
    const EdidSummary summary =
        summariseEdidFile(shippedEdidFolder() + '/' + builtInEdidFileName(index));
    QVERIFY2(summary.valid, qPrintable(summary.problem));
    QVERIFY(summary.hasPreferredTiming);
    const EdidTiming &timing = summary.preferredTiming;
    // Rebuilt in the labels' form: for example 1400 by 1050, progressive, with a refresh of 59.9
    // rounded to 60, gives "1400x1050p @60".
    const QString announced = QStringLiteral("%1x%2%3 @%4")
                                  .arg(timing.width)
                                  .arg(timing.height)
                                  .arg(QLatin1Char(timing.interlaced ? 'i' : 'p'))
                                  .arg(qRound(timing.refreshRate));
    QCOMPARE(announced, preferredEdidLabels().at(index));
}

void TestEdid::autoAndCustomFiles_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("hasFile");
    QTest::newRow("custom") << 0 << false;
    QTest::newRow("auto") << firstBuiltInEdidIndex << true;
    QTest::newRow("past the list") << lastBuiltInEdidIndex + 1 << false;
    QTest::newRow("negative") << -1 << false;
}

// "Auto" has a shipped file of its own; "Custom" and indexes outside the choices
// have none, so nothing is looked up for them.
void TestEdid::autoAndCustomFiles()
{
    QFETCH(int, index);
    QFETCH(bool, hasFile);
    const QString name = builtInEdidFileName(index);
    // Only Auto has a name here; Custom (0), one past the last choice and -1 give an empty name.
    QCOMPARE(!name.isEmpty(), hasFile);
    if (hasFile)
        QVERIFY(summariseEdidFile(shippedEdidFolder() + '/' + name).valid);
}

void TestEdid::builtInFolderIsBinBesideProgram()
{
    QCOMPARE(builtInEdidFolder(), QCoreApplication::applicationDirPath() + QStringLiteral("/bin"));
}

void TestEdid::firstMatchingFileWins()
{
    QVERIFY(m_dir.isValid());
    const QByteArray block = patternBlock(42);
    // Files 1 and 5 hold the same block, and file 2 holds a different one.
    QVERIFY(testsupport::writeFile(m_dir.filePath(builtInEdidFileName(1)), block));
    QVERIFY(testsupport::writeFile(m_dir.filePath(builtInEdidFileName(5)), block));
    QVERIFY(testsupport::writeFile(m_dir.filePath(builtInEdidFileName(2)), patternBlock(43)));

    // Of the two matching files, index 1 wins. Once it is removed, index 5 is found, and a block
    // that matches no file gives 0, the Custom index.
    QCOMPARE(builtInEdidIndex(m_dir.path(), block), 1);
    QVERIFY(QFile::remove(m_dir.filePath(builtInEdidFileName(1))));
    QCOMPARE(builtInEdidIndex(m_dir.path(), block), 5);
    QCOMPARE(builtInEdidIndex(m_dir.path(), patternBlock(43)), 2);
    QCOMPARE(builtInEdidIndex(m_dir.path(), patternBlock(44)), 0);
}

void TestEdid::fileMatchIgnoresLetterCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(
        testsupport::writeFile(m_dir.filePath(builtInEdidFileName(7)), blockWithByteAt(90, 0x41)));

    // The file holds 'A' (0x41) at byte 90. A device block with 'a' (0x61) matches it, and one
    // with 'b' (0x62) does not.
    QVERIFY(edidFileMatches(m_dir.path(), builtInEdidFileName(7), blockWithByteAt(90, 0x61)));
    QCOMPARE(builtInEdidIndex(m_dir.path(), blockWithByteAt(90, 0x61)), 7);
    QCOMPARE(builtInEdidIndex(m_dir.path(), blockWithByteAt(90, 0x62)), 0);
}

void TestEdid::filesOfAnotherSizeNeverMatch_data()
{
    QTest::addColumn<QByteArray>("fileContent");

    const QByteArray block = patternBlock(5);
    QTest::newRow("255 bytes") << block.left(255);
    QTest::newRow("257 bytes") << block + '\x05';
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("two blocks") << block + block;
}

void TestEdid::filesOfAnotherSizeNeverMatch()
{
    QFETCH(QByteArray, fileContent);
    QVERIFY(m_dir.isValid());
    QVERIFY(testsupport::writeFile(m_dir.filePath(builtInEdidFileName(1)), fileContent));

    // A file matches only if it has exactly 256 bytes; even two copies of the block, whose first
    // half equals it, do not match.
    QVERIFY(!edidFileMatches(m_dir.path(), builtInEdidFileName(1), patternBlock(5)));
    QCOMPARE(builtInEdidIndex(m_dir.path(), patternBlock(5)), 0);
}

void TestEdid::withoutFolderEveryBlockIsCustom_data()
{
    QTest::addColumn<QByteArray>("block");

    QTest::newRow("zeros") << QByteArray(edidBlockSize, '\0');
    for (int index = firstBuiltInEdidIndex; index <= lastBuiltInEdidIndex; ++index) {
        const QString name = builtInEdidFileName(index);
        // Each shipped file's content is read from the source tree, not from the folder the test
        // looks up.
        QTest::newRow(qPrintable(name)) << testsupport::readFile(shippedEdidFolder() + '/' + name);
    }
}

void TestEdid::withoutFolderEveryBlockIsCustom()
{
    QFETCH(QByteArray, block);
    QVERIFY(m_dir.isValid());
    QCOMPARE(block.size(), edidBlockSize);
    // A folder that does not exist gives 0 even for the shipped blocks, so the lookup reads only
    // the folder it is given.
    QCOMPARE(builtInEdidIndex(m_dir.filePath(QStringLiteral("missing")), block), 0);
}

void TestEdid::shippedFilesAreFoundUnderTheirIndex_data()
{
    QTest::addColumn<int>("index");
    // Includes the Auto index, unlike builtInFileNames_data.
    for (int index = firstBuiltInEdidIndex; index <= lastBuiltInEdidIndex; ++index)
        QTest::newRow(qPrintable(builtInEdidFileName(index))) << index;
}

void TestEdid::shippedFilesAreFoundUnderTheirIndex()
{
    QFETCH(int, index);
    const QByteArray content =
        testsupport::readFile(shippedEdidFolder() + '/' + builtInEdidFileName(index));
    QCOMPARE(content.size(), edidBlockSize);
    // Also proves the files differ from each other, letter case ignored.
    QCOMPARE(builtInEdidIndex(shippedEdidFolder(), content), index);
}

void TestEdid::readEdidAsksTheSlot_data()
{
    QTest::addColumn<uint>("slot");
    // Slots 1 to 4, as filled in init.
    for (uint slot = 1; slot <= 4; ++slot)
        QTest::newRow(qPrintable(QStringLiteral("slot %1").arg(slot))) << slot;
}

void TestEdid::readEdidAsksTheSlot()
{
    QFETCH(uint, slot);
    QSignalSpy dumps(m_device.get(), &QcapDevice::edidBinaryData);

    const QByteArray block = m_device->readEdid(slot);

    QCOMPARE(block, patternBlock(char(slot)));
    const QList<qcapsim::JournalEntry> calls = propertyCalls();
    // Exactly three property calls, in this order: two plain sets, the first carrying the slot
    // number, then one 256-byte extended get.
    QCOMPARE(calls.size(), 3);
    compareCall(calls[0], "QCAP_SET_DEVICE_CUSTOM_PROPERTY", {978, slot});
    compareCall(calls[1], "QCAP_SET_DEVICE_CUSTOM_PROPERTY", {968, 0});
    compareCall(calls[2], "QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX", {965, 256});
    // One dump signal, with 0 as its first argument and the block's hex dump as its second.
    QCOMPARE(dumps.count(), 1);
    QCOMPARE(dumps[0][0], QVariant(uint(0)));
    QCOMPARE(dumps[0][1].toString(), edidHexDump(block));
}

void TestEdid::readEdidOutsideTheSlotsStaysZero_data()
{
    QTest::addColumn<uint>("slot");
    // Slot 0, one past the four slots, and the largest uint.
    QTest::newRow("slot 0") << 0u;
    QTest::newRow("slot 5") << 5u;
    QTest::newRow("huge slot") << 0xFFFFFFFFu;
}

void TestEdid::readEdidOutsideTheSlotsStaysZero()
{
    QFETCH(uint, slot);
    QSignalSpy dumps(m_device.get(), &QcapDevice::edidBinaryData);

    // No property call is made, yet the result is 256 zero bytes and a dump of zeros is still
    // emitted.
    QCOMPARE(m_device->readEdid(slot), QByteArray(edidBlockSize, '\0'));
    QVERIFY(propertyCalls().isEmpty());
    QCOMPARE(dumps.count(), 1);
    QCOMPARE(dumps[0][1].toString(), QStringLiteral("00 ").repeated(256));
}

void TestEdid::writeEdidFileNeedsExactly256Bytes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("written");

    QTest::newRow("256 bytes") << patternBlock(77) << true;
    QTest::newRow("256 zero bytes") << QByteArray(edidBlockSize, '\0') << true;
    QTest::newRow("255 bytes") << patternBlock(77).left(255) << false;
    QTest::newRow("257 bytes") << patternBlock(77) + 'x' << false;
    QTest::newRow("empty") << QByteArray() << false;
    // 4 << 20 is 4,194,304 bytes. Only the size decides, so 256 zero bytes are still written.
    QTest::newRow("4 MiB") << QByteArray(4 << 20, 'E') << false;
}

void TestEdid::writeEdidFileNeedsExactly256Bytes()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, written);
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("custom.bin"));
    QVERIFY(testsupport::writeFile(path, content));

    m_device->writeEdidFile(path, 1);

    const QList<qcapsim::JournalEntry> calls = propertyCalls();
    if (!written) {
        // A rejected file leaves slot 1 with the pattern that init put there.
        QVERIFY(calls.isEmpty());
        QCOMPARE(qcapsim::edidSlot(m_worldDevice, 1), patternBlock(1));
        return;
    }
    QCOMPARE(calls.size(), 3);
    // The same two sets as readEdid, then an extended set whose bytes are the file's content
    // unchanged.
    compareCall(calls[0], "QCAP_SET_DEVICE_CUSTOM_PROPERTY", {978, 1});
    compareCall(calls[1], "QCAP_SET_DEVICE_CUSTOM_PROPERTY", {968, 0});
    compareCall(calls[2], "QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX", {965, 256});
    QCOMPARE(calls[2].bytes, content);
    QCOMPARE(qcapsim::edidSlot(m_worldDevice, 1), content);
}

void TestEdid::writeEdidFileWithoutFileWritesNothing()
{
    QVERIFY(m_dir.isValid());
    // A missing file and a path that names a directory both lead to no property call.
    m_device->writeEdidFile(m_dir.filePath(QStringLiteral("missing.bin")), 1);
    m_device->writeEdidFile(m_dir.path(), 1);
    QVERIFY(propertyCalls().isEmpty());
}

QTEST_GUILESS_MAIN(TestEdid)
#include "tst_edid.moc"
