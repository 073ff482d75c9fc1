// The rules and lists the window and the command line share: the device-name
// rule, the fixed output ranges and firmware date, the labels of each list, the
// device list's name, the supported device table, the id handing of a search
// and the EDID summary.
#include "DeviceIds.h"
#include "EdidSummary.h"
#include "IdentityText.h"
#include "SettingChoices.h"
#include "SupportedDevices.h"

#include <QFile>
#include <QtTest>

namespace {

QByteArray shippedEdid(const QString &name)
{
    // A file that cannot be opened gives an empty array, so a missing data file reaches the checks
    // as empty input instead of stopping the test.
    QFile file(QStringLiteral(VEXON_SOURCE_DIR "/data/edid/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSettingChoices : public QObject
{
    Q_OBJECT

private slots:
    void deviceNameRule_data();
    void deviceNameRule();
    void outputSizes_data();
    void outputSizes();
    void firmwareDate_data();
    void firmwareDate();
    void listsByModel();
    void supportedDevices_data();
    void supportedDevices();
    void handedOutIds_data();
    void handedOutIds();
    void recoveryTakesTheNextId();
    void deviceListName();
    void edidSummaryReadsTheShippedFiles_data();
    void edidSummaryReadsTheShippedFiles();
    void edidSummaryRefusesDamage_data();
    void edidSummaryRefusesDamage();
    void hexDumpRoundTrip();
};

void TestSettingChoices::deviceNameRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // The rows accept ASCII letters, digits, space and . + - _ * from 1 to 30 characters. They
    // reject empty names, 31 characters, a slash, a letter outside ASCII and control characters
    // such as a new line or a tab.
    QTest::newRow("letters and digits") << "Capture 2" << true;
    QTest::newRow("every sign") << ".+-_* " << true;
    QTest::newRow("one character") << "a" << true;
    QTest::newRow("30 characters") << QString(30, 'x') << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("31 characters") << QString(31, 'x') << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("letter outside ASCII") << QStringLiteral("Caf\u00e9") << false;
    QTest::newRow("trailing new line") << "abc\n" << false;
    QTest::newRow("tab") << "a\tb" << false;
}

void TestSettingChoices::deviceNameRule()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(isValidDeviceName(name), valid);
}

void TestSettingChoices::outputSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("supported");
    // Width runs from 256 to 1920 and height from 256 to 1200, and both must be even; 1202 and 254
    // fail on range, 1279 and 721 on being odd.
    QTest::newRow("smallest") << 256 << 256 << true;
    QTest::newRow("largest") << 1920 << 1200 << true;
    QTest::newRow("too wide") << 1921 << 1080 << false;
    QTest::newRow("too narrow") << 254 << 720 << false;
    QTest::newRow("too low") << 1280 << 255 << false;
    QTest::newRow("too high") << 1280 << 1202 << false;
    QTest::newRow("odd width") << 1279 << 720 << false;
    QTest::newRow("odd height") << 1280 << 721 << false;
}

void TestSettingChoices::outputSizes()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, supported);
    QCOMPARE(isSupportedOutputSize(width, height), supported);
}

void TestSettingChoices::firmwareDate_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("supported");
    QTest::newRow("the first") << "22.07.12" << true;
    // The version is read as two-digit year, month and day compared against the first row. Month
    // and day may overflow and carry: month 20 of one year lands in month 8 of the next, and day 0
    // is the last day of the month before.
    QTest::newRow("a day before") << "22.07.11" << false;
    QTest::newRow("later month") << "22.08.01" << true;
    QTest::newRow("earlier year") << "21.12.31" << false;
    QTest::newRow("month 20 carries into the next year") << "21.20.01" << true;
    QTest::newRow("month 13 carries, still too early") << "21.13.01" << false;
    QTest::newRow("day 0 is the last of the month before") << "22.08.00" << true;
    // An all-zero version is refused.
    QTest::newRow("unanswered read") << "00.00.00" << false;
}

