// Opening a device: identity, the announcement and its echoes, failed opens.
#include "IdentityText.h"
#include "QcapDevice.h"
#include "TestSupport.h"

#include <QMetaMethod>
#include <QTest>

using namespace testsupport;

namespace {

// The hardware IDs of the two models the simulator is given.
const QString hdId = QStringLiteral("4F195300");
const QString sdiId = QStringLiteral("4F195301");
// The model name sent in createDevice; identityIsReadOnceForKnownModels shows that this model's
// identity is read while opening, unlike that of a model name it does not know.
const QString model = QStringLiteral("RX5120 USB");

// Turns the journal into short tokens for the identity reads alone: "path" for a device-cap query
// and, for reads of custom properties 6, 20 and 27, the property and any size, such as "20/1024";
// every other call is left out, so only their order is compared.
QStringList identityReads(const QList<qcapsim::JournalEntry> &entries)
{
    QStringList reads;
    for (const qcapsim::JournalEntry &entry : entries) {
        if (entry.function == QLatin1String("QCAP_QUERY_DEVICE_CAP"))
            reads.append(QStringLiteral("path"));
        else if (entry.function.startsWith(QLatin1String("QCAP_GET_DEVICE_CUSTOM_PROPERTY")) &&
                 QList<qlonglong>{6, 20, 27}.contains(entry.values.first()))
            reads.append(QString::number(entry.values.first()) +
                         (entry.values.size() > 1 ? QStringLiteral("/%1").arg(entry.values.at(1))
                                                  : QString()));
    }
    return reads;
}

} // namespace

class TestDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firmwareVersionText_data();
    void firmwareVersionText();
    void serialTexts_data();
    void serialTexts();
    void libraryTextStopsAtTheFirstZero();

    void announcesTheIdentityReadFromTheDevice_data();
    void announcesTheIdentityReadFromTheDevice();
    void identityIsReadOnceForKnownModels_data();
    void identityIsReadOnceForKnownModels();
    void choosesTheCaptureDevicesBeforeOpening_data();
    void choosesTheCaptureDevicesBeforeOpening();
    void echoesFollowTheResultInOrder();
    void unansweredReadsGiveTheDefaults();
    void failedOpenKeepsLaterIdsOnTheirDevices();
    void internalSlotsArePrivate_data();
    void internalSlotsArePrivate();

private:
    // A fresh fixture for each test, built in init and dropped in cleanup.
    std::unique_ptr<EngineFixture> m_fixture;
};

void TestDevice::init()
{
    // The simulator is cleared before the fixture is made, so nothing attached or journalled by an
    // earlier test is seen.
    qcapsim::clear();
    m_fixture = std::make_unique<EngineFixture>();
}

void TestDevice::cleanup()
{
    // Destroyed after each test, before the next init clears the simulator.
    m_fixture.reset();
}

void TestDevice::firmwareVersionText_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("text");

    // The low three bytes give the three fields, lowest byte first: 0x000A0B0C gives 0x0C=12,
    // 0x0B=11 and 0x0A=10, so "12.11.10"; each field has at least two digits.
    QTest::newRow("zero") << 0u << "00.00.00";
    QTest::newRow("12 11 10 0") << 0x000A0B0Cu << "12.11.10";
    QTest::newRow("1 2 3 0") << 0x00030201u << "01.02.03";
    // A field is not cut to two digits: 0xC8 is shown in full as 200.
    QTest::newRow("a byte of 200") << 0x000C07C8u << "200.07.12";
    // The top byte never shows: 0xFF0C0716 reads as 0x16, 0x07, 0x0C, giving "22.07.12".
    QTest::newRow("top byte not shown") << 0xFF0C0716u << "22.07.12";
    QTest::newRow("only the top byte set") << 0x01000000u << "00.00.00";
}

void TestDevice::firmwareVersionText()
{
    QFETCH(uint, value);
    QFETCH(QString, text);
    QCOMPARE(::firmwareVersionText(value), text);
}

