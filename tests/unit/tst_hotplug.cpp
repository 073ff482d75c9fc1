// Devices plugged in and unplugged by editing the world file, seen by the real
// store and the real engine: the store searches by itself once the changes have
// settled, keeps the selected device selected while it is still there, and waits
// while a firmware update holds a device's id.
#include "DeviceChanges.h"
#include "TestSupport.h"
#include "qcap_sim_control.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using testsupport::LogCapture;
using testsupport::writeFile;

namespace {

// Builds one device entry of the world file. With the defaults, only the serial differs between
// devices, and each value is inserted as it stands with no escaping, so a value must hold no quote
// or backslash for the JSON to stay valid.
QByteArray deviceJson(const QByteArray &serial, const QByteArray &hardwareId = "4F195300",
                      const QByteArray &description = "Vexon HD+")
{
    return "{\"serial\": \"" + serial + "\", \"hardwareId\": \"" + hardwareId +
           "\", \"description\": \"" + description + "\"}";
}

// Wraps the entries in {"devices": [...]}, so {deviceA, deviceB} gives {"devices": [A, B]} and an
// empty list gives {"devices": []}.
QByteArray worldJson(const QList<QByteArray> &devices)
{
    QByteArray json = "{\"devices\": [";
    for (int i = 0; i < devices.size(); ++i)
        json += (i ? ", " : "") + devices[i];
    return json + "]}";
}

// A and C share hardware id and description, so the tests tell them apart by serial alone, while B
// differs in all three.
const QByteArray deviceA = deviceJson("HOTPLUG0000A1");
const QByteArray deviceB = deviceJson("HOTPLUG0000B2", "4F195301", "Vexon SDI+");
const QByteArray deviceC = deviceJson("HOTPLUG0000C3");

} // namespace

// Every test starts from a world file listing A and B, a store showing both rows, and a recorder
// emptied of the actions that set this up.
class TestHotplug : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void arrivalKeepsTheSelection();
    void removalOfTheSelectedSelectsTheFirst();
    void removalOfAnotherKeepsTheSelected();
    void searchWaitsForAFirmwareUpdate();
    void refusedEditChangesNothing();
    void previewsFollowTheirDevices();

private:
    QStringList rowSerials() const;
    QString selectedSerial() const;
    int searches() const
    {
        // Counts the searches recorded since init cleared the recorder, so a result of 1 means the
        // store searched once by itself after the test's edit.
        return m_fixture->recorder().actionsOfType(QStringLiteral("enumUsbDevicesQuery")).size();
    }
    DeviceChanges *deviceChanges() const;
    void select(const QByteArray &serial);

    // Created once for the test object, so every init rewrites the same world.json.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<testsupport::EngineFixture> m_fixture;
    // Built on the fixture's recorder, so cleanup resets it before the fixture.
    std::unique_ptr<testsupport::StoreProbe> m_store;
};

void TestHotplug::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("world.json"));
    // Written before the fixture exists, so the simulator reads A and B from the start.
    QVERIFY(writeFile(m_path, worldJson({deviceA, deviceB})));
    // Points the simulator at the file, using the file-system encoding of the path.
    qputenv("VEXON_SIM_WORLD", QFile::encodeName(m_path));
    // Drops simulator state left by the previous test before the engine is built.
    qcapsim::reset();
    m_fixture = std::make_unique<testsupport::EngineFixture>();
    m_store = std::make_unique<testsupport::StoreProbe>(m_fixture->recorder());
    // The first search is asked for explicitly, and QTRY waits until its result fills the store.
    m_fixture->recorder().emitAction("enumUsbDevicesQuery");
    QTRY_COMPARE(rowSerials(),
                 (QStringList{QStringLiteral("HOTPLUG0000A1"), QStringLiteral("HOTPLUG0000B2")}));
    // Settling first and clearing afterwards keeps the start-up search out of searches() and out
    // of the actions the test body inspects.
    m_fixture->settle();
    m_fixture->recorder().clear();
}

void TestHotplug::cleanup()
{
    m_store.reset();
    m_fixture.reset();
}