void TestSettingChoices::firmwareDate()
{
    QFETCH(QString, version);
    QFETCH(bool, supported);
    QCOMPARE(firmwareSupportsFixedResolution(version), supported);
}

void TestSettingChoices::listsByModel()
{
    // Labels and the preferred-EDID choice depend on the hardware ID; of the three IDs, only
    // 4F195300 offers a preferred EDID.
    QCOMPARE(audioInputLabels(QStringLiteral("4F195301")).first(), QStringLiteral("SDI"));
    QCOMPARE(audioInputLabels(QStringLiteral("4F195300")).last(), QStringLiteral("HDMI + Mic in"));
    QCOMPARE(audioInputLabels(QStringLiteral("7E3DF57A")).first(), QStringLiteral("HDMI"));
    QVERIFY(offersPreferredEdid(QStringLiteral("4F195300")));
    QVERIFY(!offersPreferredEdid(QStringLiteral("4F195301")));
    QVERIFY(!offersPreferredEdid(QStringLiteral("7E3DF57A")));
}

void TestSettingChoices::supportedDevices_data()
{
    QTest::addColumn<QString>("hardwareId");
    QTest::addColumn<QString>("modelName");
    // Only exact, upper-case, whole IDs from the table match; two different IDs give the same
    // model name. A neighbouring product, lower case, part of an ID and an empty string give an
    // empty name.
    QTest::newRow("HDMI model") << "4F195300"
                                << "RX5120 USB";
    QTest::newRow("older product") << "7E3DB57B"
                                   << "RX5120 USB";
    QTest::newRow("same vendor, other product") << "4F195302"
                                                << "";
    QTest::newRow("lower case") << "4f195300"
                                << "";
    QTest::newRow("part of an ID") << "4F1953"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSettingChoices::supportedDevices()
{
    QFETCH(QString, hardwareId);
    QFETCH(QString, modelName);
    QCOMPARE(supportedModelName(hardwareId), modelName);
    // For a listed ID the number passed (3) becomes both id and deviceNumber, and the ID and model
    // name are copied in; an unlisted ID gives no opening.
    const std::optional<DeviceOpening> opening = openingForListedDevice(hardwareId, 3);
    QCOMPARE(opening.has_value(), !modelName.isEmpty());
    if (opening) {
        QCOMPARE(opening->id, 3);
        QCOMPARE(opening->deviceNumber, 3);
        QCOMPARE(opening->hardwareId, hardwareId);
        QCOMPARE(opening->modelName, modelName);
    }
}

void TestSettingChoices::handedOutIds_data()
{
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<bool>("handedOut");
    // With 3 handed out, ids 0 to 2 count. A whole-valued double is accepted, but a fraction, text
    // holding a digit, a negative and a null variant are not.
    QTest::newRow("first") << QVariant(0) << true;
    QTest::newRow("last") << QVariant(2) << true;
    QTest::newRow("next") << QVariant(3) << false;
    QTest::newRow("negative") << QVariant(-1) << false;
    QTest::newRow("whole number as a double") << QVariant(1.0) << true;
    QTest::newRow("fraction") << QVariant(1.5) << false;
    QTest::newRow("text") << QVariant(QStringLiteral("1")) << false;
    QTest::newRow("nothing") << QVariant() << false;
}

void TestSettingChoices::handedOutIds()
{
    QFETCH(QVariant, id);
    QFETCH(bool, handedOut);
    QCOMPARE(isHandedOutId(id, 3), handedOut);
}

void TestSettingChoices::recoveryTakesTheNextId()
{
    const int handedOut = 2;
    // The recovered id equals the number handed out, i.e. the next unused id (0 and 1 used, so 2),
    // which isHandedOutId therefore rejects.
    QCOMPARE(recoveredDeviceId(handedOut), 2);
    QVERIFY(!isHandedOutId(recoveredDeviceId(handedOut), handedOut));
}

void TestSettingChoices::deviceListName()
{
    // The three parts are joined as "first (second) [third]".
    QCOMPARE(::deviceListName(QStringLiteral("Vexon HD+"), QStringLiteral("22.07.12"),
                              QStringLiteral("VXH220")),
             QStringLiteral("Vexon HD+ (22.07.12) [VXH220]"));
}

void TestSettingChoices::edidSummaryReadsTheShippedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("productName");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("auto") << "EDID.TARVELL.bin"
                          << "VEXON+ AUTO" << 1920 << 1080;
    QTest::newRow("1920x1200") << "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1920x1200p60.bin"
                               << "VX 1920x1200" << 1920 << 1200;
    // The file name says 1440, but the preferred timing it holds is 1400x1050.
    QTest::newRow("1400x1050 behind the 1440 name")
        << "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1440x1050p60.bin"
        << "VX 1400x1050" << 1400 << 1050;
}