void TestDevice::serialTexts_data()
{
    QTest::addColumn<QByteArray>("buffer"); // the 19 bytes the device fills
    QTest::addColumn<QString>("serialText");
    // The six-character form that serialNumberText gives.
    QTest::addColumn<QString>("shown");

    // The text stops at the first zero, and its six leading characters make the shown form.
    QTest::newRow("13 characters") << QByteArray("VX1234567890A\0\0\0\0\0\0", 19) << "VX1234567890A"
                                   << "VX1234";
    // With no zero the text still stops after 13 characters, so 19 letters give "ABCDEFGHIJKLM".
    QTest::newRow("no zero in 19 bytes") << QByteArray("ABCDEFGHIJKLMNOPQRS") << "ABCDEFGHIJKLM"
                                         << "ABCDEF";
    QTest::newRow("exactly 6") << QByteArray("ABC123\0", 7) << "ABC123"
                               << "ABC123";
    // Under six characters the shown form is "000000", not the short text.
    QTest::newRow("5 characters") << QByteArray("ABC12\0", 6) << "ABC12"
                                  << "000000";
    QTest::newRow("empty") << QByteArray(19, '\0') << ""
                           << "000000";
    // Text after an inner zero is lost; "AB" has fewer than six characters, so it shows as zeros.
    QTest::newRow("zero inside") << QByteArray("AB\0CDEFGH", 9) << "AB"
                                 << "000000";
}

void TestDevice::serialTexts()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QString, serialText);
    QFETCH(QString, shown);
    QCOMPARE(serialTextFromBuffer(buffer), serialText);
    QCOMPARE(serialNumberText(serialText), shown);
}

void TestDevice::libraryTextStopsAtTheFirstZero()
{
    // Everything after the first zero is dropped; with no zero the whole array is text, and a
    // buffer of zeros gives an empty string.
    QCOMPARE(libraryText(QByteArray("USB\\VID_4F19\0garbage", 20)),
             QStringLiteral("USB\\VID_4F19"));
    QCOMPARE(libraryText(QByteArray("NOZERO")), QStringLiteral("NOZERO"));
    QCOMPARE(libraryText(QByteArray(4, '\0')), QString());
}

void TestDevice::announcesTheIdentityReadFromTheDevice_data()
{
    QTest::addColumn<uint>("firmware");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QString>("requestedId");
    QTest::addColumn<QString>("fwVer");
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QString>("serialText");

    // Firmware 0x000C0716 gives 22.07.12, and the 13-character serial shows as its first six.
    QTest::newRow("usual") << 0x000C0716u << QByteArray("VX0000000001A") << hdId << "22.07.12"
                           << "VX0000"
                           << "VX0000000001A";
    // Firmware 0 and a five-character serial fall back to "00.00.00" and "000000".
    QTest::newRow("firmware 0, short serial") << 0u << QByteArray("12345") << hdId << "00.00.00"
                                              << "000000"
                                              << "12345";
    // The device fills only its 19-byte buffer, and the text keeps at most 13 characters of that.
    QTest::newRow("long serial is cut by the device buffer")
        << 0x000A0B0Cu << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ") << hdId << "12.11.10"
        << "ABCDEF"
        << "ABCDEFGHIJKLM";
    // The request names the SDI ID, yet the answer must still carry the device's own hdId.
    QTest::newRow("request names another hardware ID")
        << 0x000C0716u << QByteArray("VX0000000001A") << sdiId << "22.07.12"
        << "VX0000"
        << "VX0000000001A";
}

