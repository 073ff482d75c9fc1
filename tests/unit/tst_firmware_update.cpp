// The firmware update: stamping the serial text into FX3 images, the start of
// an update on a device, its progress polls, and the engine slot.
#include "FirmwareFile.h"
#include "FirmwareImage.h"
#include "QcapDevice.h"
#include "TestSupport.h"
#include "qcap.h"
#include "qcap_sim_control.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Four bytes, least significant first, whatever the host's byte order. For example, word(8) is 08
// 00 00 00.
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
    // Marker bytes 00 00 1C 03, then 13 characters of a low and a high byte each. With the two
    // padding bytes that makes 4 + 26 + 2 = 32 bytes, the 8 words of the hand-written sections.
    QByteArray bytes = QByteArray::fromHex("00001c03");
    for (int j = 0; j < 13; ++j) {
        // Characters beyond lowBytes are written as zero low bytes.
        bytes += j < lowBytes.size() ? lowBytes[j] : '\0';
        bytes += high;
    }
    return bytes + QByteArray(2, '\0'); // pads the section to whole words
}

// Takes an explicit size, so embedded zero bytes are kept. QByteArray built from a bare char
// pointer would stop at the first one.
QByteArray lowBytes(const char *text, int size)
{
    return QByteArray(text, size);
}

// An FX3 boot image: header, the sections, the end marker with an entry
// address, and a checksum word that is the sum of the section data words
// unless the test gives the last four bytes itself.
QByteArray image(const QList<QByteArray> &sections, const QByteArray *lastFour = nullptr)
{
    // Each section is its length in words, its load address and its data. Addresses step by 0x100
    // from 0x40000000, so the first section loads at 0x40000100 and the second at 0x40000200.
    QByteArray bytes = QByteArray::fromHex("43591cb0");
    quint32 sum = 0;
    quint32 address = 0x40000000;
    for (const QByteArray &data : sections) {
        // data.size() / 4 rounds down, so the hand-built sections here pass data in whole words.
        bytes += word(quint32(data.size() / 4)) + word(address += 0x100) + data;
        for (int at = 0; at < data.size(); at += 4)
            sum += qFromLittleEndian<quint32>(data.constData() + at);
    }
    // The end of sections: a zero length, then the entry address 0x40000000.
    bytes += word(0) + word(0x40000000);
    // lastFour lets a row force a wrong or explicit checksum.
    return bytes + (lastFour ? *lastFour : word(sum));
}

// Hand-written images are little-endian words; this only lays them out.
QByteArray words(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (const quint32 value : values)
        bytes += word(value);
    return bytes;
}

// The serial descriptor of the hand-written images, after its two zero bytes:
// "OLDSERIAL0001", and the same stamped with the test device's "VX0000000001A".
const QByteArray oldDescriptor = words({0x031C0000, 0x004C004F, 0x00530044, 0x00520045, 0x00410049,
                                        0x0030004C, 0x00300030, 0x00000031});
const QByteArray stampedDescriptor = words({0x031C0000, 0x00580056, 0x00300030, 0x00300030,
                                            0x00300030, 0x00300030, 0x00310030, 0x00000041});
// "CY", a code image (control bit 0 clear), type 0xB0.
constexpr quint32 soundHeader = 0xB01C5943;

// The library's own record of what it read when an update started: size and
// SHA-256 digest.
QList<qcapsim::JournalEntry> firmwareReads()
{
    // Journal entries recorded by the library when it reads a firmware file.
    return testsupport::journalOf(QStringLiteral("SIM_FIRMWARE_READ"));
}

