// The whole chain of the "Devices" issue: the real store and the real engine,
// joined only by actions. A device that fails to open must leave no row and
// must not shift the settings meant for the devices after it.
#include "TestSupport.h"
#include "qcap_sim_control.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One device of the simulated world; init writes the three numbers into the device's property map,
// so each device reports its own values when opened.
struct WorldDevice
{
    const char *hardwareId;
    const char *description;
    bool failOpen;
    uint32_t volumeLevel;
    uint32_t transferPipe;
    uint32_t audioInput;
};

// Three devices; the middle one fails to open.
const WorldDevice worldDevices[] = {
    {"7E3DF57A", "Capture Video A", false, 77, 1, 3},
    {"7E3DF57B", "Capture Video B", true, 128, 0, 1},
    {"7E3DB57A", "Capture Video C", false, 128, 0, 2},
};

} // namespace

class TestChain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searchListsTheDevicesThatOpened();
    void settingReachesTheDeviceOfItsId_data();
    void settingReachesTheDeviceOfItsId();
    void changingARowThatDoesNotExistLogsOneLine_data();
    void changingARowThatDoesNotExistLogsOneLine();

private:
    QVariantList rowIds() { return m_store->rowIds(); }

    QList<int> m_worldIds;
    std::unique_ptr<testsupport::EngineFixture> m_fixture;
    std::unique_ptr<testsupport::StoreProbe> m_store;
    QTemporaryDir m_dir;
};

void TestChain::init()
{
    // Starts from an empty world; attach returns each device's world id, kept in m_worldIds in the
    // order of worldDevices.
    qcapsim::clear();
    m_worldIds.clear();
    for (const WorldDevice &device : worldDevices) {
        qcapsim::DeviceSetup setup = testsupport::deviceSetup(
            QString::fromLatin1(device.hardwareId), QString::fromLatin1(device.description));
        setup.failOpen = device.failOpen;
        setup.properties[251] = device.volumeLevel;
        setup.properties[10] = device.transferPipe;
        setup.properties[255] = device.audioInput;
        m_worldIds.append(qcapsim::attach(setup));
    }

    // The fixture comes first because the store is built in the fixture recorder's QML engine,
    // bound to its action creator.
    m_fixture = std::make_unique<testsupport::EngineFixture>();
    m_store = std::make_unique<testsupport::StoreProbe>(m_fixture->recorder());

    m_fixture->recorder().emitAction("enumUsbDevicesQuery");
    // The device at index 1 fails to open, so only ids 0 and 2 get rows; the ids keep their
    // positions and are not renumbered.
    QTRY_COMPARE(rowIds(), (QVariantList{0, 2}));
    // Waits until the engine has finished the search, then empties the journal and the record so
    // that each test sees only its own calls and actions.
    m_fixture->settle();
    qcapsim::clearJournal();
    m_fixture->recorder().clear();
}

void TestChain::cleanup()
{
    m_store.reset();
    m_fixture.reset();
    qcapsim::clear();
}

void TestChain::searchListsTheDevicesThatOpened()
{
    // The rows carry what the engine read from their own devices at opening.
    QCOMPARE(m_store->rowField(0, QStringLiteral("hwID")), QVariant(QStringLiteral("7E3DF57A")));
    QCOMPARE(m_store->rowField(2, QStringLiteral("hwID")), QVariant(QStringLiteral("7E3DB57A")));
    // Rows 0 and 2 differ in every field, so a value read from the wrong device would show here.
    QCOMPARE(m_store->rowField(0, QStringLiteral("volume")).toInt(), 50);
    QCOMPARE(m_store->rowField(2, QStringLiteral("volume")).toInt(), 100);
    QCOMPARE(m_store->rowField(0, QStringLiteral("transferPipe")).toInt(), 0);
    QCOMPARE(m_store->rowField(2, QStringLiteral("transferPipe")).toInt(), 1);
    QCOMPARE(m_store->rowField(0, QStringLiteral("audioInput")).toInt(), 3);
    QCOMPARE(m_store->rowField(2, QStringLiteral("audioInput")).toInt(), 2);
    QVERIFY(!m_store->rowField(1, QStringLiteral("hwID")).isValid());
    QCOMPARE(m_store->selectedRow(), 0);

    // A second search lists the same two devices again, under the same ids.
    m_fixture->recorder().emitAction("enumUsbDevicesQuery");
    // The record was cleared in init, so exactly two results come from this second search.
    QTRY_COMPARE(m_fixture->recorder().actionsOfType(QStringLiteral("createDeviceResult")).size(),
                 2);
    const auto results = m_fixture->recorder().actionsOfType(QStringLiteral("createDeviceResult"));
    QCOMPARE(results[0].message.value(QStringLiteral("id")).toInt(), 0);
    QCOMPARE(results[1].message.value(QStringLiteral("id")).toInt(), 2);
    QTRY_COMPARE(rowIds(), (QVariantList{0, 2}));
}