void TestDevice::announcesTheIdentityReadFromTheDevice()
{
    QFETCH(uint, firmware);
    QFETCH(QByteArray, serial);
    QFETCH(QString, requestedId);
    QFETCH(QString, fwVer);
    QFETCH(QString, serialNumber);
    QFETCH(QString, serialText);

    // deviceSetup gives the simulated device its hardware ID and name; firmware and serial are set
    // per row.
    qcapsim::DeviceSetup setup = deviceSetup(hdId, QStringLiteral("Vexon HD+"));
    setup.firmwareVersion = firmware;
    setup.serial = serial;
    qcapsim::attach(setup);

    // createDevice for number 0, asking for requestedId on the known model.
    m_fixture->recorder().emitAction("createDevice", {0, requestedId, model, 0});
    QVERIFY(m_fixture->recorder().waitForActions(QStringLiteral("createDeviceResult"), 1));

    const QVariantMap result =
        m_fixture->recorder().actionsOfType(QStringLiteral("createDeviceResult")).first().message;
    // The result carries the number the request gave.
    QCOMPARE(result.value(QStringLiteral("id")).toInt(), 0);
    // The hardware ID is the device's own, whatever the request said.
    QCOMPARE(result.value(QStringLiteral("hwID")).toString(), hdId);
    QCOMPARE(result.value(QStringLiteral("deviceName")).toString(), QStringLiteral("Vexon HD+"));
    // fwVer and serialNumber follow firmwareVersionText and serialNumberText as tested above.
    QCOMPARE(result.value(QStringLiteral("fwVer")).toString(), fwVer);
    QCOMPARE(result.value(QStringLiteral("serialNumber")).toString(), serialNumber);

    // The row shows six characters; the whole text tells devices of one batch apart.
    QVERIFY(m_fixture->recorder().waitForActions(QStringLiteral("deviceSerialText"), 1));
    const QVariantMap fullSerial =
        m_fixture->recorder().actionsOfType(QStringLiteral("deviceSerialText")).first().message;
    QCOMPARE(fullSerial.value(QStringLiteral("id")).toInt(), 0);
    // The full text, not the six-character form, goes into deviceSerialText.
    QCOMPARE(fullSerial.value(QStringLiteral("serialText")).toString(), serialText);
}

void TestDevice::identityIsReadOnceForKnownModels_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QStringList>("whileOpening");    // before the callbacks are registered
    QTest::addColumn<QStringList>("whileAnnouncing"); // first reads after registering

    // Hardware path (1024 bytes), firmware, device path, serial (19 bytes).
    QTest::newRow("RX5120 USB") << "RX5120 USB" << QStringList{"20/1024", "6", "path", "27/19"}
                                << QStringList{};
    // Another model reads nothing before registering; after it, the same four reads come in
    // another order.
    QTest::newRow("other model") << "QX9999 USB" << QStringList{}
                                 << QStringList{"27/19", "6", "path", "20/1024"};
}

void TestDevice::identityIsReadOnceForKnownModels()
{
    QFETCH(QString, modelName);
    QFETCH(QStringList, whileOpening);
    QFETCH(QStringList, whileAnnouncing);

    qcapsim::DeviceSetup setup = deviceSetup(hdId, QStringLiteral("Vexon HD+"));
    setup.modelName = modelName;
    qcapsim::attach(setup);

    m_fixture->recorder().emitAction("createDevice", {0, hdId, modelName, 0});
    QVERIFY(m_fixture->recorder().waitForActions(QStringLiteral("createDeviceResult"), 1));

    const QList<qcapsim::JournalEntry> entries = qcapsim::journal();
    // Reads between creating the device and registering its removal callback count as opening;
    // those after it count as announcing.
    const int created = journalIndexOf(QStringLiteral("QCAP_CREATE"));
    const int registered = journalIndexOf(QStringLiteral("QCAP_REGISTER_SIGNAL_REMOVED_CALLBACK"));
    // Both calls must be journalled, in this order, or the slices below would mean nothing.
    QVERIFY(created >= 0 && registered > created);
    QCOMPARE(identityReads(entries.mid(created, registered - created)), whileOpening);
    // createDeviceResult reads what is not cached in its own order; a cached
    // value is never read again.
    const QStringList announcing = identityReads(entries.mid(registered));
    // Only the first reads are compared, so later reads of other settings may follow them.
    QCOMPARE(announcing.mid(0, whileAnnouncing.size()), whileAnnouncing);
    // No token read while opening may appear again.
    for (const QString &cached : qAsConst(whileOpening))
        QVERIFY2(!announcing.contains(cached), qPrintable(cached));
}

void TestDevice::choosesTheCaptureDevicesBeforeOpening_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QByteArray>("names"); // video name, zero, audio name, zero

    // "Video" in the description becomes "Audio" for the audio name: "Capture Video 2" gives
    // "Capture Audio 2", each name ended by a zero, 32 bytes in all.
    QTest::newRow("with Video") << "Capture Video 2"
                                << QByteArray("Capture Video 2\0Capture Audio 2\0", 32);
    // Without "Video" the description names both devices.
    QTest::newRow("without Video") << "Vexon HD+" << QByteArray("Vexon HD+\0Vexon HD+\0", 20);
    // Only the capitalised form is swapped: "video" is left as it is, and the description names
    // both devices.
    QTest::newRow("lower-case video") << "my video" << QByteArray("my video\0my video\0", 18);
}