// Uses lstat, so a link is not followed. Masks in the permission, setuid, setgid and sticky bits.
// Returns -1 when the path does not exist.
int modeOf(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

QByteArray digest(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

// True when a warning in the engine's log category contains text. Other message types do not
// count.
bool warned(const testsupport::LogCapture &log, const QString &text)
{
    for (const testsupport::LogMessage &message : log.messagesOf(QStringLiteral("vexon.engine"))) {
        if (message.type == QtWarningMsg && message.text.contains(text))
            return true;
    }
    return false;
}

// startsWith covers both the plain and the _EX setter. 800 carries the path and 801 the start.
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

// Each read of property 801 counts as one progress poll.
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
    void initTestCase();
    void cleanup();

    void stampSerial_data();
    void stampSerial();
    void malformedImagesStayUnchanged_data();
    void malformedImagesStayUnchanged();

    void checkSummarisesAnImage();
    void imageRulesBeforeAnUpdate_data();
    void imageRulesBeforeAnUpdate();
    void otherFilesBeforeAnUpdate_data();
    void otherFilesBeforeAnUpdate();
    void fileSwappedAfterThePreflightIsCheckedAgain();
    void unreadSerialTextRefusesTheUpdate_data();
    void unreadSerialTextRefusesTheUpdate();
    void privateCopyLivesUntilTheUpdateEnds();
    void abandonedCopiesAreRemovedAtTheNextStart();
    void unreadableCopyEndsTheUpdateWithFailure();
    void aStartTheDeviceRefusesEndsTheUpdate_data();
    void aStartTheDeviceRefusesEndsTheUpdate();

    void startFirmwareUpdate_data();
    void startFirmwareUpdate();
    void startingTwiceLeavesOnePollPerTimeout();
    void finishedUpdateStopsPolling();

    void engineSlotUpdatesTheDeviceOfItsId_data();
    void engineSlotUpdatesTheDeviceOfItsId();
    void nothingInterruptsARunningUpdate_data();
    void nothingInterruptsARunningUpdate();

private:
    // Attaches one device to a cleared world and opens a QcapDevice on it. failProperties names
    // setters the device refuses, and silentReads makes it ignore reads.
    QcapDevice &openDevice(const QByteArray &serial = QByteArrayLiteral("VX0000000001A"),
                           const QSet<uint32_t> &failProperties = {}, bool silentReads = false);
    // Starts an update from a file written as content under fileName, and checks
    // that the user's file is left as it was.
    void updateFrom(const QString &fileName, const QByteArray &content);
    // Waits until every poll queued to the device thread has run and its
    // progress report has reached this thread.
    void drainDevice();

    // Replaced by each openDevice call and destroyed in cleanup.
    std::unique_ptr<QcapDevice> m_device;
    // Each updateProgress report as [id, progress], filled by the connection in openDevice.
    QList<QVariantList> m_progress;
    // Holds the user-side firmware files the tests write.
    QTemporaryDir m_dir;
    // The session's runtime folder for this test: the private copies go there,
    // not into the user's own.
    QTemporaryDir m_runtime;
};

// Clears the world first, so the device opened is the only one.
QcapDevice &TestFirmwareUpdate::openDevice(const QByteArray &serial,
                                           const QSet<uint32_t> &failProperties, bool silentReads)
{
    qcapsim::clear();
    qcapsim::DeviceSetup setup;
    // The device must not lock on open, so properties can be read and written.
    setup.lockOnOpen = false;
    setup.serial = serial;
    setup.failProperties = failProperties;
    setup.silentReads = silentReads;
    qcapsim::attach(setup);
    m_device = std::make_unique<QcapDevice>(0, QStringLiteral("RX5120 USB"), 0);
    // Aborts the run, since a reference must be returned and QVERIFY cannot.
    if (!m_device->isOpen())
        qFatal("the simulated device did not open");
    m_progress.clear();
    // Queued to this thread, so the list is only touched here.
    connect(m_device.get(), &QcapDevice::updateProgress, this,
            [this](const QVariant &id, const QVariant &progress) {
                m_progress.append({id, progress});
            });
    // The journal then holds only calls made after the device opened; startFirmwareUpdate relies
    // on this to count exactly three.
    qcapsim::clearJournal();
    return *m_device;
}

// The blocking call returns only after the device's thread has run everything queued before it.
// Posted reports are then delivered here. Reversing the two steps could leave the last progress
// reports undelivered.
void TestFirmwareUpdate::drainDevice()
{
    QMetaObject::invokeMethod(
        m_device.get(), [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents(this);
}

// Set once for the whole run, so every private copy lands under m_runtime's vexon-firmware folder.
void TestFirmwareUpdate::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestFirmwareUpdate::cleanup()
{
    // The device is destroyed before the world it talks to is cleared.
    m_device.reset();
    qcapsim::clear();
}

void TestFirmwareUpdate::stampSerial_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QByteArray>("after");

    // Filler on both sides of the descriptor makes the stamp find it mid-section.
    const QByteArray filler(8, '\x11');
    const QByteArray old = descriptor("OLDSERIAL0000");
    QTest::newRow("full serial") << image({filler + old + filler}) << "VX0000000001A"
                                 << image({filler + descriptor("VX0000000001A") + filler});
    QTest::newRow("five characters")
        << image({old}) << "ABCDE" << image({descriptor(lowBytes("ABCDE\0\0\0\0\0\0\0\0", 13))});
    // An empty serial leaves a single '0' character, then twelve zero characters, as the expected
    // image shows.
    QTest::newRow("empty serial") << image({old}) << ""
                                  << image({descriptor(lowBytes("0\0\0\0\0\0\0\0\0\0\0\0\0", 13))});
    // The serial is cut to 13 characters.
    QTest::newRow("longer serial")
        << image({old}) << "ABCDEFGHIJKLMNOP" << image({descriptor("ABCDEFGHIJKLM")});
    // 0x5A high bytes survive the stamp; only the low bytes change.
    QTest::newRow("high bytes kept")
        << image({descriptor("OLDSERIAL0000", '\x5A')}) << "NEW0000000001"
        << image({descriptor("NEW0000000001", '\x5A')});
    // Only the later descriptor is stamped; the first keeps its old text.
    QTest::newRow("later of two descriptors")
        << image({old + filler, filler, descriptor("SECOND0000000")}) << "THIRD00000001"
        << image({old + filler, filler, descriptor("THIRD00000001")});
    // É is written as its Latin-1 byte 0xC9.
    QTest::newRow("Latin-1 serial")
        << image({old}) << QString::fromUtf8("S\u00C9RIE") << image({descriptor("S\xC9RIE")});

    // Stamped data whose words sum to 0: the checksum word becomes 0 as well, so
    // the image stays consistent.
    const QByteArray stamped = descriptor("ZERO000000000");
    quint32 sum = 0;
    for (int at = 0; at < stamped.size(); at += 4)
        sum += qFromLittleEndian<quint32>(stamped.constData() + at);
    // 0 - sum wraps modulo 2^32, so the stamped data plus this word sums to 0. The old data plus
    // the same word does not, so the checksum changes from non-zero to zero.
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
    // Guards against a row whose expected image equals its input, which would prove nothing.
    QVERIFY(before != after);

    QByteArray content = before;
    // The scope operator reaches the free function, which this slot's own name would hide.
    QVERIFY(::stampSerial(content, serial));
    QCOMPARE(content.toHex(), after.toHex());
}

void TestFirmwareUpdate::malformedImagesStayUnchanged_data()
{
    QTest::addColumn<QByteArray>("content");

    const QByteArray old = descriptor("OLDSERIAL0000");
    // Every row must be refused and left byte for byte as it was.
    QTest::newRow("no descriptor") << image({QByteArray(32, '\x22')});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only the marker") << QByteArray::fromHex("00001c03");
    QTest::newRow("marker in the last four bytes")
        << QByteArray(20, '\x01') + QByteArray::fromHex("00001c03");
    QTest::newRow("descriptor cut short") << image({}) + old.left(20);
    const QByteArray header = QByteArray::fromHex("43591cb0");
    QTest::newRow("section longer than the image")
        << header + word(1000) + word(0x40000000) + old + word(0);
    // A length word of 0xFFFFFFFF words, far past the image, at the edge where length times four
    // no longer fits 32 bits.
    QTest::newRow("section length at the limit")
        << header + word(0xFFFFFFFF) + word(0x40000000) + old + word(0);
    QTest::newRow("no end marker") << header + word(8) + word(0x40000000) + old.left(32);
    // The header straight after the descriptor's two zero bytes, with no section words.
    QTest::newRow("header only") << header + old.mid(2);
    const QByteArray wrongSum = word(0x12345678);
    QTest::newRow("checksum not the sum of the data") << image({old}, &wrongSum);
    // A copy of the checksum word appended after the real one.
    QTest::newRow("bytes after the checksum") << image({old}) + image({old}).right(4);
    QTest::newRow("odd length") << image({old}) + QByteArray(1, '\xEE');
    // A 20-byte section ends before the 32-byte descriptor does.
    QTest::newRow("descriptor over the end of sections") << image({old.left(20)});
}

void TestFirmwareUpdate::malformedImagesStayUnchanged()
{
    QFETCH(QByteArray, content);
    QByteArray stamped = content;
    QVERIFY(!::stampSerial(stamped, QStringLiteral("NEW0000000001")));
    QCOMPARE(stamped.toHex(), content.toHex());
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
    // The summary's checksum is the image's last four bytes as a little-endian word.
    QCOMPARE(check.checksum, qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 4));
}

// Compared as spaced hex, so a failure shows which bytes differ.
void TestFirmwareUpdate::updateFrom(const QString &fileName, const QByteArray &content)
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(fileName);
    QVERIFY(testsupport::writeFile(path, content));
    // Called directly on this thread; the checks after it rely on the library calls having
    // happened by the time it returns.
    m_device->startFirmwareUpdate(path);
    QCOMPARE(testsupport::readFile(path).toHex(' '), content.toHex(' '));
}

