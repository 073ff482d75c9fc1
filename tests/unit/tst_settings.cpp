// The device settings: the volume scale, the device operations against the
// simulated world, and the engine slots that convert action values for them.
#include "FixedResolution.h"
#include "QcapDevice.h"
#include "TestSupport.h"
#include "VolumeScale.h"
#include "qcap_sim_control.h"

#include <QtTest>

#include <memory>

namespace {

// Model name for which audioInputPath expects the audio input to go through custom property 255.
// openDevice also gives this model to the world and the device when a test names none.
const QString propertyModel = QStringLiteral("RX5120 USB");
// A model for which the audio input is expected to go through the library's own
// QCAP_GET_AUDIO_INPUT and QCAP_SET_AUDIO_INPUT calls instead of property 255.
const QString libraryModel = QStringLiteral("MQ2740 USB");

// Returns the journal entries that carry a device index of zero or more, in recorded order. The
// expected sequences below can then list only calls made on an opened device.
QList<qcapsim::JournalEntry> deviceCalls()
{
    QList<qcapsim::JournalEntry> calls;
    for (const qcapsim::JournalEntry &entry : qcapsim::journal()) {
        if (entry.device >= 0)
            calls.append(entry);
    }
    return calls;
}

// One expected journal entry: the function name, its integer arguments in order, and the byte
// payload, which stays empty for calls that pass no buffer.
struct Call
{
    const char *function;
    QList<qlonglong> values;
    QByteArray bytes;
};

// The sizes are checked first, so the loop never indexes past the end of actual. A failed QCOMPARE
// returns from this helper only: QtTest still marks the running test as failed, but the caller's
// later checks go on.
void compareCalls(const QList<qcapsim::JournalEntry> &actual, const QList<Call> &expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i].function, QString::fromLatin1(expected[i].function));
        QCOMPARE(actual[i].values, expected[i].values);
        QCOMPARE(actual[i].bytes, expected[i].bytes);
    }
}

// Function names as the journal records them. The _EX forms carry a length argument and a byte
// buffer; the plain forms carry a property number and, for SET, one value.
const char SET[] = "QCAP_SET_DEVICE_CUSTOM_PROPERTY";
const char GET[] = "QCAP_GET_DEVICE_CUSTOM_PROPERTY";
const char SET_EX[] = "QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX";
const char GET_EX[] = "QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX";

// Shorthand for the 12-byte fixed-resolution record. It is used both to fill world buffers and to
// state the bytes a write must send.
QByteArray record(uint32_t width, uint32_t height, uint32_t framerate)
{
    return encodeResolutionRecord(width, height, framerate);
}

} // namespace

// Each test either opens one QcapDevice on a fresh simulated world or drives the engine through a
// fixture. cleanup tears the device and the world down between tests.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function. The device is destroyed first, while the world it was opened
    // on still exists, and only then is the world cleared.
    void cleanup();

    void volumeToLevel_data();
    void volumeToLevel();
    void levelToVolume_data();
    void levelToVolume();
    void everyVolumeSurvivesTheRoundTrip();
    void resolutionRecordLayout();
    void shortResolutionRecordReadsAsZeroFilled_data();
    void shortResolutionRecordReadsAsZeroFilled();

    void audioInputPath_data();
    void audioInputPath();
    void audioVolumeReadOut_data();
    void audioVolumeReadOut();
    void transferPipeReadOut_data();
    void transferPipeReadOut();
    void transferPipeWrite_data();
    void transferPipeWrite();
    void deviceNameWritesBothFunctions_data();
    void deviceNameWritesBothFunctions();
    void fixedResolutionWrite_data();
    void fixedResolutionWrite();
    void fixedResolutionReadOut_data();
    void fixedResolutionReadOut();
    void zeroAnswersReadAsDefaults();

    void engineSlotsConvertValues_data();
    void engineSlotsConvertValues();
    void engineDropsRequestsWithoutDevice_data();
    void engineDropsRequestsWithoutDevice();

