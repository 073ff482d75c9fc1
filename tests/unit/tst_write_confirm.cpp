// Every setting write is confirmed: the engine reads the setting back and
// answers with its echo action, or with deviceWriteFailed when the device
// refuses the write; the store's row then holds what the device reports.
#include "Edid.h"
#include "TestSupport.h"
#include "qcap_sim_control.h"

#include <QtTest>

#include <memory>

namespace {

enum class Fault { None, Fails, IgnoresWrites };

// Level 67 reads as volume 40; property 10 at 1 is isochronous; the fixed output
// is off; EDID slot 1 holds the built-in "Auto" block (index 1).
qcapsim::DeviceSetup worldDevice(const QString &hardwareId, const QString &serial, Fault fault,
                                 const QSet<uint32_t> &faultProperties)
{
    qcapsim::DeviceSetup setup = testsupport::deviceSetup(hardwareId, QStringLiteral("Vexon HD+"));
    setup.serial = serial.toLatin1();
    setup.lockOnOpen = false;
    setup.properties[251] = 67;
    setup.properties[10] = 1;
    setup.properties[255] = 0;
    setup.properties[215] = 0;
    setup.edidSlots = {
        testsupport::readFile(builtInEdidFolder() + QStringLiteral("/") + builtInEdidFileName(1))};
    if (fault == Fault::Fails)
        setup.failProperties = faultProperties;
    if (fault == Fault::IgnoresWrites)
        setup.ignoreWrites = faultProperties;
    return setup;
}

struct SettingCase
{
    const char *tag;
    const char *setting; // vexonctl's name, as deviceWriteFailed carries it
    const char *request;
    QVariantList values;
    QSet<uint32_t> properties; // what the write changes on the device
    const char *echo;
    QStringList fields;   // the echo's value parameters
    QVariantList written; // what the echo carries after the write
    QVariantList held;    // what it carries when the device ignores the write
    const char *rowField;
    int rowValueAt; // which of the echo's values the row field shows
};

const QList<SettingCase> &settingCases()
{
    static const QList<SettingCase> cases = {
        {"volume",
         "volume",
         "setDeviceAudioVolume",
         {70},
         {251},
         "deviceAudioVolume",
         {"volume"},
         {70},
         {40},
         "volume",
         0},
        {"audio input",
         "audio-input",
         "setDeviceAudioInput",
         {3},
         {255},
         "deviceAudioInput",
         {"index"},
         {3},
         {0},
         "audioInput",
         0},
        {"transfer pipe",
         "transfer-pipe",
         "setTransferPipe",
         {1},
         {10},
         "deviceTransferPipe",
         {"index"},
         {1},
         {0},
         "transferPipe",
         0},
        {"preferred EDID",
         "edid",
         "setPreferredEdid",
         {3, QString()},
         {965},
         "preferredEdid",
         {"index"},
         {3},
         {1},
         "preferredEdid",
         0},
        {"fixed output",
         "output",
         "setFixedSingleCustomizedResolution",
         {true, 1280, 720, 30},
         {215, 233},
         "fixedSingleCustomizedResolution",
         {"enable", "width", "height", "framerate"},
         {true, 1280, 720, 30},
         {false, 0, 0, 0},
         "outputWidth",
         1},
    };
    return cases;
}

QStringList texts(const QVariantList &values)
{
    QStringList list;
    for (const QVariant &value : values)
        list.append(value.toString());
    return list;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestWriteConfirm : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void eachWriteIsAnswered_data();
    void eachWriteIsAnswered();
    void aRefusedNameIsReported();
    void theRowHoldsWhatTheDeviceReports_data();
    void theRowHoldsWhatTheDeviceReports();

private:
    // Opens a world of two devices, the first with the fault on the properties.
    void openWorld(Fault fault, const QSet<uint32_t> &faultProperties);
    static void addSettingRows(const QList<Fault> &faults);

    std::unique_ptr<testsupport::EngineFixture> m_fixture;
    std::unique_ptr<testsupport::StoreProbe> m_store;
};

void TestWriteConfirm::openWorld(Fault fault, const QSet<uint32_t> &faultProperties)
{
    qcapsim::clear();
    qcapsim::attach(worldDevice(QStringLiteral("4F195300"), QStringLiteral("VXH2207000123"), fault,
                                faultProperties));
    qcapsim::attach(
        worldDevice(QStringLiteral("4F195301"), QStringLiteral("VXS2207000456"), Fault::None, {}));
    m_fixture = std::make_unique<testsupport::EngineFixture>();
    m_store = std::make_unique<testsupport::StoreProbe>(m_fixture->recorder());
    m_fixture->recorder().emitAction("enumUsbDevicesQuery");
    QTRY_COMPARE(m_store->rowIds(), (QVariantList{0, 1}));
    m_fixture->settle();
    m_fixture->recorder().clear();
    qcapsim::clearJournal();
}

void TestWriteConfirm::cleanup()
{
    m_store.reset();
    m_fixture.reset();
    qcapsim::clear();
}

void TestWriteConfirm::addSettingRows(const QList<Fault> &faults)
{
    QTest::addColumn<int>("caseIndex");
    QTest::addColumn<Fault>("fault");
    const char *faultNames[] = {"", ", refused", ", ignored"};
    for (int index = 0; index < settingCases().size(); ++index) {
        for (Fault fault : faults) {
            QTest::addRow("%s%s", settingCases().at(index).tag, faultNames[int(fault)])
                << index << fault;
        }
    }
}

void TestWriteConfirm::eachWriteIsAnswered_data()
{
    addSettingRows({Fault::None, Fault::Fails, Fault::IgnoresWrites});
}

// Read back: the echo carries what the device holds. Refused: one failure
// naming the setting and no echo. Ignored: the echo carries the old value.
void TestWriteConfirm::eachWriteIsAnswered()
{
    QFETCH(int, caseIndex);
    QFETCH(Fault, fault);
    const SettingCase &setting = settingCases().at(caseIndex);
    openWorld(fault, setting.properties);

    m_fixture->recorder().emitAction(setting.request, QVariantList{0} + setting.values);
    m_fixture->settle();

    const QList<testsupport::RecordedAction> answers = m_fixture->recorder().actions();
    QCOMPARE(m_fixture->recorder().types(),
             (QStringList{
                 QString::fromLatin1(setting.request),
                 QString::fromLatin1(fault == Fault::Fails ? "deviceWriteFailed" : setting.echo)}));
    const QVariantMap answer = answers.last().message;
    QCOMPARE(answer.value(QStringLiteral("id")).toInt(), 0);
    if (fault == Fault::Fails) {
        QCOMPARE(answer.value(QStringLiteral("setting")).toString(),
                 QString::fromLatin1(setting.setting));
        return;
    }
    QVariantList carried;
    for (const QString &field : setting.fields)
        carried.append(answer.value(field));
    QCOMPARE(texts(carried), texts(fault == Fault::None ? setting.written : setting.held));
}

void TestWriteConfirm::aRefusedNameIsReported()
{
    // Names are not read back: a name the device takes is not answered at all.
    openWorld(Fault::None, {});
    m_fixture->recorder().emitAction("setDeviceName", {0, QStringLiteral("Studio Video 1")});
    m_fixture->settle();
    QCOMPARE(m_fixture->recorder().types(), QStringList{QStringLiteral("setDeviceName")});
    cleanup();

    openWorld(Fault::Fails, {1201});
    m_fixture->recorder().emitAction("setDeviceName", {0, QStringLiteral("Studio Video 1")});
    m_fixture->settle();
    const QList<testsupport::RecordedAction> failures =
        m_fixture->recorder().actionsOfType(QStringLiteral("deviceWriteFailed"));
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.first().message.value(QStringLiteral("setting")).toString(),
             QStringLiteral("name"));
    // Nothing after the refused call reached the device.
    QCOMPARE(testsupport::journalOf(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX")).size(),
             1);
    QCOMPARE(testsupport::journalOf(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY")).size(), 0);
}

void TestWriteConfirm::theRowHoldsWhatTheDeviceReports_data()
{
    addSettingRows({Fault::None, Fault::IgnoresWrites});
}

// The real store on the real engine: after a write, and after selecting the
// other device and coming back, the row shows the device's own value.
void TestWriteConfirm::theRowHoldsWhatTheDeviceReports()
{
    QFETCH(int, caseIndex);
    QFETCH(Fault, fault);
    const SettingCase &setting = settingCases().at(caseIndex);
    openWorld(fault, setting.properties);
    const QString field = QString::fromLatin1(setting.rowField);
    const QVariant expected =
        (fault == Fault::None ? setting.written : setting.held).at(setting.rowValueAt);

    m_fixture->recorder().emitAction(setting.request, QVariantList{0} + setting.values);
    m_fixture->settle();
    QCOMPARE(m_store->rowField(0, field).toString(), expected.toString());

    m_fixture->recorder().emitAction("selectDevice", {1});
    QCOMPARE(m_store->selectDeviceId(), 1);
    m_fixture->recorder().emitAction("selectDevice", {0});
    QCOMPARE(m_store->selectDeviceId(), 0);
    QCOMPARE(m_store->rowField(0, field).toString(), expected.toString());
}

QTEST_MAIN(TestWriteConfirm)
#include "tst_write_confirm.moc"