void TestFirmwareUpdate::imageRulesBeforeAnUpdate_data()
{
    QTest::addColumn<QByteArray>("content");
    // An empty column marks a refused image; otherwise it holds the bytes the library must read.
    QTest::addColumn<QByteArray>("flashed"); // empty: refused

    // One section of 8 words at 0x40000100 holding the descriptor, the end of
    // sections with the entry address 0x40000000, and the checksum word.
    const QByteArray sound =
        words({soundHeader, 8, 0x40000100}) + oldDescriptor + words({0, 0x40000000, 0x04AE01CE});
    const QByteArray stamped = words({soundHeader, 8, 0x40000100}) + stampedDescriptor +
                               words({0, 0x40000000, 0x04650187});
    QTest::newRow("sound image") << sound << stamped;
    const QByteArray noDescriptor =
        words({soundHeader, 2, 0x10000000, 0x44332211, 0x88776655, 0, 0x00003FF0, 0xCCAA8866});
    // With no descriptor, nothing is stamped and the bytes go through as they are.
    QTest::newRow("no descriptor, data memory, entry in instruction memory")
        << noDescriptor << noDescriptor;

    QByteArray header = sound;
    // The first header byte changed.
    header[0] = 'X';
    QTest::newRow("header XY") << header << QByteArray();
    // Differs from the sound header only in its control bit 0.
    QTest::newRow("control bit 0 set")
        << words({0xB01D5943, 8, 0x40000100}) + oldDescriptor + words({0, 0x40000000, 0x04AE01CE})
        << QByteArray();
    QTest::newRow("type not 0xB0")
        << words({0xB11C5943, 8, 0x40000100}) + oldDescriptor + words({0, 0x40000000, 0x04AE01CE})
        << QByteArray();
    QTest::newRow("zero sections") << words({soundHeader, 0, 0x40000000, 0}) << QByteArray();
    QTest::newRow("16 zero bytes") << QByteArray(16, '\0') << QByteArray();
    QTest::newRow("loads at 0x20000000")
        << words({soundHeader, 8, 0x20000000}) + oldDescriptor + words({0, 0x40000000, 0x04AE01CE})
        << QByteArray();
    QTest::newRow("runs past the end of instruction memory")
        << words({soundHeader, 8, 0x00003FF0}) + oldDescriptor + words({0, 0x40000000, 0x04AE01CE})
        << QByteArray();
    // The second section loads 16 bytes into the first one.
    QTest::newRow("overlapping sections")
        << words({soundHeader, 8, 0x40000100}) + oldDescriptor +
               words({2, 0x40000110, 0x01010101, 0x02020202, 0, 0x40000000, 0x07B104D1})
        << QByteArray();
    QTest::newRow("entry address in data memory")
        << words({soundHeader, 8, 0x40000100}) + oldDescriptor + words({0, 0x10000000, 0x04AE01CE})
        << QByteArray();
    // Refused for its size, although its start is a sound image.
    QTest::newRow("larger than 1 MiB") << sound + QByteArray(1024 * 1024, '\0') << QByteArray();

    // The last section is code at 0x00000100 beginning 1C 03: with the zero
    // high bytes of its load address before it, it looks like a descriptor,
    // but only the one inside the first section's data is stamped.
    const QByteArray code = words({0x2211031C, 0x66554433, 0xAA998877, 0xEEDDCCBB, 0x11111111,
                                   0x22222222, 0x33333333, 0x44444444});
    // The expected checksum changes because the descriptor in the first section was stamped; the
    // code section is untouched.
    QTest::newRow("code beginning 1C 03 in the last section")
        << words({soundHeader, 8, 0x40000100}) + oldDescriptor + words({8, 0x00000100}) + code +
               words({0, 0x40000000, 0xD13648F9})
        << words({soundHeader, 8, 0x40000100}) + stampedDescriptor + words({8, 0x00000100}) + code +
               words({0, 0x40000000, 0xD0ED48B2});
    // The entry address's bytes 1C 03 00 40 follow the zero length word.
    QTest::newRow("entry address 0x4000031C")
        << words({soundHeader, 8, 0x40000100}) + oldDescriptor + words({0, 0x4000031C, 0x04AE01CE})
        << words({soundHeader, 8, 0x40000100}) + stampedDescriptor +
               words({0, 0x4000031C, 0x04650187});
}