private:
    // Opens the one device of a fresh world described by setup.
    QcapDevice &openDevice(qcapsim::DeviceSetup setup, const QString &model = propertyModel);

    // Index of the world device returned by attach. It is used to read properties straight from
    // the world, for example property 255 after an audio input write.
    int m_worldDevice = -1;
    // Owned device; openDevice replaces it and cleanup destroys it.
    std::unique_ptr<QcapDevice> m_device;
};

// Clears the world, attaches one device with the given model and lockOnOpen forced off, then opens
// a QcapDevice on it. A failed open aborts the whole run with qFatal, because callers hold the
// returned reference. The journal is cleared last, so the calls made while opening never appear in
// the expected sequences.
QcapDevice &TestSettings::openDevice(qcapsim::DeviceSetup setup, const QString &model)
{
    qcapsim::clear();
    setup.lockOnOpen = false;
    setup.modelName = model;
    m_worldDevice = qcapsim::attach(setup);
    m_device = std::make_unique<QcapDevice>(0, model, 0);
    if (!m_device->isOpen())
        qFatal("the simulated device did not open");
    qcapsim::clearJournal();
    return *m_device;
}

void TestSettings::cleanup()
{
    m_device.reset();
    qcapsim::clear();
}

// volumeToLevel adds 26: 0 gives 26, 50 gives 77 and 100 gives 128. Negative volumes shift down
// the same way, so -1 gives 25 and -25 gives 0.
void TestSettings::volumeToLevel_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<uint>("level");
    QTest::newRow("0") << 0 << 26u;
    QTest::newRow("1") << 1 << 27u;
    QTest::newRow("50") << 50 << 77u;
    QTest::newRow("99") << 99 << 127u;
    QTest::newRow("100") << 100 << 128u;
    QTest::newRow("-1") << -1 << 25u;
    QTest::newRow("-25") << -25 << 0u;
}

void TestSettings::volumeToLevel()
{
    QFETCH(int, volume);
    QFETCH(uint, level);
    QCOMPARE(::volumeToLevel(volume), level);
}

// levelToVolume is the reverse. Any level up to 26 reads as 0, and higher levels lose 26 (129
// gives 101, 255 gives 224). For 0xFFFFFFFF the result, 4294967269, would not fit an int, so it
// clamps to INT_MAX instead of turning negative.
void TestSettings::levelToVolume_data()
{
    QTest::addColumn<uint>("level");
    QTest::addColumn<int>("volume");
    QTest::newRow("0") << 0u << 0;
    QTest::newRow("25") << 25u << 0;
    QTest::newRow("26") << 26u << 0;
    QTest::newRow("27") << 27u << 1;
    QTest::newRow("77") << 77u << 50;
    QTest::newRow("128") << 128u << 100;
    QTest::newRow("129") << 129u << 101;
    QTest::newRow("255") << 255u << 224;
    QTest::newRow("largest level") << 0xFFFFFFFFu << std::numeric_limits<int>::max();
}

void TestSettings::levelToVolume()
{
    QFETCH(uint, level);
    QFETCH(int, volume);
    QCOMPARE(::levelToVolume(level), volume);
}

// Holds for 0 to 100 only. A negative volume such as -1 goes to level 25 and comes back as 0.
void TestSettings::everyVolumeSurvivesTheRoundTrip()
{
    for (int volume = 0; volume <= 100; ++volume)
        QCOMPARE(::levelToVolume(::volumeToLevel(volume)), volume);
}

// The record is width, height and frame rate as three little-endian 32-bit words. 1920 is 0x780,
// stored as 80 07 00 00. The second case shows the byte order and that 0xFFFFFFFF passes through
// unchanged.
void TestSettings::resolutionRecordLayout()
{
    QCOMPARE(encodeResolutionRecord(1920, 1080, 60), QByteArray::fromHex("80070000"
                                                                         "38040000"
                                                                         "3c000000"));
    QCOMPARE(encodeResolutionRecord(0x01020304, 0, 0xFFFFFFFF), QByteArray::fromHex("04030201"
                                                                                    "00000000"
                                                                                    "ffffffff"));
}

