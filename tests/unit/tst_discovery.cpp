// Discovery: hardware IDs from device paths and the order of the replies.
#include "HardwareId.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace testsupport;

namespace {

// One simulated device to attach: its hardware ID and description go into deviceSetup, and
// devicePath, when set, replaces the world's usual path.
struct Camera
{
    QString hardwareId;
    QString description;
    QString devicePath; // empty: the world's usual Windows-style path
};

} // namespace

// Registered so that a QList<Camera> can be a QTest data column in repliesOrder_data.
Q_DECLARE_METATYPE(QList<Camera>)

class TestDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hardwareIdFromPath_data();
    void hardwareIdFromPath();
    void devicePathFragment();
    void repliesOrder_data();
    void repliesOrder();
    void deviceNumberIsTheIntegerZero();
    void bootLoaderDevicesAreNotListed();

private:
    // Created anew in init after the simulation is cleared and destroyed in cleanup, so each
    // test's engine sees only the devices that test attaches.
    std::unique_ptr<EngineFixture> m_fixture;
};

void TestDiscovery::init()
{
    qcapsim::clear();
    m_fixture = std::make_unique<EngineFixture>();
}

void TestDiscovery::cleanup()
{
    m_fixture.reset();
}

void TestDiscovery::hardwareIdFromPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("hardwareId");

    // Vendor and product digits follow the VID_ and PID_ markers: VID_4F19 and PID_5300 give
    // 4F195300, and the rest of the path is ignored.
    QTest::newRow("windows device path")
        << R"(\\?\USB#VID_4F19&PID_5300&MI_00#7&2A3B4C5D&0&0000#{65E8773D-8F56-11D0-A3B9-00A0C9EBA6AB}\GLOBAL)"
        << "4F195300";
    QTest::newRow("product before vendor") << "USB\\PID_5301&VID_4F19"
                                           << "4F195301";
    QTest::newRow("first markers win") << "VID_1111&PID_2222&VID_3333&PID_4444"
                                       << "11112222";
    // Where a marker is missing, the expected values take four characters from position 3 for that
    // half: VIRTUAL-CAMERA-01 gives TUAL twice, and USB#VID_046D keeps 046D and then adds #VID.
    QTest::newRow("no markers") << "VIRTUAL-CAMERA-01"
                                << "TUALTUAL";
    QTest::newRow("only a vendor marker") << "USB#VID_046D"
                                          << "046D#VID";
    // The expected value matches VID_ being followed by &PID, taken as the vendor half, with
    // nothing after PID_, so the product half is empty.
    QTest::newRow("markers without digits") << "USB#VID_&PID_"
                                            << "&PID";
    // Paths too short to reach position 3, and the empty path, give an empty ID.
    QTest::newRow("shorter than position 3") << "CAM"
                                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDiscovery::hardwareIdFromPath()
{
    QFETCH(QString, path);
    QFETCH(QString, hardwareId);
    QCOMPARE(::hardwareIdFromPath(path), hardwareId);
}

void TestDiscovery::devicePathFragment()
{
    // The eight-character ID splits into vendor 4F19 and product 5300, which are rebuilt in the
    // USB#VID_…&PID_…& form.
    QCOMPARE(::devicePathFragment(QStringLiteral("4F195300")),
             QStringLiteral("USB#VID_4F19&PID_5300&"));
}