void TestFirmwareUpdate::imageRulesBeforeAnUpdate()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, flashed);
    openDevice();
    testsupport::LogCapture log;

    updateFrom(QStringLiteral("fw_Tarvell_.img"), content);

    const FirmwareImageCheck check = checkFirmwareImage(content);
    // The image checker agrees with the data: it accepts only rows that flash and that fit in
    // largestImageFile.
    QCOMPARE(check.ok, !flashed.isEmpty() && content.size() <= largestImageFile);
    if (flashed.isEmpty()) {
        QVERIFY(!firmwareCallsMade());
        // Delivers the queued failure report before m_progress is read.
        QCoreApplication::sendPostedEvents(this);
        // A refusal gives exactly one report: the device's id 0, unsigned, and -1.
        QCOMPARE(m_progress, QList<QVariantList>{(QVariantList{uint(0), -1})});
        QVERIFY(warned(log, QStringLiteral("fw_Tarvell_.img")));
        return;
    }
    const QList<qcapsim::JournalEntry> reads = firmwareReads();
    QCOMPARE(reads.size(), 1);
    // The library reads exactly the expected bytes: same size and same digest.
    QCOMPARE(reads.first().values, QList<qlonglong>{flashed.size()});
    QCOMPARE(reads.first().bytes.toHex(), digest(flashed).toHex());
}

void TestFirmwareUpdate::otherFilesBeforeAnUpdate_data()
{
    QTest::addColumn<QString>("fileName");
    // "file", "large" (content, then grown past the bitstream limit), "fifo",
    // "device" or "folder"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    // 0 marks a refused file; otherwise the start code the device must receive with property 801.
    QTest::addColumn<uint>("mode"); // 0: refused

    const QByteArray sound =
        words({soundHeader, 8, 0x40000100}) + oldDescriptor + words({0, 0x40000000, 0x04AE01CE});
    const QByteArray binary = QByteArray::fromHex("ffffffffaa995566300080010000000720");
    // A zero-length file with the .bit suffix.
    QTest::newRow("empty bit") << "fw_Tarvell_.bit"
                               << "file" << QByteArray() << 0u;
    QTest::newRow("text bit") << "readme_Tarvell_.bit"
                              << "file" << QByteArray("This is not a bitstream.\r\n") << 0u;
    // The suffix is matched without regard to case.
    QTest::newRow("binary bit") << "fw_Tarvell_.BIT"
                                << "file" << binary << 1u;
    QTest::newRow("junk hex") << "fw_Tarvell_.hex"
                              << "file" << QByteArray("junk\n") << 0u;
    QTest::newRow("bad checksum hex")
        << "fw_Tarvell_.hex"
        << "file" << QByteArray(":0400000001020304F1\n:00000001FF\n") << 0u;
    // Without an end-of-file record the hex file is refused.
    QTest::newRow("no end-of-file record") << "fw_Tarvell_.hex"
                                           << "file" << QByteArray(":0400000001020304F2\n") << 0u;
    QTest::newRow("record after the end-of-file record")
        << "fw_Tarvell_.hex"
        << "file" << QByteArray(":00000001FF\n:0400000001020304F2\n:00000001FF\n") << 0u;
    QTest::newRow("record type 06")
        << "fw_Tarvell_.hex"
        << "file" << QByteArray(":0400000601020304EC\n:00000001FF\n") << 0u;
    // An end-of-file record with no data before it is refused too.
    QTest::newRow("only an end-of-file record") << "fw_Tarvell_.hex"
                                                << "file" << QByteArray(":00000001FF\n") << 0u;
    QTest::newRow("sound hex") << "fw_Tarvell_.HEX"
                               << "file"
                               << QByteArray(
                                      ":020000040000FA\r\n:0400000001020304F2\r\n:00000001FF\r\n")
                               << 2u;
    // Sound image content under a suffix that is not exactly .img is refused.
    QTest::newRow("img.bak") << "fw_Tarvell_.img.bak"
                             << "file" << sound << 0u;
    QTest::newRow("no suffix") << "fw_Tarvell_img"
                               << "file" << sound << 0u;
    // A bitstream of one byte over the limit: binary at its start, sparse after.
    QTest::newRow("bit over 64 MiB") << "fw_Tarvell_.bit"
                                     << "large" << binary << 0u;
    QTest::newRow("FIFO") << "fw_Tarvell_.bit"
                          << "fifo" << QByteArray() << 0u;
    QTest::newRow("link to /dev/zero") << "fw_Tarvell_.bit"
                                       << "device" << QByteArray() << 0u;
    QTest::newRow("folder") << "fw_Tarvell_.img"
                            << "folder" << QByteArray() << 0u;
}