// Leaves no world-file setting or simulator state behind after the last test.
void TestHotplug::cleanupTestCase()
{
    qunsetenv("VEXON_SIM_WORLD");
    qcapsim::reset();
}

QStringList TestHotplug::rowSerials() const
{
    QStringList serials;
    // Follows the store's row order, so the comparisons also check the order of the rows.
    for (const QVariant &id : m_store->rowIds())
        serials << m_store->rowField(id.toInt(), QStringLiteral("serialText")).toString();
    return serials;
}

QString TestHotplug::selectedSerial() const
{
    // Reads the serial of the row whose id the store holds as selected.
    return m_store->rowField(m_store->selectDeviceId(), QStringLiteral("serialText")).toString();
}

DeviceChanges *TestHotplug::deviceChanges() const
{
    // Looks up the DeviceChanges singleton registered as Vexon.Rules 1.0 in the recorder's QML
    // engine; the caller checks the result for null.
    QQmlEngine *engine = m_fixture->recorder().qmlEngine();
    const int type = qmlTypeId("Vexon.Rules", 1, 0, "DeviceChanges");
    return engine->singletonInstance<DeviceChanges *>(type);
}

void TestHotplug::select(const QByteArray &serial)
{
    // Emits selectDevice for each row with a matching serial. If no row matches, nothing is
    // emitted and the comparison below fails.
    for (const QVariant &id : m_store->rowIds()) {
        if (m_store->rowField(id.toInt(), QStringLiteral("serialText")).toByteArray() == serial)
            m_fixture->recorder().emitAction("selectDevice", {id});
    }
    QCOMPARE(selectedSerial(), QString::fromLatin1(serial));
}

void TestHotplug::arrivalKeepsTheSelection()
{
    select("HOTPLUG0000B2");
    // One edit adds C, which ends up in the third row after A and B.
    QVERIFY(writeFile(m_path, worldJson({deviceA, deviceB, deviceC})));
    QTRY_COMPARE(rowSerials(),
                 (QStringList{QStringLiteral("HOTPLUG0000A1"), QStringLiteral("HOTPLUG0000B2"),
                              QStringLiteral("HOTPLUG0000C3")}));
    // QTRY because the selection is set again after the rows are replaced.
    QTRY_COMPARE(selectedSerial(), QStringLiteral("HOTPLUG0000B2"));
    QCOMPARE(searches(), 1);
}

void TestHotplug::removalOfTheSelectedSelectsTheFirst()
{
    // A is in row 0; once it is removed, the store selects B, which has moved into row 0.
    select("HOTPLUG0000A1");
    QVERIFY(writeFile(m_path, worldJson({deviceB, deviceC})));
    QTRY_COMPARE(rowSerials(),
                 (QStringList{QStringLiteral("HOTPLUG0000B2"), QStringLiteral("HOTPLUG0000C3")}));
    QCOMPARE(selectedSerial(), QStringLiteral("HOTPLUG0000B2"));
    QCOMPARE(m_store->selectedRow(), 0);
    // Both changes of the one edit settle into one search.
    QCOMPARE(searches(), 1);
}

void TestHotplug::removalOfAnotherKeepsTheSelected()
{
    QVERIFY(writeFile(m_path, worldJson({deviceA, deviceB, deviceC})));
    // Only the count is awaited before C is selected.
    QTRY_COMPARE(rowSerials().size(), 3);
    select("HOTPLUG0000C3");
    // Removing B moves C from the third row to the second.
    QVERIFY(writeFile(m_path, worldJson({deviceA, deviceC})));
    QTRY_COMPARE(rowSerials(),
                 (QStringList{QStringLiteral("HOTPLUG0000A1"), QStringLiteral("HOTPLUG0000C3")}));
    QTRY_COMPARE(selectedSerial(), QStringLiteral("HOTPLUG0000C3"));
    // C keeps the selection although its id is now 1, so the selection is kept by device and not
    // by id.
    QCOMPARE(m_store->selectDeviceId(), 1); // a new id, the same device
}