void TestDevice::choosesTheCaptureDevicesBeforeOpening()
{
    QFETCH(QString, description);
    QFETCH(QByteArray, names);

    qcapsim::attach(deviceSetup(hdId, description));
    m_fixture->recorder().emitAction("createDevice", {0, hdId, model, 0});
    m_fixture->settle();

    const QList<qcapsim::JournalEntry> choices =
        journalOf(QStringLiteral("QCAP_SET_DEFAULT_CUSTOM_DEVICE"));
    // The choice is made once, with both names, and before QCAP_CREATE.
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().bytes, names);
    QVERIFY(journalIndexOf(QStringLiteral("QCAP_SET_DEFAULT_CUSTOM_DEVICE")) <
            journalIndexOf(QStringLiteral("QCAP_CREATE")));
}

void TestDevice::echoesFollowTheResultInOrder()
{
    qcapsim::attach(deviceSetup(hdId, QStringLiteral("Vexon HD+")));
    qcapsim::attach(deviceSetup(sdiId, QStringLiteral("Vexon SDI+")));
    // openReportedDevices must give 2 for the two attached devices.
    QCOMPARE(m_fixture->openReportedDevices(), 2);

    QStringList expected;
    // Each device's seven messages come as one block, in this order, before the next device's
    // block.
    for (int id = 0; id < 2; ++id) {
        expected << QStringLiteral("createDeviceResult %1").arg(id)
                 << QStringLiteral("deviceSerialText %1").arg(id)
                 << QStringLiteral("deviceAudioInput %1").arg(id)
                 << QStringLiteral("deviceAudioVolume %1").arg(id)
                 << QStringLiteral("deviceTransferPipe %1").arg(id)
                 << QStringLiteral("preferredEdid %1").arg(id)
                 << QStringLiteral("fixedSingleCustomizedResolution %1").arg(id);
    }
    QStringList seen;
    const QList<RecordedAction> actions = m_fixture->recorder().actions();
    for (const RecordedAction &action : actions) {
        // The createDevice requests also carry an id and are left out, as are messages without
        // one.
        if (action.type != QLatin1String("createDevice") &&
            action.message.contains(QStringLiteral("id")))
            seen.append(action.type + QLatin1Char(' ') +
                        action.message.value(QStringLiteral("id")).toString());
    }
    QCOMPARE(seen, expected);
}

// A device that answers no read leaves every variable at the 0 it held before the
// call; what the engine then announces is fixed.
void TestDevice::unansweredReadsGiveTheDefaults()
{
    qcapsim::DeviceSetup silent = deviceSetup(hdId, QStringLiteral("Vexon HD+"));
    // Values the device would report if it answered.
    silent.properties = {{251, 77}, {255, 2}, {10, 0}, {215, 1}};
    // With silentReads the device answers no read, so the values above are never taken.
    silent.silentReads = true;
    qcapsim::attach(silent);
    QCOMPARE(m_fixture->openReportedDevices(), 1);

    QStringList seen;
    for (const RecordedAction &action : m_fixture->recorder().actions()) {
        // The engine's answers: everything after the search that names a device.
        if (action.type == QLatin1String("createDevice") ||
            !action.message.contains(QStringLiteral("id")))
            continue;
        QStringList values;
        for (const QVariant &value : action.message)
            values.append(value.toString());
        seen.append(action.type + QLatin1Char(' ') + values.join(QLatin1Char(',')));
    }
    // The message's members in key order: deviceName, fwVer, hwID, id, serialNumber;
    // enable, framerate, height, id, width.
    const QStringList expected{
        QStringLiteral("createDeviceResult ,00.00.00,,0,000000"),
        QStringLiteral("deviceSerialText 0,"),
        QStringLiteral("deviceAudioInput 0,0"),
        QStringLiteral("deviceAudioVolume 0,0"),
        QStringLiteral("deviceTransferPipe 0,1"),
        QStringLiteral("preferredEdid 0,0"),
        QStringLiteral("fixedSingleCustomizedResolution false,0,0,0,0"),
    };
    // Firmware 0 and an empty serial give "00.00.00" and "000000", as firmwareVersionText and
    // serialNumberText do above; the joined list is printed when the lists differ.
    QVERIFY2(seen == expected, qPrintable(seen.join(QLatin1String(" | "))));
}