void TestFirmwareUpdate::otherFilesBeforeAnUpdate()
{
    QFETCH(QString, fileName);
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(uint, mode);
    openDevice();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(fileName);
    if (kind == QLatin1String("file") || kind == QLatin1String("large"))
        QVERIFY(testsupport::writeFile(path, content));
    if (kind == QLatin1String("large"))
        QVERIFY(QFile::resize(path, largestBitstreamFile + 1));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(folder.path()).mkdir(fileName));

    // Neither the pre-flight nor the update may hang on a FIFO or read a device.
    QCOMPARE(checkFirmwareFile(path).ok, mode != 0);
    m_device->startFirmwareUpdate(path);

    QCoreApplication::sendPostedEvents(this);
    if (mode == 0) {
        QVERIFY(!firmwareCallsMade());
        QCOMPARE(m_progress, QList<QVariantList>{(QVariantList{uint(0), -1})});
        return;
    }
    // The first plain setter call is the start, with the start code for the file's kind.
    QCOMPARE(
        testsupport::journalOf(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY")).value(0).values,
        (QList<qlonglong>{801, mode}));
    // Bitstream and hex files are flashed unchanged, so the digest is of the content as written.
    QCOMPARE(firmwareReads().value(0).bytes.toHex(), digest(content).toHex());
    QCOMPARE(testsupport::readFile(path), content);
}

// The window checks the file when it is chosen; what reaches the device is
// decided by the engine's own single read when the update starts.
void TestFirmwareUpdate::fileSwappedAfterThePreflightIsCheckedAgain()
{
    // Goes through the engine action rather than a QcapDevice, so the engine's own read is what
    // decides.
    QVERIFY(m_dir.isValid());
    qcapsim::clear();
    qcapsim::attach(
        testsupport::deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
    testsupport::EngineFixture fixture;
    QCOMPARE(fixture.openReportedDevices(), 1);
    const QString path = m_dir.filePath(QStringLiteral("fw_Tarvell_.img"));
    QVERIFY(testsupport::writeFile(path, words({soundHeader, 8, 0x40000100}) + oldDescriptor +
                                             words({0, 0x40000000, 0x04AE01CE})));
    // The pre-flight passes on the first content.
    QVERIFY(checkFirmwareFile(path).ok);
    // Loads at 0x20000000, which imageRulesBeforeAnUpdate shows is refused.
    const QByteArray swapped =
        words({soundHeader, 8, 0x20000000}) + oldDescriptor + words({0, 0x40000000, 0x04AE01CE});
    QVERIFY(testsupport::writeFile(path, swapped));
    qcapsim::clearJournal();

    fixture.recorder().emitAction("updateFirmware", {0, path});
    fixture.settle();

    QVERIFY(!firmwareCallsMade());
    QVERIFY(firmwareReads().isEmpty());
    // The first progress report is the failure value -1.
    QCOMPARE(fixture.recorder()
                 .actionsOfType(QStringLiteral("updateProgress"))
                 .value(0)
                 .message.value(QStringLiteral("progress"))
                 .toInt(),
             -1);
    QCOMPARE(testsupport::readFile(path), swapped);
}

void TestFirmwareUpdate::unreadSerialTextRefusesTheUpdate_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<bool>("silentReads");
    QTest::newRow("empty serial text") << QByteArray() << false;
    // The device has a serial number but does not answer its read.
    QTest::newRow("reads unanswered") << QByteArrayLiteral("VX0000000001A") << true;
}

// Stamping a serial text that was never read would erase the device's serial
// number for good.
void TestFirmwareUpdate::unreadSerialTextRefusesTheUpdate()
{
    QFETCH(QByteArray, serial);
    QFETCH(bool, silentReads);
    openDevice(serial, {}, silentReads);
    // In both rows the device has no serial text, one because it has none and one because reads go
    // unanswered.
    QVERIFY(m_device->serialText().isEmpty());
    testsupport::LogCapture log;

    updateFrom(QStringLiteral("fw_Tarvell_.img"), words({soundHeader, 8, 0x40000100}) +
                                                      oldDescriptor +
                                                      words({0, 0x40000000, 0x04AE01CE}));

    // The refusal comes before any library call: no path, no start, no read, and no guard left
    // set.
    QVERIFY(!firmwareCallsMade());
    QVERIFY(firmwareReads().isEmpty());
    QVERIFY(!m_device->isUpdatingFirmware());
    QCoreApplication::sendPostedEvents(this);
    QCOMPARE(m_progress, QList<QVariantList>{(QVariantList{uint(0), -1})});
    // The warning names the device by its id.
    QVERIFY(warned(log, QStringLiteral("firmware update of device 0")));
}