void TestHotplug::searchWaitsForAFirmwareUpdate()
{
    DeviceChanges *changes = deviceChanges();
    QVERIFY(changes);
    // An update the engine does not answer (no device has this id): the store
    // counts it running until a reading of 100 arrives.
    m_fixture->recorder().emitAction("updateFirmware",
                                     {99, m_dir.filePath(QStringLiteral("fw.img"))});
    // The edit removes A while the update holds the search.
    QVERIFY(writeFile(m_path, worldJson({deviceB})));
    // Once the hold is seen, no search has run and both rows are still listed.
    QTRY_VERIFY(changes->searchHeld());
    QCOMPARE(searches(), 0);
    QCOMPARE(rowSerials().size(), 2);

    // A reading of 100 for id 99 ends the update, and the held search then runs once.
    m_fixture->recorder().emitAction("updateProgress", {99, 100});
    QTRY_COMPARE(rowSerials(), QStringList{QStringLiteral("HOTPLUG0000B2")});
    QCOMPARE(searches(), 1);
    QVERIFY(!changes->searchHeld());
}

void TestHotplug::refusedEditChangesNothing()
{
    LogCapture log;
    // chopped(2) drops the closing "]}", so the file is not valid JSON and the simulator logs
    // under vexon.sim instead of applying it.
    QVERIFY(writeFile(m_path, worldJson({deviceB}).chopped(2)));
    QTRY_VERIFY(!log.messagesOf(QStringLiteral("vexon.sim")).isEmpty());
    QVERIFY(log.messagesOf(QStringLiteral("vexon.sim"))
                .first()
                .text.startsWith(QStringLiteral("world file %1 refused:").arg(m_path)));

    // The next sound edit is the only change seen: one device arrives.
    QVERIFY(writeFile(m_path, worldJson({deviceA, deviceB, deviceC})));
    QTRY_COMPARE(rowSerials().size(), 3);
    QCOMPARE(searches(), 1);
    // Three devices are attached, so the refused edit removed none.
    QCOMPARE(qcapsim::attachedDevices(), (QList<int>{0, 1, 2}));
}

// The preview windows of the window, on the same action creator and store.
void TestHotplug::previewsFollowTheirDevices()
{
    QQmlComponent component(m_fixture->recorder().qmlEngine());
    // The qrc base URL lets the relative "views" import resolve under qrc:/desktop/qml/.
    component.setData("import QtQml 2.15\nimport \"views\"\nPreviewWindows {}\n",
                      QUrl(QStringLiteral("qrc:/desktop/qml/PreviewProbe.qml")));
    std::unique_ptr<QObject> previews(component.create());
    QVERIFY2(previews, qPrintable(component.errorString()));
    const auto windowSerials = [&] {
        // Evaluated in the previews' own context, giving one "serial@deviceId" string per window,
        // such as "HOTPLUG0000A1@0".
        QQmlExpression expression(
            qmlContext(previews.get()), previews.get(),
            QStringLiteral("windows.map(w => w.serialText + '@' + w.deviceId)"));
        return expression.evaluate().toStringList();
    };
    // Opens a preview for the row ids 0 (A) and 1 (B).
    m_fixture->recorder().emitAction("openPreview", {0});
    m_fixture->recorder().emitAction("openPreview", {1});
    QCOMPARE(windowSerials(),
             (QStringList{QStringLiteral("HOTPLUG0000A1@0"), QStringLiteral("HOTPLUG0000B2@1")}));

    // A is unplugged: its window closes, B's watches B under its new id.
    QVERIFY(writeFile(m_path, worldJson({deviceB})));
    QTRY_COMPARE(rowSerials(), QStringList{QStringLiteral("HOTPLUG0000B2")});
    QTRY_COMPARE(windowSerials(), QStringList{QStringLiteral("HOTPLUG0000B2@0")});
    // Three watch requests in all, the last one for id 0, which is B's id once A is gone.
    const auto watches = m_fixture->recorder().actionsOfType(QStringLiteral("watchPreview"));
    QCOMPARE(watches.size(), 3);
    QCOMPARE(watches.last().message.value(QStringLiteral("id")).toInt(), 0);
}

QTEST_MAIN(TestHotplug)
#include "tst_hotplug.moc"
