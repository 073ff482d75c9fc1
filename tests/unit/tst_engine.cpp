// The engine's spine: construction, action wiring, the registry rule and exit.
#include "TestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testsupport;

namespace {

// Counts the queued calls the engine receives and the threads they run on.
class QueuedCallWatcher : public QObject
{
public:
    // Runs on the thread of the object it watches. Qt delivers a queued slot call as a MetaCall
    // event, so each such event records the thread handling it; returning false still lets the
    // event reach the engine.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall) {
            QMutexLocker lock(&m_lock);
            m_threads.append(QThread::currentThread());
        }
        return false;
    }
    // Returns a copy under the lock, because the test thread reads the list while the worker
    // thread may still append to it.
    QList<QThread *> threads() const
    {
        QMutexLocker lock(&m_lock);
        return m_threads;
    }

private:
    // Mutable so that the const threads() can lock it.
    mutable QMutex m_lock;
    QList<QThread *> m_threads;
};

// Journal entries from index `from` on, as "FUNCTION property" (property only
// for the custom property calls).
QStringList journalCalls(int from)
{
    // Each call is listed by its function name, plus the first value only for custom property
    // calls that have one, giving strings such as "QCAP_SET_DEVICE_CUSTOM_PROPERTY 978" that match
    // the expected lists.
    QStringList calls;
    const QList<qcapsim::JournalEntry> entries = qcapsim::journal();
    for (int i = from; i < entries.size(); ++i) {
        const qcapsim::JournalEntry &entry = entries.at(i);
        QString call = entry.function;
        if (entry.function.contains(QLatin1String("CUSTOM_PROPERTY")) && !entry.values.isEmpty())
            call += QLatin1Char(' ') + QString::number(entry.values.first());
        calls.append(call);
    }
    return calls;
}

// Turns a registry row into the id the simulator lists at that position, which is the device value
// journal entries carry.
int worldIdOfRow(int row)
{
    return qcapsim::attachedDevices().at(row);
}

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void configuresTheLibraryBeforeAnyDevice();
    void actionsReachTheirSlotsOnTheWorkerThread_data();
    void actionsReachTheirSlotsOnTheWorkerThread();
    void actionsRunInEmissionOrder();
    void engineSignalsBecomeActions_data();
    void engineSignalsBecomeActions();
    void registryRule_data();
    void registryRule();
    void exitAppTearsDownFirstToLastThenExits();
    void exitAppWithoutDevicesExitsAtOnce();
    void exitAppLeavesTheExitToTheMainThread();
    void newSearchDeletesDevicesOpenedBeforeIt();
    void recoveryLibraryAbsentLogsNothing();
    void recoveryLibraryUnloadableLogsTheLoaderError();

private:
    // Emits exitApp from within the application's event loop and returns the
    // loop's result (99 when nothing ended it).
    int runApplicationUntilExitApp();

    // Built for every test in init and destroyed in cleanup.
    std::unique_ptr<EngineFixture> m_fixture;
};

void TestEngine::init()
{
    // The simulator is reset before the fixture exists, so each engine starts against a fresh
    // world and an empty journal.
    qcapsim::reset();
    m_fixture = std::make_unique<EngineFixture>();
}

void TestEngine::cleanup()
{
    // Destroying the fixture tears down the engine; the simulator is reset by the next init.
    m_fixture.reset();
}

void TestEngine::configuresTheLibraryBeforeAnyDevice()
{
    // Opening both devices first makes the journal hold the whole start-up sequence.
    QCOMPARE(m_fixture->openReportedDevices(), 2);

    const QList<qcapsim::JournalEntry> entries = qcapsim::journal();
    QVERIFY(entries.size() >= 2);
    // The debug level and then the system configuration must be the first two calls, the
    // configuration must be made once, and the first device must be created only after both.
    QCOMPARE(entries.at(0).function, QStringLiteral("QCAP_SET_SYSTEM_DEBUG_LEVEL"));
    QCOMPARE(entries.at(1).function, QStringLiteral("QCAP_SET_SYSTEM_CONFIGURATION"));
    QCOMPARE(journalOf(QStringLiteral("QCAP_SET_SYSTEM_CONFIGURATION")).size(), 1);
    QVERIFY(journalIndexOf(QStringLiteral("QCAP_CREATE")) > 1);
}