void TestChain::settingReachesTheDeviceOfItsId_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QVariantList>("values");

    QTest::newRow("volume") << QByteArray("setDeviceAudioVolume") << QVariantList{30};
    QTest::newRow("audio input") << QByteArray("setDeviceAudioInput") << QVariantList{4};
    QTest::newRow("transfer pipe") << QByteArray("setTransferPipe") << QVariantList{1};
    QTest::newRow("name") << QByteArray("setDeviceName")
                          << QVariantList{QStringLiteral("Studio Video 1")};
    QTest::newRow("resolution") << QByteArray("setFixedSingleCustomizedResolution")
                                << QVariantList{true, 1280, 720, 30};
    QTest::newRow("custom EDID") << QByteArray("setPreferredEdid")
                                 << QVariantList{0, QStringLiteral("custom.bin")};
}

void TestChain::settingReachesTheDeviceOfItsId()
{
    QFETCH(QByteArray, action);
    QFETCH(QVariantList, values);
    QVERIFY(m_dir.isValid());
    // The custom EDID needs a real file: 256 bytes are written into the temporary directory and
    // its full path replaces the bare name.
    if (action == "setPreferredEdid") {
        QFile file(m_dir.filePath(values[1].toString()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(256, 'e')), qint64(256));
        values[1] = file.fileName();
    }

    // Position in the world == device id the store handed out.
    const QList<QSet<int>> expected = {{m_worldIds[0]}, {}, {m_worldIds[2]}};
    for (int id = 0; id < expected.size(); ++id) {
        qcapsim::clearJournal();
        // The id is put in front of the values, so "resolution" for id 2 emits (2, true, 1280,
        // 720, 30).
        m_fixture->recorder().emitAction(action.constData(), QVariantList{id} + values);
        // Settling first makes sure that the worker thread has made its library calls before the
        // journal is read.
        m_fixture->settle();
        QCOMPARE(testsupport::devicesCalled(), expected[id]);
    }
}

void TestChain::changingARowThatDoesNotExistLogsOneLine_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QVariantList>("values");

    QTest::newRow("signal status")
        << QByteArray("deviceSignalStatus") << QVariantList{QStringLiteral("1920x1080p @60.00")};
    QTest::newRow("preferred EDID") << QByteArray("preferredEdid") << QVariantList{3};
    QTest::newRow("audio input") << QByteArray("deviceAudioInput") << QVariantList{2};
    QTest::newRow("volume") << QByteArray("deviceAudioVolume") << QVariantList{0};
    QTest::newRow("transfer pipe") << QByteArray("deviceTransferPipe") << QVariantList{1};
    QTest::newRow("resolution") << QByteArray("fixedSingleCustomizedResolution")
                                << QVariantList{true, 1280, 720, 30};
}

// Device 1 did not open, so it has no row: a change for it is dropped and leaves
// one line in the debug log.
void TestChain::changingARowThatDoesNotExistLogsOneLine()
{
    QFETCH(QByteArray, action);
    QFETCH(QVariantList, values);
    const QString rowsBefore = m_store->rowTexts();
    QVERIFY(rowsBefore.contains(QLatin1String("7E3DB57A")));

    testsupport::LogCapture log;
    // No wait follows, so the test expects the store to handle the action within this emit.
    m_fixture->recorder().emitAction(action.constData(), QVariantList{1} + values);

    QStringList lines;
    for (const testsupport::LogMessage &message : log.messages()) {
        if (message.type == QtDebugMsg)
            lines.append(message.text);
    }
    // Only debug messages are counted: exactly one line, naming id 1.
    QCOMPARE(lines, QStringList{QStringLiteral("set: no device row with id 1")});
    // Dropping the change leaves every row exactly as it was, byte for byte in the JSON text.
    QCOMPARE(m_store->rowTexts(), rowsBefore);
}

QTEST_MAIN(TestChain)
#include "tst_chain.moc"