void TestDiscovery::repliesOrder_data()
{
    QTest::addColumn<QList<Camera>>("cameras");
    QTest::addColumn<QStringList>("replies");

    const Camera hd{"4F195300", "Vexon HD+", {}};
    const Camera sdi{"4F195301", "Vexon SDI+", {}};
    const Camera webcam{"046D0825", "HD Webcam C270", {}};

    // The rows show the rule: a device whose hardware ID and description both match one of the two
    // known models is reported first, in list order, and every other device follows, also in list
    // order.
    QTest::newRow("HD before SDI") << QList<Camera>{hd, sdi} << QStringList{"4F195300", "4F195301"};
    QTest::newRow("SDI listed first is reported first")
        << QList<Camera>{sdi, hd} << QStringList{"4F195301", "4F195300"};
    QTest::newRow("webcam listed first is reported last")
        << QList<Camera>{webcam, sdi, hd} << QStringList{"4F195301", "4F195300", "046D0825"};
    QTest::newRow("two devices with the same hardware ID")
        << QList<Camera>{hd, webcam, hd} << QStringList{"4F195300", "4F195300", "046D0825"};
    // The reported ID comes from the device path, in upper case although the path is lower case,
    // and not from the hardwareId given to the simulation.
    QTest::newRow("camera name without markers")
        << QList<Camera>{{"12345678", "Virtual Camera", "virtual-camera-01"}, hd}
        << QStringList{"4F195300", "TUALTUAL"};
    // The ID alone does not move a device forward: with another description it is reported after
    // the webcam.
    QTest::newRow("HD hardware ID with another description goes to the second pass")
        << QList<Camera>{webcam, {"4F195300", "USB Capture HDMI", {}}, sdi}
        << QStringList{"4F195301", "046D0825", "4F195300"};
    // Neither does the description alone.
    QTest::newRow("another product named like the HD keeps its place")
        << QList<Camera>{webcam, {"7E3DF57A", "Vexon HD+", {}}}
        << QStringList{"046D0825", "7E3DF57A"};
    QTest::newRow("no camera") << QList<Camera>{} << QStringList{};
}

void TestDiscovery::repliesOrder()
{
    QFETCH(QList<Camera>, cameras);
    QFETCH(QStringList, replies);

    for (const Camera &camera : cameras)
        qcapsim::attach(deviceSetup(camera.hardwareId, camera.description, camera.devicePath));

    // The query is sent as the user interface would send it, and the replies are read only after
    // settle().
    m_fixture->recorder().emitAction("enumUsbDevicesQuery");
    m_fixture->settle();

    QStringList reported;
    const QList<RecordedAction> actions =
        m_fixture->recorder().actionsOfType(QStringLiteral("enumUsbDevicesReply"));
    for (const RecordedAction &action : actions)
        reported.append(action.message.value(QStringLiteral("hwID")).toString());
    QCOMPARE(reported, replies);
    // Nothing else reached the user interface: no reply means no action at all.
    QCOMPARE(m_fixture->recorder().actions().size(), 1 + replies.size());
}

void TestDiscovery::deviceNumberIsTheIntegerZero()
{
    qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));
    qcapsim::attach(deviceSetup(QStringLiteral("046D0825"), QStringLiteral("Webcam")));
    QSignalSpy replies(&m_fixture->engine(), &QcapEngine::enumUsbDevicesReply);

    m_fixture->recorder().emitAction("enumUsbDevicesQuery");
    m_fixture->settle();

    QCOMPARE(replies.size(), 2);
    for (const QList<QVariant> &reply : qAsConst(replies)) {
        // The device number arrives wrapped in a QVariant, and it must hold an int 0, not another
        // integer type.
        const QVariant deviceNum = reply.at(1).value<QVariant>();
        QCOMPARE(deviceNum.userType(), int(QMetaType::Int));
        QCOMPARE(deviceNum.toInt(), 0);
    }
}

void TestDiscovery::bootLoaderDevicesAreNotListed()
{
    qcapsim::DeviceSetup stuck =
        deviceSetup(QStringLiteral("4F195301"), QStringLiteral("Vexon SDI+"));
    // The SDI device sits in its boot loader, so only the HD device gets a reply.
    stuck.bootLoader = true;
    qcapsim::attach(stuck);
    qcapsim::attach(deviceSetup(QStringLiteral("4F195300"), QStringLiteral("Vexon HD+")));

    m_fixture->recorder().emitAction("enumUsbDevicesQuery");
    m_fixture->settle();

    const QList<RecordedAction> replies =
        m_fixture->recorder().actionsOfType(QStringLiteral("enumUsbDevicesReply"));
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().message.value(QStringLiteral("hwID")).toString(),
             QStringLiteral("4F195300"));
}

QTEST_MAIN(TestDiscovery)
#include "tst_discovery.moc"