void TestEngine::actionsReachTheirSlotsOnTheWorkerThread_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QVariantList>("args");
    // The library calls the slot makes, in order, and the engine's log lines.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("log");
    // The actions the engine answers with; a setting is written, never answered.
    QTest::addColumn<QStringList>("answers");

    const QString edidFile = QStringLiteral("edid256.bin");
    // exitApp and a new search both destroy the two devices opened by the test, and the search
    // also answers with two replies.
    QTest::newRow("1 exitApp") << QByteArray("exitApp") << QVariantList{}
                               << QStringList{"QCAP_DESTROY", "QCAP_DESTROY"} << QStringList{}
                               << QStringList{};
    QTest::newRow("2 enumUsbDevicesQuery")
        << QByteArray("enumUsbDevicesQuery") << QVariantList{}
        << QStringList{"QCAP_DESTROY", "QCAP_DESTROY"} << QStringList{}
        << QStringList{"enumUsbDevicesReply", "enumUsbDevicesReply"};
    // createDevice for id 2 opens a further device. It sets the default custom device and creates
    // it, reads properties, registers five callbacks, writes two properties and reads the EDID,
    // then answers with seven actions.
    QTest::newRow("4 createDevice")
        << QByteArray("createDevice") << QVariantList{2, "4F195300", "RX5120 USB", 0}
        << QStringList{"QCAP_SET_DEFAULT_CUSTOM_DEVICE",
                       "QCAP_CREATE",
                       "QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX 20",
                       "QCAP_GET_DEVICE_CUSTOM_PROPERTY 6",
                       "QCAP_QUERY_DEVICE_CAP",
                       "QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX 27",
                       "QCAP_REGISTER_FORMAT_CHANGED_CALLBACK",
                       "QCAP_REGISTER_NO_SIGNAL_DETECTED_CALLBACK",
                       "QCAP_REGISTER_SIGNAL_REMOVED_CALLBACK",
                       "QCAP_REGISTER_VIDEO_PREVIEW_CALLBACK",
                       "QCAP_REGISTER_AUDIO_PREVIEW_CALLBACK",
                       "QCAP_GET_DEVICE_CUSTOM_PROPERTY 255",
                       "QCAP_GET_DEVICE_CUSTOM_PROPERTY 251",
                       "QCAP_GET_DEVICE_CUSTOM_PROPERTY 10",
                       "QCAP_SET_DEVICE_CUSTOM_PROPERTY 978",
                       "QCAP_SET_DEVICE_CUSTOM_PROPERTY 968",
                       "QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX 965",
                       "QCAP_GET_DEVICE_CUSTOM_PROPERTY 215"}
        << QStringList{}
        << QStringList{"createDeviceResult",
                       "deviceSerialText",
                       "deviceAudioInput",
                       "deviceAudioVolume",
                       "deviceTransferPipe",
                       "preferredEdid",
                       "fixedSingleCustomizedResolution"};
    // The bitstream fw.bit is found by its bare name in the current folder. The progress polls the
    // device makes afterwards are removed from the journal before comparing.
    QTest::newRow("7 updateFirmware")
        << QByteArray("updateFirmware") << QVariantList{1, "fw.bit"}
        << QStringList{"QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX 800",
                       "QCAP_SET_DEVICE_CUSTOM_PROPERTY 801", "SIM_FIRMWARE_READ"}
        << QStringList{} << QStringList{};
    // No recovery tools in the current folder: the recovery stops at the first check.
    QTest::newRow("8 recoverFirmware")
        << QByteArray("recoverFirmware") << QVariantList{"fw.img"} << QStringList{}
        << QStringList{"error: recoverFirmware not found devcon.exe"} << QStringList{};
    // With index 0 and a file, the slot writes 978 and 968, then the block, then 978 and 968
    // again, and finally reads 965 back to answer preferredEdid.
    QTest::newRow("10 setPreferredEdid")
        << QByteArray("setPreferredEdid") << QVariantList{1, 0, edidFile}
        << QStringList{"QCAP_SET_DEVICE_CUSTOM_PROPERTY 978",
                       "QCAP_SET_DEVICE_CUSTOM_PROPERTY 968",
                       "QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX 965",
                       "QCAP_SET_DEVICE_CUSTOM_PROPERTY 978",
                       "QCAP_SET_DEVICE_CUSTOM_PROPERTY 968",
                       "QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX 965"}
        << QStringList{} << QStringList{"preferredEdid"};
    // Each of these three setters writes one property, reads the same one back and answers with
    // one action.
    QTest::newRow("12 setDeviceAudioInput")
        << QByteArray("setDeviceAudioInput") << QVariantList{1, 1}
        << QStringList{"QCAP_SET_DEVICE_CUSTOM_PROPERTY 255", "QCAP_GET_DEVICE_CUSTOM_PROPERTY 255"}
        << QStringList{} << QStringList{"deviceAudioInput"};
    QTest::newRow("14 setDeviceAudioVolume")
        << QByteArray("setDeviceAudioVolume") << QVariantList{1, 40}
        << QStringList{"QCAP_SET_DEVICE_CUSTOM_PROPERTY 251", "QCAP_GET_DEVICE_CUSTOM_PROPERTY 251"}
        << QStringList{} << QStringList{"deviceAudioVolume"};
    QTest::newRow("16 setTransferPipe")
        << QByteArray("setTransferPipe") << QVariantList{1, 0}
        << QStringList{"QCAP_SET_DEVICE_CUSTOM_PROPERTY 10", "QCAP_GET_DEVICE_CUSTOM_PROPERTY 10"}
        << QStringList{} << QStringList{"deviceTransferPipe"};
    // setDeviceName writes two extended properties and then one plain one, and answers nothing.
    QTest::newRow("18 setDeviceName")
        << QByteArray("setDeviceName") << QVariantList{1, "Studio Video"}
        << QStringList{"QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX 1201",
                       "QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX 1202",
                       "QCAP_SET_DEVICE_CUSTOM_PROPERTY 1200"}
        << QStringList{} << QStringList{};
    // Both properties are written first and then both are read back, before the single answer.
    QTest::newRow("19 setFixedSingleCustomizedResolution")
        << QByteArray("setFixedSingleCustomizedResolution") << QVariantList{1, true, 1280, 720, 60}
        << QStringList{"QCAP_SET_DEVICE_CUSTOM_PROPERTY 215",
                       "QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX 233",
                       "QCAP_GET_DEVICE_CUSTOM_PROPERTY 215",
                       "QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX 233"}
        << QStringList{} << QStringList{"fixedSingleCustomizedResolution"};
}