// Decoding reads whatever bytes exist and treats the rest as zero. With five bytes the width is
// whole and the height keeps only its low byte, 0xD0 of 720 (0x2D0). Bytes past the twelfth are
// ignored.
void TestSettings::shortResolutionRecordReadsAsZeroFilled_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<uint>("framerate");
    QTest::newRow("full") << record(1280, 720, 50) << 1280u << 720u << 50u;
    QTest::newRow("eight bytes") << record(1280, 720, 50).left(8) << 1280u << 720u << 0u;
    QTest::newRow("five bytes") << record(1280, 720, 50).left(5) << 1280u << 0xD0u << 0u;
    QTest::newRow("empty") << QByteArray() << 0u << 0u << 0u;
    QTest::newRow("longer") << record(640, 480, 24) + "xyz" << 640u << 480u << 24u;
}

void TestSettings::shortResolutionRecordReadsAsZeroFilled()
{
    QFETCH(QByteArray, bytes);
    FixedResolution resolution;
    decodeResolutionRecord(bytes, resolution);
    QTEST(resolution.width, "width");
    QTEST(resolution.height, "height");
    QTEST(resolution.framerate, "framerate");
}

void TestSettings::audioInputPath_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("byProperty");
    QTest::newRow("capture model") << propertyModel << true;
    QTest::newRow("other model") << libraryModel << false;
}

// Property 255 starts at 3 in the world so the two paths can be told apart. The property model
// reads 3 and writes 4 into it, while the other model reads the library's own input and leaves the
// property at 3.
void TestSettings::audioInputPath()
{
    QFETCH(QString, model);
    QFETCH(bool, byProperty);
    qcapsim::DeviceSetup setup;
    setup.properties[255] = 3;
    QcapDevice &device = openDevice(setup, model);

    const uint32_t read = device.readAudioInput();
    device.writeAudioInput(4);

    if (byProperty) {
        QCOMPARE(read, 3u);
        compareCalls(deviceCalls(), {{GET, {255}, {}}, {SET, {255, 4}, {}}});
        QCOMPARE(qcapsim::property(m_worldDevice, 255), 4u);
    } else {
        QCOMPARE(read, 0u); // the library's own input, which the world starts at 0
        compareCalls(deviceCalls(),
                     {{"QCAP_GET_AUDIO_INPUT", {}, {}}, {"QCAP_SET_AUDIO_INPUT", {4}, {}}});
        // The library's input now answers the value just written, as the world keeps it.
        QCOMPARE(device.readAudioInput(), 4u);
        QCOMPARE(qcapsim::property(m_worldDevice, 255), 3u);
    }
}

void TestSettings::audioVolumeReadOut_data()
{
    QTest::addColumn<uint>("level");
    QTest::addColumn<int>("volume");
    QTest::newRow("26") << 26u << 0;
    QTest::newRow("128") << 128u << 100;
    QTest::newRow("255") << 255u << 224;
}

// The level stored in property 251 is read through levelToVolume, and the write sends
// volumeToLevel of that volume. A stored 255 therefore reads as 224 and is written back as 250,
// not 255.
void TestSettings::audioVolumeReadOut()
{
    QFETCH(uint, level);
    QFETCH(int, volume);
    qcapsim::DeviceSetup setup;
    setup.properties[251] = level;
    QcapDevice &device = openDevice(setup);

    QCOMPARE(device.readAudioVolume(), volume);
    device.writeAudioVolume(volume);
    compareCalls(deviceCalls(), {{GET, {251}, {}}, {SET, {251, ::volumeToLevel(volume)}, {}}});
}