void TestDevice::failedOpenKeepsLaterIdsOnTheirDevices()
{
    // attach returns the handle that the journal's device field uses for that device.
    const int first = qcapsim::attach(deviceSetup(hdId, QStringLiteral("Vexon HD+")));
    qcapsim::DeviceSetup broken = deviceSetup(sdiId, QStringLiteral("Vexon SDI+"));
    // failOpen makes this one, the second attached, fail to open.
    broken.failOpen = true;
    const int failing = qcapsim::attach(broken);
    const int third = qcapsim::attach(deviceSetup(hdId, QStringLiteral("Vexon HD+")));
    Q_UNUSED(failing)

    QCOMPARE(m_fixture->openReportedDevices(), 3);

    QList<int> announced;
    QList<QVariantMap> failures;
    for (const RecordedAction &action : m_fixture->recorder().actions()) {
        if (action.type == QLatin1String("createDeviceFailed"))
            failures.append(action.message);
        else if (action.type != QLatin1String("createDevice") &&
                 action.message.contains(QStringLiteral("id")))
            announced.append(action.message.value(QStringLiteral("id")).toInt());
    }
    // The one that did not open is named, so the window can say so.
    QCOMPARE(failures.size(), 1);
    // The failed device keeps number 1, the place the search gave it.
    QCOMPARE(failures.first().value(QStringLiteral("id")).toInt(), 1);
    QCOMPARE(failures.first().value(QStringLiteral("hwID")).toString(), sdiId);
    QCOMPARE(failures.first().value(QStringLiteral("deviceName")).toString(),
             QStringLiteral("Vexon SDI+"));
    // Number 1 gets no announcement, while 0 and 2 each get the seven messages listed in
    // echoesFollowTheResultInOrder.
    QCOMPARE(announced.count(1), 0);
    QCOMPARE(announced.count(0), 7);
    QCOMPARE(announced.count(2), 7);

    // Cleared so that only the volume writes below are looked at.
    qcapsim::clearJournal();
    m_fixture->recorder().emitAction("setDeviceAudioVolume", {0, 10});
    // Number 1 has no open device, and the check below finds no write for it.
    m_fixture->recorder().emitAction("setDeviceAudioVolume", {1, 20});
    m_fixture->recorder().emitAction("setDeviceAudioVolume", {2, 30});
    m_fixture->settle();
    QList<int> addressed;
    for (const qcapsim::JournalEntry &entry :
         journalOf(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY")))
        addressed.append(entry.device);
    // Number 0 writes to the first handle and number 2 to the third: the failed open did not shift
    // later numbers.
    QCOMPARE(addressed, (QList<int>{first, third}));

    // Only the two open handles are closed by the next search.
    m_fixture->recorder().emitAction("enumUsbDevicesQuery");
    m_fixture->settle();
    QList<int> destroyed;
    for (const qcapsim::JournalEntry &entry : journalOf(QStringLiteral("QCAP_DESTROY")))
        destroyed.append(entry.device);
    QCOMPARE(destroyed, (QList<int>{first, third}));
    // After the search no handle is left open, so the failed open left none behind either.
    QCOMPARE(qcapsim::openHandleCount(), 0);
}

void TestDevice::internalSlotsArePrivate_data()
{
    QTest::addColumn<QByteArray>("slot");
    // Driven only by the device's own status signal and its progress timer.
    QTest::newRow("audio render status") << QByteArray("setAudioRenderStatus(QVariant,QString)");
    QTest::newRow("progress poll") << QByteArray("updateProgressTimeout()");
}

void TestDevice::internalSlotsArePrivate()
{
    QFETCH(QByteArray, slot);
    const QMetaObject &meta = QcapDevice::staticMetaObject;
    // indexOfSlot takes the normalized signature, as the rows give it, and returns -1 when there
    // is no such slot.
    const int index = meta.indexOfSlot(slot.constData());
    QVERIFY2(index >= 0, slot.constData());
    QCOMPARE(meta.method(index).methodType(), QMetaMethod::Slot);
    // moc records each slot's access, and both slots must be private.
    QCOMPARE(meta.method(index).access(), QMetaMethod::Private);
}

QTEST_MAIN(TestDevice)
#include "tst_device.moc"