void TestEngine::actionsReachTheirSlotsOnTheWorkerThread()
{
    QFETCH(QByteArray, action);
    QFETCH(QVariantList, args);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, log);
    QFETCH(QStringList, answers);

    // The temporary folder becomes the current folder during the action, so fw.bit is found there
    // and the recovery tools are not.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile edid(folder.filePath(QStringLiteral("edid256.bin")));
    QVERIFY(edid.open(QIODevice::WriteOnly));
    // A 256-byte file of 0x5A, which the setPreferredEdid row refers to.
    edid.write(QByteArray(256, '\x5A'));
    edid.close();
    // A bitstream for the update, found relative to the current folder below.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("fw.bit")),
                      QByteArray::fromHex("ffffffffaa995566300080010000000720")));
    // The data rows name the EDID file by its bare name, and that name is replaced with the full
    // path in the temporary folder.
    for (QVariant &arg : args) {
        if (arg == QStringLiteral("edid256.bin"))
            arg = edid.fileName();
    }

    // Both devices are opened first so the actions have targets. journalStart then excludes every
    // call made while opening.
    QCOMPARE(m_fixture->openReportedDevices(), 2);
    QueuedCallWatcher watcher;
    QThread *workerThread = m_fixture->engine().thread();
    QThread *testThread = QThread::currentThread();
    // Qt ignores an event filter that lives in a different thread from the watched object, so the
    // watcher moves to the worker thread and is installed from there.
    watcher.moveToThread(workerThread);
    m_fixture->runOnEngineThread([&] { m_fixture->engine().installEventFilter(&watcher); });
    const int journalStart = qcapsim::journal().size();

    // The current folder changes only around the emission and settle, and is restored before any
    // check can fail and return early.
    const QString previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    // The capture starts before the emission, so the slot's log lines are caught. The recorder is
    // cleared, so it holds only this action's traffic.
    LogCapture capture;
    m_fixture->recorder().clear();
    m_fixture->recorder().emitAction(action.constData(), args);
    m_fixture->settle();
    QDir::setCurrent(previousFolder);

    // A single queued call means the action reached the engine as one cross-thread invocation, and
    // it ran on the worker thread, not on the test thread.
    QCOMPARE(watcher.threads().size(), 1);
    QVERIFY(workerThread != testThread);
    QCOMPARE(watcher.threads().first(), workerThread);
    // What the device does later on its own (locking, polling the progress) is
    // not the slot's.
    QStringList made = journalCalls(journalStart);
    made.removeAll(QStringLiteral("QCAP_GET_VIDEO_CURRENT_INPUT_FORMAT"));
    made.removeAll(QStringLiteral("QCAP_GET_DEVICE_CUSTOM_PROPERTY 801"));
    QVERIFY2(made == calls, qPrintable(made.join(QLatin1String(", "))));
    QStringList lines;
    for (const LogMessage &message : capture.messagesOf(QStringLiteral("vexon.engine")))
        lines.append(message.text);
    QCOMPARE(lines, log);
    // Progress and signal statuses come later, from the devices themselves.
    QStringList answered = m_fixture->recorder().types();
    // The recorder also lists the action the test emitted, which comes first; the rest are the
    // engine's answers.
    QCOMPARE(answered.takeFirst(), QString::fromLatin1(action));
    answered.removeAll(QStringLiteral("updateProgress"));
    answered.removeAll(QStringLiteral("deviceSignalStatus"));
    QCOMPARE(answered, answers);
    // Close the devices where the program closes them: on the engine's thread.
    m_fixture->recorder().emitAction("enumUsbDevicesQuery");
    m_fixture->settle();
    // The filter is removed and the watcher moved back from the worker thread, because
    // moveToThread must be called from the thread the object lives in. The watcher is a local
    // destroyed on the test thread.
    m_fixture->runOnEngineThread([&] {
        m_fixture->engine().removeEventFilter(&watcher);
        watcher.moveToThread(testThread);
    });
}