// A stored 1 means isochronous (pipe 0) and any other value bulk (pipe 1). A hardware id with 5
// and 6 adjacent anywhere in its last four characters makes the read skip property 10 and answer
// 0. A 56 in the first four characters, or 5 and 6 apart, does not.
void TestSettings::transferPipeReadOut_data()
{
    QTest::addColumn<QString>("hardwareId");
    QTest::addColumn<uint>("stored");
    QTest::addColumn<uint>("pipe");
    QTest::addColumn<bool>("asked");
    QTest::newRow("isochronous") << "4F195300" << 1u << 0u << true;
    QTest::newRow("bulk") << "4F195300" << 0u << 1u << true;
    QTest::newRow("any other value is bulk") << "4F195300" << 2u << 1u << true;
    QTest::newRow("56 as last two") << "4F195356" << 0u << 0u << false;
    QTest::newRow("56 in the middle") << "4F190560" << 0u << 0u << false;
    QTest::newRow("56 leading the product") << "4F195600" << 0u << 0u << false;
    QTest::newRow("56 in the vendor") << "56195300" << 0u << 1u << true;
    QTest::newRow("5 and 6 apart") << "4F195306" << 0u << 1u << true;
}

void TestSettings::transferPipeReadOut()
{
    QFETCH(QString, hardwareId);
    QFETCH(uint, stored);
    QFETCH(uint, pipe);
    QFETCH(bool, asked);
    qcapsim::DeviceSetup setup;
    setup.hardwareId = hardwareId;
    setup.properties[10] = stored;
    QcapDevice &device = openDevice(setup);
    QCOMPARE(device.hardwareId(), hardwareId);
    // Cleared again so that any call made while answering hardwareId() is not counted against the
    // pipe read.
    qcapsim::clearJournal();

    QCOMPARE(device.readTransferPipe(), pipe);
    if (asked)
        compareCalls(deviceCalls(), {{GET, {10}, {}}});
    else
        QVERIFY(deviceCalls().isEmpty());
}

// The write is the inverse of the read: only index 1 stores 0 (bulk), and every other index up to
// 0xFFFFFFFF stores 1.
void TestSettings::transferPipeWrite_data()
{
    QTest::addColumn<uint>("index");
    QTest::addColumn<uint>("stored");
    QTest::newRow("isochronous") << 0u << 1u;
    QTest::newRow("bulk") << 1u << 0u;
    QTest::newRow("2") << 2u << 1u;
    QTest::newRow("largest") << 0xFFFFFFFFu << 1u;
}

void TestSettings::transferPipeWrite()
{
    QFETCH(uint, index);
    QFETCH(uint, stored);
    QcapDevice &device = openDevice({});
    device.writeTransferPipe(index);
    compareCalls(deviceCalls(), {{SET, {10, stored}, {}}});
}

// The audio name replaces the first Video with Audio, matching case. Video Video becomes Audio
// Video, while my video and X go out unchanged to both properties.
void TestSettings::deviceNameWritesBothFunctions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("videoName");
    QTest::addColumn<QByteArray>("audioName");
    QTest::newRow("numbered") << "Capture Video 2" << QByteArray("Capture Video 2")
                              << QByteArray("Capture Audio 2");
    QTest::newRow("first of two") << "Video Video" << QByteArray("Video Video")
                                  << QByteArray("Audio Video");
    QTest::newRow("lower case") << "my video" << QByteArray("my video") << QByteArray("my video");
    QTest::newRow("no video") << "X" << QByteArray("X") << QByteArray("X");
}

void TestSettings::deviceNameWritesBothFunctions()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, videoName);
    QFETCH(QByteArray, audioName);
    QcapDevice &device = openDevice({});

    device.writeDeviceName(name);

    // The byte count is the text's own length: no terminating zero goes along.
    compareCalls(deviceCalls(), {{SET_EX, {1201, videoName.size()}, videoName},
                                 {SET_EX, {1202, audioName.size()}, audioName},
                                 {SET, {1200, 1}, {}}});
}

