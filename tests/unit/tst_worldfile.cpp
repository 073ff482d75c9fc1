// World files: what a file describes becomes the attached devices, and a file
// with any fault is refused as a whole, with a message that names the problem.
#include "CameraList.h"
#include "LibraryCalls.h"
#include "TestSupport.h"
#include "qcap_sim_control.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::DeviceModel;
using testsupport::openDevice;
using testsupport::readBuffer;
using testsupport::readProperty;
using testsupport::serialOf;
using testsupport::writeFile;

// Each test sets VEXON_SIM_WORLD, or clears it, and calls qcapsim::reset, which builds the
// attached devices from that file.
class TestWorldFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // With the variable unset, reset gives the default world, which worldFileRefused expects
        // to hold two devices.
        qunsetenv("VEXON_SIM_WORLD");
        qcapsim::reset();
    }
    void cleanupTestCase()
    {
        qunsetenv("VEXON_SIM_WORLD");
        qcapsim::reset();
    }

    void worldFileDescribesDevices()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("world.json"));
        // Two devices: a full camera, and a boot-loader device with a numeric firmware version of
        // 0 and its own device path.
        QVERIFY(writeFile(
            path,
            "{\"devices\": [ "
            "{\"hardwareId\": \"7e3df57a\", \"description\": \"Bench Cam\", \"serial\": "
            "\"ABCDEFGHIJKLM\", "
            "\"firmwareVersion\": \"12.11.10\", \"properties\": {\"251\": 128, \"10\": 0}, "
            "\"buffers\": {\"233\": \"00050000 d0020000 1e000000\"}, "
            "\"input\": {\"width\": 720, \"height\": 576, \"interlaced\": true, \"frameRate\": 25, "
            "\"colourSpace\": \"NV12\"}}, "
            "{\"hardwareId\": \"4F195301\", \"bootLoader\": true, \"firmwareVersion\": 0, "
            "\"devicePath\": \"USB#VID_4F19&PID_5301&custom\"} "
            "]}"));
        qputenv("VEXON_SIM_WORLD", path.toLocal8Bit());
        qcapsim::reset();

        const QList<qcapsim::DeviceSetup> devices = qcapsim::attachedDeviceSetups();
        QCOMPARE(devices.size(), 2);
        // The hardware ID is stored in upper case whatever case the file uses.
        QCOMPARE(devices[0].hardwareId, QStringLiteral("7E3DF57A"));
        // "12.11.10" packs one byte per part with the first part lowest: 12 is 0x0C, 11 is 0x0B,
        // 10 is 0x0A, giving 0x000A0B0C.
        QCOMPARE(devices[0].firmwareVersion, 0x000A0B0Cu);
        // The FourCC packs its characters with the first lowest: 'N' 0x4E, 'V' 0x56, '1' 0x31, '2'
        // 0x32, giving 0x3231564E.
        QCOMPARE(devices[0].input.colourSpace, 0x3231564Eu);
        QVERIFY(devices[0].input.interlaced);
        QVERIFY(devices[1].bootLoader);
        QCOMPARE(devices[1].firmwareVersion, 0u);
        QCOMPARE(devices[1].devicePath, QStringLiteral("USB#VID_4F19&PID_5301&custom"));
        // Of the two devices only the first is listed as a camera.
        QCOMPARE(availableCameras().size(), 1); // the boot-loader device is not a camera

        void *handle = openDevice(0);
        QVERIFY(handle);
        QCOMPARE(serialOf(handle), QByteArray("ABCDEFGHIJKLM"));
        QCOMPARE(readProperty(handle, 251), 128u);
        QCOMPARE(readProperty(handle, 10), 0u);
        // Property 255 is absent from the file and reads as 0.
        QCOMPARE(readProperty(handle, 255), 0u); // not given: the default
        // The spaces in the file's hex text are skipped, leaving 24 hex digits for the 12 bytes
        // read here.
        QCOMPARE(readBuffer(handle, 233, 12), QByteArray::fromHex("00050000d00200001e000000"));
        // Buffer 20 is built from the hardware ID: its first four hex digits become the VID and
        // the last four the PID.
        QVERIFY(readBuffer(handle, 20, 1024).startsWith("USB\\VID_7E3D&PID_F57A"));
        // Opening device 1 returns no handle.
        QVERIFY2(!openDevice(1), "the boot-loader device cannot be opened");
        QCAP_DESTROY(handle);
    }

    // Failing properties answer every call with an error and keep their values;
    // ignoring ones take writes without keeping them. The library's audio input
    // counts as property 255.
    void worldFaultsFailOrIgnoreCalls()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("world.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"devices\": [{\"properties\": {\"251\": 77, \"10\": 1}, "
                   "\"buffers\": {\"233\": \"01020304\"}, "
                   "\"failProperties\": [251, 233, 255], \"ignoreWrites\": [10, 1201]}]}");
        file.close();
        qputenv("VEXON_SIM_WORLD", path.toLocal8Bit());
        qcapsim::reset();
        void *handle = openDevice(0);
        QVERIFY(handle);

        // Starting value 5 shows that a failing read leaves the caller's variable untouched.
        uint32_t value = 5;
        QCOMPARE(QCAP_GET_DEVICE_CUSTOM_PROPERTY(handle, 251, &value), QCAP_RS_ERROR_GENERAL);
        QCOMPARE(value, 5u);
        QCOMPARE(QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 251, 100), QCAP_RS_ERROR_GENERAL);
        // qcapsim::property reads the simulator's stored value directly, showing the failed write
        // kept 77.
        QCOMPARE(qcapsim::property(0, 251), 77u);
        // Filled with 9s so the failed read can be shown to have written nothing, and the failed
        // write to have stored nothing.
        uint8_t record[4] = {9, 9, 9, 9};
        QCOMPARE(QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX(handle, 233, record, 4), QCAP_RS_ERROR_GENERAL);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(record), 4), QByteArray(4, 9));
        QCOMPARE(QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX(handle, 233, record, 4), QCAP_RS_ERROR_GENERAL);
        QCOMPARE(qcapsim::buffer(0, 233), QByteArray::fromHex("01020304"));
        uint32_t input = 7;
        // Audio input counts as property 255, so it fails like the listed properties and leaves
        // input at 7.
        QCOMPARE(QCAP_GET_AUDIO_INPUT(handle, &input), QCAP_RS_ERROR_GENERAL);
        QCOMPARE(input, 7u);
        QCOMPARE(QCAP_SET_AUDIO_INPUT(handle, 2), QCAP_RS_ERROR_GENERAL);

        // An ignored write still reports success, but the value stays 1 as the next read shows.
        QCOMPARE(QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 10, 0), QCAP_RS_SUCCESSFUL);
        QCOMPARE(readProperty(handle, 10), 1u);
        const uint8_t name[] = "Studio";
        // Six bytes, without the string's terminating zero.
        QCOMPARE(QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX(handle, 1201, name, 6), QCAP_RS_SUCCESSFUL);
        // The ignored buffer was never stored, so it reads as empty.
        QCOMPARE(qcapsim::buffer(0, 1201), QByteArray());
        // Other properties behave as ever.
        QCOMPARE(QCAP_SET_DEVICE_CUSTOM_PROPERTY(handle, 215, 1), QCAP_RS_SUCCESSFUL);
        QCOMPARE(readProperty(handle, 215), 1u);
        QCAP_DESTROY(handle);
    }

    void worldFileRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("problem");
        // Wraps the given fields into a world of one device, so errors name devices[0].
        const auto device = [](const char *fields) {
            return QByteArray("{\"devices\": [{") + fields + "}]}";
        };
        // Each problem is a piece of the expected message, found after the path and " refused: ".
        QTest::newRow("not JSON") << QByteArray("{\"devices\": [") << "not valid JSON";
        QTest::newRow("top level array") << QByteArray("[]") << "top level: must be an object";
        QTest::newRow("devices not an array")
            << QByteArray("{\"devices\": {}}") << "devices: must be an array";
        // Keys are matched with their exact case, so hardwareID is an unknown key.
        QTest::newRow("unknown key")
            << device("\"hardwareID\": \"4F195300\"") << "devices[0]: unknown key \"hardwareID\"";
        QTest::newRow("short hardware ID")
            << device("\"hardwareId\": \"4F1953\"") << "devices[0].hardwareId: must be 8";
        QTest::newRow("hardware ID not hex")
            << device("\"hardwareId\": \"4F19530G\"") << "devices[0].hardwareId: must be 8";
        // The ID must be text even when its digits are all decimal.
        QTest::newRow("hardware ID a number")
            << device("\"hardwareId\": 41195300") << "devices[0].hardwareId: must be a text";
        QTest::newRow("flag not boolean")
            << device("\"failOpen\": \"yes\"") << "devices[0].failOpen: must be true or false";
        QTest::newRow("recoverable not boolean")
            << device("\"recoverable\": 0") << "devices[0].recoverable: must be true or false";
        QTest::newRow("negative property")
            << device("\"properties\": {\"251\": -1}") << "devices[0].properties.251: must be";
        QTest::newRow("fractional property")
            << device("\"properties\": {\"251\": 1.5}") << "devices[0].properties.251: must be";
        // 4294967296 is 2^32, one more than the largest 32-bit value.
        QTest::newRow("property beyond 32 bits") << device("\"properties\": {\"251\": 4294967296}")
                                                 << "devices[0].properties.251: must be";
        // Property keys must be numbers; a name is refused.
        QTest::newRow("property number not a number")
            << device("\"properties\": {\"volume\": 1}") << "property \"volume\" is not";
        QTest::newRow("bad hex") << device("\"buffers\": {\"233\": \"80070Z00\"}")
                                 << "devices[0].buffers.233: must be hexadecimal";
        // Three hex digits cannot make whole bytes, so an odd count is refused.
        QTest::newRow("odd hex") << device("\"buffers\": {\"233\": \"800\"}")
                                 << "devices[0].buffers.233: must be hexadecimal";
        // Sixteen hex digits give 8 bytes, while each EDID slot must hold a 256-byte block.
        QTest::newRow("short EDID")
            << device("\"edidSlots\": [\"00ffffffffffff00\"]")
            << "devices[0].edidSlots[0]: an EDID block has 256 bytes, this one 8";
        QTest::newRow("five EDID slots")
            << device("\"edidSlots\": [\"\", \"\", \"\", \"\", \"\"]") << "has 5 slots";
        // A firmware version needs three parts, each from 0 to 255.
        QTest::newRow("firmware with two parts")
            << device("\"firmwareVersion\": \"22.07\"") << "devices[0].firmwareVersion: must be";
        QTest::newRow("firmware part above 255")
            << device("\"firmwareVersion\": \"22.256.1\"") << "devices[0].firmwareVersion: must be";
        QTest::newRow("input not an object")
            << device("\"input\": 1080") << "devices[0].input: must be an object";
        QTest::newRow("failing properties not a list")
            << device("\"failProperties\": 251") << "devices[0].failProperties: must be an array";
        QTest::newRow("ignored write of a negative property")
            << device("\"ignoreWrites\": [10, -1]") << "devices[0].ignoreWrites[1]: must be";
        // A FourCC needs exactly four characters.
        QTest::newRow("FourCC of three characters")
            << device("\"input\": {\"colourSpace\": \"YUY\"}")
            << "devices[0].input.colourSpace: a FourCC";
    }

    void worldFileRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken-world.json"));
        QVERIFY(writeFile(path, json));

        // Through the environment, as the program meets it...
        qputenv("VEXON_SIM_WORLD", path.toLocal8Bit());
        // The message is logged during reset, so the expectation is set first; the pattern
        // requires the path, " refused: ", then anything, then the problem.
        QTest::ignoreMessage(
            QtCriticalMsg,
            QRegularExpression(QRegularExpression::escape(path + QStringLiteral(" refused: ")) +
                               QStringLiteral(".*") + QRegularExpression::escape(problem)));
        qcapsim::reset();
        // A refused file leaves no devices at all rather than part of the world.
        QVERIFY(qcapsim::attachedDevices().isEmpty());
        QVERIFY(availableCameras().isEmpty());
        // Starts non-null so a failed create that still reported success would show; only the
        // return code is checked.
        void *handle = reinterpret_cast<void *>(0x1);
        QVERIFY(QCAP_CREATE(DeviceModel, 0, nullptr, &handle, 0, 0) != QCAP_RS_SUCCESSFUL);

        // ...and through the control call, which also hands the message back.
        qunsetenv("VEXON_SIM_WORLD");
        // With the variable unset, reset restores the two default devices, so the refused load
        // below has something to empty.
        qcapsim::reset();
        QCOMPARE(qcapsim::attachedDevices().size(), 2);
        // loadWorldFile logs its refusal as well, so that message is expected too.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("broken-world")));
        QString error;
        // Returns false and fills error with a message naming both the path and the problem.
        QVERIFY(!qcapsim::loadWorldFile(path, &error));
        QVERIFY2(error.contains(path) && error.contains(problem), qPrintable(error));
        // The refused load empties the world instead of keeping the two devices that were attached
        // before.
        QVERIFY(qcapsim::attachedDevices().isEmpty());
    }

    void missingWorldFileLeavesAnEmptyWorld()
    {
        // A path under a missing folder, so the file cannot be opened.
        const QString path = QStringLiteral("/nonexistent/world.json");
        qputenv("VEXON_SIM_WORLD", path.toLocal8Bit());
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QRegularExpression::escape(path) +
                                                QStringLiteral(" refused: cannot open")));
        qcapsim::reset();
        // A world file that cannot be read leaves no devices attached.
        QVERIFY(qcapsim::attachedDevices().isEmpty());
    }
};

// Creates a QCoreApplication without a GUI before the tests run.
QTEST_GUILESS_MAIN(TestWorldFile)
#include "tst_worldfile.moc"