void TestEngine::actionsRunInEmissionOrder()
{
    QCOMPARE(m_fixture->openReportedDevices(), 2);
    // Calls made while opening the devices are skipped.
    const int journalStart = qcapsim::journal().size();

    ActionRecorder &recorder = m_fixture->recorder();
    recorder.emitAction("setTransferPipe", {0, 0});
    recorder.emitAction("setDeviceAudioVolume", {1, 30});
    recorder.emitAction("setDeviceAudioInput", {0, 1});
    recorder.emitAction("setDeviceAudioVolume", {0, 60});
    recorder.emitAction("enumUsbDevicesQuery");
    recorder.emitAction("setTransferPipe", {0, 1});
    m_fixture->settle();

    // Only property writes, as device:property, and destroys are kept; the reads each setter makes
    // afterwards are ignored.
    QStringList made;
    const QList<qcapsim::JournalEntry> entries = qcapsim::journal();
    for (int i = journalStart; i < entries.size(); ++i) {
        const qcapsim::JournalEntry &entry = entries.at(i);
        if (entry.function == QLatin1String("QCAP_SET_DEVICE_CUSTOM_PROPERTY"))
            made.append(QStringLiteral("%1:%2").arg(entry.device).arg(entry.values.first()));
        else if (entry.function == QLatin1String("QCAP_DESTROY"))
            made.append(QStringLiteral("destroy %1").arg(entry.device));
    }
    // The expected order is the emission order across both devices: writes to rows 0, 1, 0 and 0,
    // then both destroys in row order.
    const QString first = QString::number(worldIdOfRow(0));
    const QString second = QString::number(worldIdOfRow(1));
    // The last request comes after the search has closed every device: dropped.
    const QStringList expected{first + ":10",  second + ":251",    first + ":255",
                               first + ":251", "destroy " + first, "destroy " + second};
    QCOMPARE(made, expected);
}