// The switch goes to property 215 first, then the 12-byte record to 233. The record is sent on
// every write, even with the switch off and all values zero.
void TestSettings::fixedResolutionWrite_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<uint>("framerate");
    QTest::newRow("on") << true << 1920u << 1080u << 60u;
    QTest::newRow("off still sends the record") << false << 1280u << 720u << 30u;
    QTest::newRow("off with zeros") << false << 0u << 0u << 0u;
}

void TestSettings::fixedResolutionWrite()
{
    QFETCH(bool, enable);
    QFETCH(uint, width);
    QFETCH(uint, height);
    QFETCH(uint, framerate);
    QcapDevice &device = openDevice({});

    device.writeFixedResolution(enable, width, height, framerate);

    compareCalls(deviceCalls(), {{SET, {215, enable ? 1 : 0}, {}},
                                 {SET_EX, {233, 12}, record(width, height, framerate)}});
}

// Only a switch value of 1 reads as on. For 0 and 2 the stored record is not fetched at all and
// the fields stay zero. A four-byte record yields the width alone.
void TestSettings::fixedResolutionReadOut_data()
{
    QTest::addColumn<uint>("switchValue");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<uint>("framerate");
    QTest::newRow("on") << 1u << record(1280, 720, 50) << true << 1280u << 720u << 50u;
    QTest::newRow("off ignores the record")
        << 0u << record(1280, 720, 50) << false << 0u << 0u << 0u;
    QTest::newRow("2 is off") << 2u << record(1280, 720, 50) << false << 0u << 0u << 0u;
    QTest::newRow("short record") << 1u << record(800, 600, 24).left(4) << true << 800u << 0u << 0u;
}

void TestSettings::fixedResolutionReadOut()
{
    QFETCH(uint, switchValue);
    QFETCH(QByteArray, stored);
    QFETCH(bool, enable);
    qcapsim::DeviceSetup setup;
    setup.properties[215] = switchValue;
    setup.buffers[233] = stored;
    QcapDevice &device = openDevice(setup);

    const FixedResolution resolution = device.readFixedResolution();

    QCOMPARE(resolution.enable, enable);
    QTEST(resolution.width, "width");
    QTEST(resolution.height, "height");
    QTEST(resolution.framerate, "framerate");
    // The record is fetched with a 12-byte read only when the switch reads on.
    if (enable)
        compareCalls(deviceCalls(), {{GET, {215}, {}}, {GET_EX, {233, 12}, {}}});
    else
        compareCalls(deviceCalls(), {{GET, {215}, {}}});
}

// Every property answers 0 and the record buffer is empty. The reads then give input 0, volume 0
// (level 0 is at most 26), pipe 1 because a stored 0 means bulk, and a fixed resolution that is
// off and all zero.
void TestSettings::zeroAnswersReadAsDefaults()
{
    qcapsim::DeviceSetup setup;
    for (uint32_t property : {10u, 215u, 251u, 255u})
        setup.properties[property] = 0;
    setup.buffers[233] = QByteArray();
    QcapDevice &device = openDevice(setup);

    QCOMPARE(device.readAudioInput(), 0u);
    QCOMPARE(device.readAudioVolume(), 0);
    QCOMPARE(device.readTransferPipe(), 1u);
    const FixedResolution resolution = device.readFixedResolution();
    QCOMPARE(resolution.enable, false);
    QCOMPARE(resolution.width, 0u);
    QCOMPARE(resolution.height, 0u);
    QCOMPARE(resolution.framerate, 0u);
}