void TestSettingChoices::edidSummaryReadsTheShippedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, productName);
    QFETCH(int, width);
    QFETCH(int, height);
    const EdidSummary summary = summariseEdid(shippedEdid(file));
    // The problem text is printed on failure, so a missing or damaged file shows why.
    QVERIFY2(summary.valid, qPrintable(summary.problem));
    QCOMPARE(summary.manufacturer, QStringLiteral("TVL"));
    QCOMPARE(summary.productName, productName);
    QVERIFY(summary.hasPreferredTiming);
    QCOMPARE(summary.preferredTiming.width, width);
    QCOMPARE(summary.preferredTiming.height, height);
    QCOMPARE(qRound(summary.preferredTiming.refreshRate), 60);
    QVERIFY(!summary.preferredTiming.interlaced);
}

void TestSettingChoices::edidSummaryRefusesDamage_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("problem");
    // The file holds two 128-byte blocks. A flip at 0 hits the header, at 60 or 127 the first
    // block's sum, and at 140 or 255 the extension's sum, and the message names which part failed.
    QTest::newRow("header") << 0 << "EDID header";
    QTest::newRow("first block") << 60 << "first EDID block";
    QTest::newRow("first block's checksum byte") << 127 << "first EDID block";
    QTest::newRow("extension") << 140 << "extension block is wrong";
    QTest::newRow("extension's checksum byte") << 255 << "extension block is wrong";
}

void TestSettingChoices::edidSummaryRefusesDamage()
{
    QFETCH(int, position);
    QFETCH(QString, problem);
    QByteArray block = shippedEdid(QStringLiteral("EDID.TARVELL.bin"));
    // XOR with 0x01 changes exactly one bit, so the damaged block's byte sum is off by one.
    block[position] = char(block.at(position) ^ 0x01);
    const EdidSummary summary = summariseEdid(block);
    QVERIFY(!summary.valid);
    QVERIFY2(summary.problem.contains(problem), qPrintable(summary.problem));
}

void TestSettingChoices::hexDumpRoundTrip()
{
    const QByteArray block = shippedEdid(QStringLiteral("EDID.TARVELL.bin"));
    // A two-byte dump gives an empty array instead of a partial block.
    QCOMPARE(edidFromHexDump(QStringLiteral("00 FF ")), QByteArray());
    QString dump;
    for (char byte : block)
        dump += QStringLiteral("%1 ").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
    QCOMPARE(edidFromHexDump(dump), block);

    // A second block whose tag is not CTA-861 is refused even with correct sums.
    QByteArray otherTag = block;
    otherTag[128] = char(0x10);
    // The tag rises by 0x0E (from the 0x02 the arithmetic assumes to 0x10), so the checksum byte
    // drops by 0x0E and the block's byte sum stays unchanged.
    otherTag[255] = char(uchar(otherTag.at(255)) - (0x10 - 0x02));
    const EdidSummary summary = summariseEdid(otherTag);
    QVERIFY(!summary.valid);
    QVERIFY2(summary.problem.contains(QLatin1String("CTA-861")), qPrintable(summary.problem));
}

QTEST_MAIN(TestSettingChoices)

#include "tst_setting_choices.moc"