void TestEngine::engineSignalsBecomeActions_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("3 enumUsbDevicesReply")
        << QByteArray("enumUsbDevicesReply") << QVariantList{"4F195300", 0}
        << QStringList{"hwID", "deviceNum"};
    QTest::newRow("5 createDeviceResult")
        << QByteArray("createDeviceResult")
        << QVariantList{3, "4F195301", "Vexon SDI+", "22.07.12", "VX0000"}
        << QStringList{"id", "hwID", "deviceName", "fwVer", "serialNumber"};
    QTest::newRow("createDeviceFailed")
        << QByteArray("createDeviceFailed") << QVariantList{1, "4F195301", "Vexon SDI+"}
        << QStringList{"id", "hwID", "deviceName"};
    QTest::newRow("6 deviceSignalStatus")
        << QByteArray("deviceSignalStatus") << QVariantList{1, "1920x1080p @60.00"}
        << QStringList{"id", "status"};
    QTest::newRow("9 updateProgress")
        << QByteArray("updateProgress") << QVariantList{0, -1} << QStringList{"id", "progress"};
    QTest::newRow("11 preferredEdid")
        << QByteArray("preferredEdid") << QVariantList{2, 7} << QStringList{"id", "index"};
    QTest::newRow("13 deviceAudioInput")
        << QByteArray("deviceAudioInput") << QVariantList{2, 1} << QStringList{"id", "index"};
    QTest::newRow("15 deviceAudioVolume")
        << QByteArray("deviceAudioVolume") << QVariantList{2, 45} << QStringList{"id", "volume"};
    QTest::newRow("17 deviceTransferPipe")
        << QByteArray("deviceTransferPipe") << QVariantList{2, 0} << QStringList{"id", "index"};
    QTest::newRow("20 fixedSingleCustomizedResolution")
        << QByteArray("fixedSingleCustomizedResolution") << QVariantList{4, true, 1280, 720, 30}
        << QStringList{"id", "enable", "width", "height", "framerate"};
}

void TestEngine::engineSignalsBecomeActions()
{
    QFETCH(QByteArray, signal);
    QFETCH(QVariantList, args);
    QFETCH(QStringList, keys);

    // Emitted where the engine emits: on its worker thread.
    m_fixture->runOnEngineThread(
        [&] { invokeMember(&m_fixture->engine(), signal.constData(), args); });
    // The recorder receives the action asynchronously, so the test waits for it before reading.
    QVERIFY(m_fixture->recorder().waitForActions(QString::fromLatin1(signal), 1));

    const QList<RecordedAction> actions = m_fixture->recorder().actions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first().type, QString::fromLatin1(signal));
    // The message must hold exactly one value per key, and args map onto keys by position: for
    // preferredEdid, 2 becomes id and 7 becomes index.
    QCOMPARE(actions.first().message.size(), keys.size());
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(actions.first().message.value(keys.at(i)), args.at(i));
}