void TestFirmwareUpdate::privateCopyLivesUntilTheUpdateEnds()
{
    openDevice();
    const QByteArray binary = QByteArray::fromHex("ffffffffaa995566300080010000000720");
    updateFrom(QStringLiteral("fw_Tarvell_.bit"), binary);

    // The _EX setter's bytes are the path handed to the library, which is the private copy.
    const QString copy = QString::fromLocal8Bit(
        testsupport::journalOf(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX"))
            .value(0)
            .bytes);
    QVERIFY(!copy.startsWith(m_dir.path()));
    QVERIFY2(copy.startsWith(m_runtime.path() + QStringLiteral("/vexon-firmware/")),
             qPrintable(copy));
    QCOMPARE(testsupport::readFile(copy), binary);
    // The copy is owner read-write only; its process folder and the copies folder are owner-only.
    QCOMPARE(modeOf(copy), 0600);
    QCOMPARE(modeOf(QFileInfo(copy).path()), 0700);
    QCOMPARE(modeOf(QFileInfo(QFileInfo(copy).path()).path()), 0700);
    // The update counts as running until its reading reaches 100.
    QVERIFY(m_device->isUpdatingFirmware());

    QTRY_VERIFY_WITH_TIMEOUT(!m_progress.isEmpty() && m_progress.last().at(1).toInt() == 100,
                             10000);
    // Once the update reports 100, the copy is deleted and the running flag clears.
    QVERIFY(!QFile::exists(copy));
    QVERIFY(!m_device->isUpdatingFirmware());
}

namespace {

// Every file and folder under path, with the content of each file.
QMap<QString, QByteArray> treeOf(const QString &path)
{
    // Maps each entry's path, relative to path, to its content.
    QMap<QString, QByteArray> tree;
    // QDirIterator does not descend into symbolic links without FollowSymlinks, so a link is
    // listed but not entered.
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        const QFileInfo info = entries.fileInfo();
        // Folders and links get a placeholder, so a link's target content is not read through it.
        tree.insert(QDir(path).relativeFilePath(entry), info.isFile() && !info.isSymLink()
                                                            ? testsupport::readFile(entry)
                                                            : QByteArrayLiteral("<not a file>"));
    }
    return tree;
}

} // namespace

// Copies left by a program that was killed during an update are removed when an
// engine starts. Nothing else is: not the copies of a process that runs (this
// one, and process 1, which may belong to another user), not a file or folder
// that names no process, not what a link named like a process folder points to,
// nothing beside the copies folder.
void TestFirmwareUpdate::abandonedCopiesAreRemovedAtTheNextStart()
{
    // Runs a short program to its end, giving a process id that no longer runs.
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    QVERIFY(ended.waitForStarted());
    const QString endedId = QString::number(ended.processId());
    QVERIFY(ended.waitForFinished());
    // Above the largest process id Linux hands out: no process has it.
    const QString unusedId = QStringLiteral("999999999");

    const QString copies = m_runtime.filePath(QStringLiteral("vexon-firmware"));
    const QString own = QString::number(QCoreApplication::applicationPid());
    // Process folders for the ended process, this process and process 1, plus a folder whose name
    // is not a number.
    for (const QString &folder : {endedId, own, QStringLiteral("1"), QStringLiteral("notes")})
        QVERIFY(QDir().mkpath(copies + QLatin1Char('/') + folder));
    // A folder named like the ended process, but outside the copies folder, so it must survive.
    QVERIFY(QDir().mkpath(m_runtime.filePath(endedId)));
    QVERIFY(QDir().mkpath(m_runtime.filePath(QStringLiteral("kept"))));
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("vexon-firmware/%1/update-a1b2c3.img").arg(endedId), "abandoned"},
        {QStringLiteral("vexon-firmware/%1/update-d4e5f6.bit").arg(own), "this process's"},
        {QStringLiteral("vexon-firmware/1/update-g7h8i9.img"), "a running process's"},
        {QStringLiteral("vexon-firmware/notes/notes.txt"), "no process"},
        {QStringLiteral("vexon-firmware/%1").arg(unusedId), "a file, not a folder"},
        {QStringLiteral("%1/update-j1k2l3.img").arg(endedId), "beside the copies folder"},
        {QStringLiteral("kept/keep.txt"), "behind a link"},
    };
    for (const auto &file : files)
        QVERIFY(testsupport::writeFile(m_runtime.filePath(file.first), file.second));
    // A link in the copies folder named like a process id; the folder it points to must survive.
    QVERIFY(QFile::link(m_runtime.filePath(QStringLiteral("kept")),
                        copies + QStringLiteral("/999999998")));
    QMap<QString, QByteArray> expected = treeOf(m_runtime.path());
    // remove returning 1 confirms the entry existed. Only the ended process's folder and its copy
    // leave the expected tree.
    QVERIFY(expected.remove(QStringLiteral("vexon-firmware/") + endedId) == 1);
    QVERIFY(expected.remove(QStringLiteral("vexon-firmware/%1/update-a1b2c3.img").arg(endedId)) ==
            1);

    // An empty world, so the engine's start does nothing but its cleanup.
    qcapsim::clear();
    {
        // Constructed and destroyed at once: removal happens when an engine starts.
        testsupport::EngineFixture fixture;
    }

    QCOMPARE(treeOf(m_runtime.path()), expected);
}

// The library cannot read what it was handed: the update ends with -1 and the
// guards come off.
void TestFirmwareUpdate::unreadableCopyEndsTheUpdateWithFailure()
{
    QcapDevice &device = openDevice();
    void *handle = nullptr;
    // First the library alone: a handle opened straight through the library, without QcapDevice.
    QCOMPARE(QCAP_CREATE("RX5120 USB", 0, nullptr, &handle, 0, 0), QRESULT(QCAP_RS_SUCCESSFUL));
    // A path in the test folder where no file exists.
    const QByteArray missing = QFile::encodeName(m_dir.filePath(QStringLiteral("gone.img")));
    QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX(
        handle, 800, reinterpret_cast<const uint8_t *>(missing.data()), uint32_t(missing.size()));
    QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 801, 1);
    uint32_t progress = 0;
    QCAP_GET_DEVICE_CUSTOM_PROPERTY(handle, 801, &progress);
    QCAP_DESTROY(handle);
    // The unsigned reading 0xFFFFFFFF read as int32_t is -1.
    QCOMPARE(int32_t(progress), -1);
    // A missing file produces no firmware read entry.
    QVERIFY(firmwareReads().isEmpty());

    // Through the device: the copy vanishes before the library reads it.
    updateFrom(QStringLiteral("fw_Tarvell_.bit"),
               QByteArray::fromHex("ffffffffaa995566300080010000000720"));
    QVERIFY(device.isUpdatingFirmware());
    // Forces the next poll to read 0xFFFFFFFF, so the device sees -1 and ends the update.
    qcapsim::setProperty(0, 801, 0xFFFFFFFF);
    QTRY_VERIFY_WITH_TIMEOUT(!m_progress.isEmpty() && m_progress.last().at(1).toInt() == -1, 10000);
    // The failure clears the running flag, so later requests are no longer refused.
    QVERIFY(!device.isUpdatingFirmware());
}
void TestFirmwareUpdate::aStartTheDeviceRefusesEndsTheUpdate_data()
{
    QTest::addColumn<uint>("property");
    QTest::newRow("image path") << 800u;
    QTest::newRow("start") << 801u;
}