// Action values may arrive as an int, as a double from script, or as text; each must store the
// same value as its int form. For example, 50.0 gives level 77 and the text 99 gives 127. The
// device id is not in these rows; the test puts id 0 in front.
void TestSettings::engineSlotsConvertValues_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QList<qlonglong>>("stored");

    const auto row = [](const char *name, const char *action, const QVariantList &values,
                        const QList<qlonglong> &stored) {
        QTest::newRow(name) << QByteArray(action) << values << stored;
    };
    row("volume 0", "setDeviceAudioVolume", {0}, {251, 26});
    row("volume 100", "setDeviceAudioVolume", {100}, {251, 128});
    row("volume as a JS number", "setDeviceAudioVolume", {50.0}, {251, 77});
    row("volume as text", "setDeviceAudioVolume", {QStringLiteral("99")}, {251, 127});
    row("volume -1 wraps through unsigned", "setDeviceAudioVolume", {-1}, {251, 25});
    row("pipe 0", "setTransferPipe", {0}, {10, 1});
    row("pipe 1", "setTransferPipe", {1}, {10, 0});
    row("pipe 2", "setTransferPipe", {2}, {10, 1});
    row("pipe 1 as a JS number", "setTransferPipe", {1.0}, {10, 0});
    row("audio input", "setDeviceAudioInput", {3}, {255, 3});
    row("audio input as a JS number", "setDeviceAudioInput", {4.0}, {255, 4});
}

void TestSettings::engineSlotsConvertValues()
{
    QFETCH(QByteArray, action);
    QFETCH(QVariantList, values);
    QFETCH(QList<qlonglong>, stored);
    qcapsim::clear();
    // One world device, so the fixture's search must open exactly one, at id 0.
    qcapsim::attach(testsupport::deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon")));
    testsupport::EngineFixture fixture;
    QCOMPARE(fixture.openReportedDevices(), 1);
    // Calls from the search and the open are dropped, so only the action's own calls are compared.
    qcapsim::clearJournal();

    // The action's arguments are the device id 0 followed by the row's values.
    fixture.recorder().emitAction(action.constData(), QVariantList{0} + values);
    fixture.settle();

    // The write, then its read-back.
    compareCalls(deviceCalls(), {{SET, stored, {}}, {GET, {stored.first()}, {}}});
}

// Only requests for id 0, the one open device, should reach it. Ids 1, 1.0, -1 and 7 are dropped,
// and so is an empty name. A text id that is not a number is expected to reach the device.
void TestSettings::engineDropsRequestsWithoutDevice_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("reachesDevice");

    const auto row = [](const char *name, const char *action, const QVariantList &args,
                        bool reaches) {
        QTest::newRow(name) << QByteArray(action) << args << reaches;
    };
    const QString name = QStringLiteral("Capture Video 2");
    row("name", "setDeviceName", {0, name}, true);
    row("empty name", "setDeviceName", {0, QString()}, false);
    row("name for id 1", "setDeviceName", {1, name}, false);
    row("name for id -1", "setDeviceName", {-1, name}, false);
    row("name for a non-number id", "setDeviceName", {QStringLiteral("x"), name}, true);
    row("resolution", "setFixedSingleCustomizedResolution", {0, false, 640, 480, 20}, true);
    row("resolution for id 1", "setFixedSingleCustomizedResolution", {1, true, 640, 480, 20},
        false);
    row("volume for id 7", "setDeviceAudioVolume", {7, 50}, false);
    row("pipe for id -1", "setTransferPipe", {-1, 0}, false);
    row("audio input for id 1.0", "setDeviceAudioInput", {1.0, 2}, false);
}

void TestSettings::engineDropsRequestsWithoutDevice()
{
    QFETCH(QByteArray, action);
    QFETCH(QVariantList, args);
    QFETCH(bool, reachesDevice);
    qcapsim::clear();
    qcapsim::attach(testsupport::deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon")));
    testsupport::EngineFixture fixture;
    QCOMPARE(fixture.openReportedDevices(), 1);
    qcapsim::clearJournal();

    fixture.recorder().emitAction(action.constData(), args);
    fixture.settle();

    // Any device call at all counts as reaching the device.
    QCOMPARE(!deviceCalls().isEmpty(), reachesDevice);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