void TestEngine::registryRule_data()
{
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<int>("row"); // -1: no device is addressed

    QTest::newRow("0") << QVariant(0) << 0;
    QTest::newRow("1") << QVariant(1) << 1;
    // Text holding a number addresses that row. Two devices are open, so 2 is out of range, and so
    // are negatives, whole or not. Text that is not a number, empty text included, addresses row
    // 0.
    QTest::newRow("text of a number") << QVariant(QStringLiteral("1")) << 1;
    QTest::newRow("equal to the count") << QVariant(2) << -1;
    QTest::newRow("above the count") << QVariant(7) << -1;
    QTest::newRow("negative") << QVariant(-1) << -1;
    QTest::newRow("negative fraction") << QVariant(-1.0) << -1;
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 0;
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << 0;
}

void TestEngine::registryRule()
{
    QFETCH(QVariant, id);
    QFETCH(int, row);

    QCOMPARE(m_fixture->openReportedDevices(), 2);
    m_fixture->recorder().clear();
    qcapsim::clearJournal();

    // The same id goes to a setter, which must write property 251 on that row's device, and to
    // signalStatus, which must answer one status for that id.
    m_fixture->recorder().emitAction("setDeviceAudioVolume", {id, 30});
    m_fixture->runOnEngineThread(
        [&] { m_fixture->engine().signalStatus(id, QStringLiteral("No Signal")); });
    m_fixture->settle();

    const QList<qcapsim::JournalEntry> writes =
        journalOf(QStringLiteral("QCAP_SET_DEVICE_CUSTOM_PROPERTY"));
    const QList<RecordedAction> statuses =
        m_fixture->recorder().actionsOfType(QStringLiteral("deviceSignalStatus"));
    // An id that addresses no row must give neither a write nor a status.
    if (row < 0) {
        QVERIFY(writes.isEmpty());
        QVERIFY(statuses.isEmpty());
    } else {
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().device, worldIdOfRow(row));
        QCOMPARE(writes.first().values.first(), 251);
        QCOMPARE(statuses.size(), 1);
        QCOMPARE(statuses.last().message.value(QStringLiteral("id")), id);
        // The status must be reported in lower case, whatever case it was given in.
        QCOMPARE(statuses.last().message.value(QStringLiteral("status")).toString(),
                 QStringLiteral("no signal"));
    }
}

void TestEngine::exitAppTearsDownFirstToLastThenExits()
{
    QCOMPARE(m_fixture->openReportedDevices(), 2);
    qcapsim::clearJournal();

    QStringList destroyedWhenExiting;
    // Returns 0 only if exitApp ended the event loop; 99 means the guard fired instead.
    QCOMPARE(runApplicationUntilExitApp(), 0);
    for (const qcapsim::JournalEntry &entry : journalOf(QStringLiteral("QCAP_DESTROY")))
        destroyedWhenExiting.append(QString::number(entry.device));

    // The devices are destroyed in registry order, first row first, and no handle stays open.
    const QStringList expected{QString::number(worldIdOfRow(0)), QString::number(worldIdOfRow(1))};
    QCOMPARE(destroyedWhenExiting, expected);
    QCOMPARE(qcapsim::openHandleCount(), 0);
}

int TestEngine::runApplicationUntilExitApp()
{
    // A zero delay runs the emission only once exec() has started the loop, so the engine's exit
    // request meets a running loop.
    QTimer::singleShot(0, this, [this] { m_fixture->recorder().emitAction("exitApp"); });
    QTimer guard;
    guard.setSingleShot(true);
    // The guard ends a hung test after 10 seconds with 99. It is a local, so it is gone once the
    // loop returns.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    return QCoreApplication::exec();
}