// The device refuses the image's path or the start: -1 at once, no polling, and
// the private copy is gone.
void TestFirmwareUpdate::aStartTheDeviceRefusesEndsTheUpdate()
{
    QFETCH(uint, property);
    // failProperties makes the device refuse the chosen property's setter.
    openDevice(QByteArrayLiteral("VX0000000001A"), {property});
    updateFrom(QStringLiteral("fw_Tarvell_.bit"),
               QByteArray::fromHex("ffffffffaa995566300080010000000720"));

    QVERIFY(!m_device->isUpdatingFirmware());
    // No progress timer is started after a refused start.
    QVERIFY(!m_device->progressTimer()->isActive());
    QCoreApplication::sendPostedEvents(this);
    QCOMPARE(m_progress, QList<QVariantList>{(QVariantList{uint(0), -1})});
    const QString copy = QString::fromLocal8Bit(
        testsupport::journalOf(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX"))
            .value(0)
            .bytes);
    // The path was handed over before the refusal, yet the copy it named is gone.
    QVERIFY(!copy.isEmpty());
    QVERIFY(!QFile::exists(copy));
}

void TestFirmwareUpdate::startFirmwareUpdate_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<uint>("mode");
    const QByteArray image =
        words({soundHeader, 8, 0x40000100}) + oldDescriptor + words({0, 0x40000000, 0x04AE01CE});
    const QByteArray hex(":0400000001020304F2\n:00000001FF\n");
    const QByteArray bitstream = QByteArray::fromHex("ffffffffaa995566300080010000000720");
    // Upper-case names give the same start code and stamping as lower case.
    QTest::newRow("FW.IMG") << "FW.IMG" << image << true << 1u;
    QTest::newRow("fw.img") << "fw.img" << image << true << 1u;
    // Hex files take start code 2; .img and .bit take 1.
    QTest::newRow("fw.hex") << "fw.hex" << hex << false << 2u;
    QTest::newRow("fw.HEX") << "fw.HEX" << hex << false << 2u;
    QTest::newRow("fw.bit") << "fw.bit" << bitstream << false << 1u;
}

void TestFirmwareUpdate::startFirmwareUpdate()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, stamped);
    QFETCH(uint, mode);
    QcapDevice &device = openDevice();

    updateFrom(fileName, content);

    const QByteArray flashed = stamped ? words({soundHeader, 8, 0x40000100}) + stampedDescriptor +
                                             words({0, 0x40000000, 0x04650187})
                                       : content;
    const QList<qcapsim::JournalEntry> calls = qcapsim::journal();
    // Exactly three journal entries: the path, the start and the library's read, in that order.
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls[0].function, QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX"));
    // The path's length is passed beside it.
    QCOMPARE(calls[0].values, (QList<qlonglong>{800, calls[0].bytes.size()}));
    // The copy keeps the user's suffix in lower case, so "FW.IMG" gives a copy ending ".img".
    QVERIFY(calls[0].bytes.endsWith("." + QFileInfo(fileName).suffix().toLower().toLocal8Bit()));
    QCOMPARE(calls[1].function, QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY"));
    QCOMPARE(calls[1].values, (QList<qlonglong>{801, mode}));
    QCOMPARE(calls[2].function, QStringLiteral("SIM_FIRMWARE_READ"));
    QCOMPARE(calls[2].bytes.toHex(), digest(flashed).toHex());
    QVERIFY(device.progressTimer()->isActive());
    // Polls every 50 ms, repeating until stopped.
    QCOMPARE(device.progressTimer()->interval(), 50);
    QVERIFY(!device.progressTimer()->isSingleShot());
}

// A second start while the first runs is refused: the first keeps its copy and
// its one poll per timeout.
void TestFirmwareUpdate::startingTwiceLeavesOnePollPerTimeout()
{
    QVERIFY(m_dir.isValid());
    QcapDevice &device = openDevice();
    const QString path = m_dir.filePath(QStringLiteral("fw.bit"));
    QVERIFY(
        testsupport::writeFile(path, QByteArray::fromHex("ffffffffaa995566300080010000000720")));
    device.startFirmwareUpdate(path);
    // Refused while the first runs, so the library reads only once.
    device.startFirmwareUpdate(path);
    QCOMPARE(firmwareReads().size(), 1);
    qcapsim::clearJournal();

    // The timer lives on this thread: it times out only while this thread
    // waits, so the count is final once the wait returns.
    QSignalSpy timeouts(device.progressTimer(), &QTimer::timeout);
    // Returns after the first timeout, or fails when none arrives within the default wait.
    QVERIFY(timeouts.wait());
    drainDevice();

    // One poll and one report per timeout: the second start added no timer connection.
    QCOMPARE(pollCount(), timeouts.count());
    QCOMPARE(m_progress.size(), timeouts.count());
}