void TestEngine::exitAppWithoutDevicesExitsAtOnce()
{
    // No device was opened, so the exit happens without any destroy.
    QCOMPARE(runApplicationUntilExitApp(), 0);
    QVERIFY(journalOf(QStringLiteral("QCAP_DESTROY")).isEmpty());
}

// The engine finishes exitApp while the main thread runs no event loop: an exit
// asked on the worker thread would be lost (or end the next loop at once with -1),
// one posted to the main thread ends the loop that runs next, with 0.
void TestEngine::exitAppLeavesTheExitToTheMainThread()
{
    QCOMPARE(m_fixture->openReportedDevices(), 2);
    m_fixture->recorder().emitAction("exitApp");
    // Queued behind exitApp, the empty call returns only after the engine has handled the exit and
    // closed both handles.
    m_fixture->runOnEngineThread([] {});
    QCOMPARE(qcapsim::openHandleCount(), 0);

    // An event loop runs only now; the exit posted earlier must end it with 0, and the 5-second
    // timer gives 99 if no exit arrives.
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, [&] { loop.exit(99); });
    QCOMPARE(loop.exec(), 0);
}

void TestEngine::newSearchDeletesDevicesOpenedBeforeIt()
{
    ActionRecorder &recorder = m_fixture->recorder();
    // Two devices are created directly, with no search before them, and the search that follows
    // must destroy both.
    recorder.emitAction("createDevice", {0, "4F195300", "RX5120 USB", 0});
    recorder.emitAction("createDevice", {1, "4F195301", "RX5120 USB", 1});
    recorder.emitAction("enumUsbDevicesQuery");
    m_fixture->settle();

    QCOMPARE(recorder.actionsOfType(QStringLiteral("createDeviceResult")).size(), 2);
    QCOMPARE(journalOf(QStringLiteral("QCAP_CREATE")).size(), 2);
    QCOMPARE(journalOf(QStringLiteral("QCAP_DESTROY")).size(), 2);
    QCOMPARE(qcapsim::openHandleCount(), 0);
    // Passing one past the first create's index finds the second create. With creates at entries 4
    // and 12, for example, the first destroy must come after entry 12.
    QVERIFY(journalIndexOf(QStringLiteral("QCAP_DESTROY")) >
            journalIndexOf(QStringLiteral("QCAP_CREATE"),
                           journalIndexOf(QStringLiteral("QCAP_CREATE")) + 1));
}

void TestEngine::recoveryLibraryAbsentLogsNothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    // The empty current folder holds no recovery library, so building and destroying the engine
    // must log nothing.
    QVERIFY(QDir::setCurrent(folder.path()));

    LogCapture log;
    {
        EngineFixture fixture;
        // Settling lets the engine finish starting up before it is destroyed.
        fixture.settle();
    }
    QDir::setCurrent(previous);
    QVERIFY(log.messagesOf(QStringLiteral("vexon.engine")).isEmpty());
}

void TestEngine::recoveryLibraryUnloadableLogsTheLoaderError()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A text file under the library's name, so loading it fails.
    QFile library(folder.filePath(QStringLiteral("CCUVC.X86.DLL")));
    QVERIFY(library.open(QIODevice::WriteOnly));
    library.write("this is not a library");
    library.close();
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));

    LogCapture log;
    {
        EngineFixture fixture;
        // The engine still works.
        fixture.recorder().emitAction("enumUsbDevicesQuery");
        fixture.settle();
        QCOMPARE(fixture.recorder().actionsOfType(QStringLiteral("enumUsbDevicesReply")).size(), 2);
    }
    QDir::setCurrent(previous);
    const QList<LogMessage> lines = log.messagesOf(QStringLiteral("vexon.engine"));
    // Exactly one debug-level line, naming the file the loader failed on.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtDebugMsg);
    QVERIFY2(lines.first().text.contains(QLatin1String("CCUVC.X86.DLL")),
             qPrintable(lines.first().text));
}

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