void TestFirmwareUpdate::finishedUpdateStopsPolling()
{
    QVERIFY(m_dir.isValid());
    QcapDevice &device = openDevice();
    const QString path = m_dir.filePath(QStringLiteral("fw.bit"));
    QVERIFY(
        testsupport::writeFile(path, QByteArray::fromHex("ffffffffaa995566300080010000000720")));
    device.startFirmwareUpdate(path);

    QTRY_VERIFY_WITH_TIMEOUT(!m_progress.isEmpty() && m_progress.last().at(1).toInt() == 100,
                             10000);
    drainDevice();
    const int reports = m_progress.size();
    int finished = 0;
    // Every report carries id 0 and a progress between 0 and 100, and 100 appears exactly once.
    for (const QVariantList &report : qAsConst(m_progress)) {
        QCOMPARE(report.at(0), QVariant(uint(0)));
        QVERIFY(report.at(1).toInt() >= 0 && report.at(1).toInt() <= 100);
        finished += report.at(1).toInt() == 100 ? 1 : 0;
    }
    QCOMPARE(finished, 1);

    qcapsim::clearJournal();
    QSignalSpy timeouts(device.progressTimer(), &QTimer::timeout);
    // The timer may keep firing after the end; three timeouts must pass with no poll and no
    // report.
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
    // An empty path starts nothing.
    QTest::newRow("empty path") << QVariant(0) << "" << false;
    // No device has id 1 in this world, so nothing reaches the library.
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
    // An empty file name gives an empty QString path, not the folder's path.
    const QString path = fileName.isEmpty() ? QString() : m_dir.filePath(fileName);
    if (!path.isEmpty())
        QVERIFY(testsupport::writeFile(path,
                                       QByteArray::fromHex("ffffffffaa995566300080010000000720")));
    qcapsim::clearJournal();
    fixture.recorder().clear();

    fixture.recorder().emitAction("updateFirmware", {id, path});
    fixture.settle();

    if (!started) {
        // An empty journal means no call reached the library at all.
        QVERIFY(qcapsim::journal().isEmpty());
        return;
    }
    QCOMPARE(firmwareReads().value(0).bytes,
             digest(QByteArray::fromHex("ffffffffaa995566300080010000000720")));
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

void TestFirmwareUpdate::nothingInterruptsARunningUpdate_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QVariantList>("arguments");
    // Each row is a request that would write to or reopen the device.
    QTest::newRow("EDID") << QByteArray("setPreferredEdid") << QVariantList{0, 2, QString()};
    QTest::newRow("audio input") << QByteArray("setDeviceAudioInput") << QVariantList{0, 1};
    QTest::newRow("volume") << QByteArray("setDeviceAudioVolume") << QVariantList{0, 50};
    QTest::newRow("transfer pipe") << QByteArray("setTransferPipe") << QVariantList{0, 1};
    QTest::newRow("name") << QByteArray("setDeviceName") << QVariantList{0, QStringLiteral("N")};
    QTest::newRow("fixed resolution")
        << QByteArray("setFixedSingleCustomizedResolution") << QVariantList{0, true, 1280, 720, 60};
    QTest::newRow("search") << QByteArray("enumUsbDevicesQuery") << QVariantList{};
    // Reopening the same device during an update is refused too.
    QTest::newRow("open again") << QByteArray("createDevice")
                                << QVariantList{0, QStringLiteral("4F195300"),
                                                QStringLiteral("RX5120 USB"), 0};
}

// From the start of an update until its reading is 100, no write reaches the
// device and nothing closes it; afterwards the same request goes through.
void TestFirmwareUpdate::nothingInterruptsARunningUpdate()
{
    QFETCH(QByteArray, action);
    QFETCH(QVariantList, arguments);
    QVERIFY(m_dir.isValid());
    qcapsim::clear();
    qcapsim::attach(
        testsupport::deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
    testsupport::EngineFixture fixture;
    QCOMPARE(fixture.openReportedDevices(), 1);
    const QString path = m_dir.filePath(QStringLiteral("fw_Tarvell_.bit"));
    QVERIFY(
        testsupport::writeFile(path, QByteArray::fromHex("ffffffffaa995566300080010000000720")));
    fixture.recorder().emitAction("updateFirmware", {0, path});
    fixture.settle();
    // One read shows the update has started before the request is sent.
    QCOMPARE(firmwareReads().size(), 1);
    qcapsim::clearJournal();
    testsupport::LogCapture log;

    fixture.recorder().emitAction(action.constData(), arguments);
    fixture.settle();

    QStringList calls;
    for (const qcapsim::JournalEntry &entry : qcapsim::journal()) {
        // Progress polls go on during the update and are left out.
        const bool poll = entry.function == QLatin1String("QCAP_GET_DEVICE_CUSTOM_PROPERTY") &&
                          entry.values.value(0) == 801;
        if (!poll)
            calls << entry.function;
    }
    QCOMPARE(calls, QStringList());
    bool refused = false;
    for (const testsupport::LogMessage &message : log.messagesOf(QStringLiteral("vexon.engine")))
        refused = refused || (message.type == QtWarningMsg && message.text.contains("updated"));
    QVERIFY(refused);

    QVERIFY(fixture.recorder().waitForActions(QStringLiteral("updateProgress"), 1, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.recorder()
                                     .actionsOfType(QStringLiteral("updateProgress"))
                                     .last()
                                     .message.value(QStringLiteral("progress")) == 100,
                             10000);
    // Settles after 100 so the running flag is cleared before the request is repeated.
    fixture.settle();
    qcapsim::clearJournal();
    fixture.recorder().emitAction(action.constData(), arguments);
    fixture.settle();
    // Once the update has finished, the same request does reach the library.
    QVERIFY(!qcapsim::journal().isEmpty());
}

QTEST_MAIN(TestFirmwareUpdate)
#include "tst_firmware_update.moc"
