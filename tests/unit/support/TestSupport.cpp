/*
 * Support for unit tests that drive the program's QML actions and its capture engine against the
 * simulated world. ActionRecorder loads a small QML document beside the program's real documents,
 * so it shares their AppActions and AppDispatcher, and it records every dispatched action.
 * StoreProbe must be built from a recorder's engine so that it reads the same MainStore.
 * EngineFixture joins a QcapEngine to its recorder's action creator, then drives it by emitting
 * actions and settling the engine's thread. The journal helpers and LogCapture read the simulated
 * world's journal and Qt's log messages.
 */
#include "TestSupport.h"

#include "ActionCreatorBridge.h"
#include "DeviceIds.h"
#include "QmlTypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSValue>
#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <vector>

namespace testsupport {

namespace {

// Loaded beside the real documents so that "actions" is the real qml/actions.
const char recorderDocument[] = R"(
import QtQml 2.15
import QuickFlux 1.0
import "actions"

QtObject {
    id: root
    readonly property QtObject actionCreator: AppActions
    signal actionSeen(string type, var message)
    property Connections listener: Connections {
        target: AppDispatcher
        function onDispatched(type, message) { root.actionSeen(type, message) }
    }
}
)";

// A function-local static is initialised once, even across threads, so a test that builds several
// recorders registers the program's types only once.
void registerQmlTypesOnce()
{
    static const bool registered = [] {
        registerProgramQmlTypes();
        return true;
    }();
    Q_UNUSED(registered)
}

// Messages sent from QML arrive as a QVariant wrapping a QJSValue and must be converted before
// toMap; plain variant maps pass straight through.
QVariantMap messageMap(const QVariant &message)
{
    if (message.userType() == qMetaTypeId<QJSValue>())
        return message.value<QJSValue>().toVariant().toMap();
    return message.toMap();
}

// Loaded beside the real documents, so that it reads the real MainStore.
const char storeProbeDocument[] = R"(
import QtQml 2.15
import "actions"
import "stores"

QtObject {
    function rowIds() {
        const ids = [];
        for (let row = 0; row < MainStore.deviceNameModel.count; ++row)
            ids.push(MainStore.deviceNameModel.get(row).id);
        return ids;
    }
    function rowField(id, field) {
        const row = MainStore.rowOfDevice(id);
        return row === -1 ? undefined : MainStore.deviceNameModel.get(row)[field];
    }
    readonly property int selectedRow: MainStore.selectedRow
    readonly property int selectDeviceId: MainStore.selectDeviceId
    function rowTexts() {
        const rows = [];
        for (let row = 0; row < MainStore.deviceNameModel.count; ++row)
            rows.push(JSON.stringify(MainStore.deviceNameModel.get(row)));
        return rows.join("\n");
    }
}
)";

} // namespace

// Picks the first method in meta-object order whose name and argument count match. QVariant
// parameters get the value as it is; every other parameter gets the value converted to a QString.
// When nothing matches, the test stops with qFatal.
void invokeMember(QObject *target, const char *name, const QVariantList &args,
                  Qt::ConnectionType type)
{
    const QMetaObject *meta = target->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != name || method.parameterCount() != args.size())
            continue;
        // The arguments are copied so that each QGenericArgument points into storage that lives
        // until invoke returns.
        std::vector<QVariant> values(args.begin(), args.end());
        QGenericArgument arguments[10];
        for (int p = 0; p < method.parameterCount(); ++p) {
            QVariant &value = values[size_t(p)];
            if (method.parameterType(p) == QMetaType::QVariant) {
                arguments[p] = QGenericArgument("QVariant", &value);
            } else {
                value = QVariant(value.toString());
                arguments[p] = QGenericArgument("QString", value.constData());
            }
        }
        method.invoke(target, type, arguments[0], arguments[1], arguments[2], arguments[3],
                      arguments[4], arguments[5], arguments[6], arguments[7], arguments[8],
                      arguments[9]);
        return;
    }
    qFatal("%s has no member %s with %d arguments", meta->className(), name, int(args.size()));
}

// The document's URL sits beside the real documents under qrc:/desktop/qml, so its relative import
// "actions" resolves to the program's own actions.
ActionRecorder::ActionRecorder() : m_qmlEngine(std::make_unique<QQmlEngine>())
{
    registerQmlTypesOnce();
    QQmlComponent component(m_qmlEngine.get());
    component.setData(recorderDocument,
                      QUrl(QStringLiteral("qrc:/desktop/qml/ActionRecorder.qml")));
    m_listener = component.create();
    if (!m_listener)
        qFatal("cannot load the action creator: %s", qPrintable(component.errorString()));
    m_actionCreator = m_listener->property("actionCreator").value<QObject *>();
    if (!m_actionCreator)
        qFatal("the action creator AppActions is missing");
    // A string-based connect is used because actionSeen is declared in QML and has no C++
    // signature to name.
    connect(m_listener, SIGNAL(actionSeen(QString, QVariant)), this,
            SLOT(record(QString, QVariant)));
}

// The body runs before the members are destroyed, so the listener is deleted while its QQmlEngine
// still exists.
ActionRecorder::~ActionRecorder()
{
    delete m_listener;
}

void ActionRecorder::record(const QString &type, const QVariant &message)
{
    m_actions.append({type, messageMap(message)});
}

QList<RecordedAction> ActionRecorder::actionsOfType(const QString &type) const
{
    QList<RecordedAction> found;
    for (const RecordedAction &action : m_actions) {
        if (action.type == type)
            found.append(action);
    }
    return found;
}

QStringList ActionRecorder::types() const
{
    QStringList found;
    for (const RecordedAction &action : m_actions)
        found.append(action.type);
    return found;
}

bool ActionRecorder::waitForActions(const QString &type, int count, int timeoutMs)
{
    // qWaitFor processes events while it polls, so queued dispatches can still reach record()
    // before the timeout.
    return QTest::qWaitFor([&] { return actionsOfType(type).size() >= count; }, timeoutMs);
}

StoreProbe::StoreProbe(ActionRecorder &recorder)
{
    // Creating the probe in the recorder's engine makes it see the same MainStore instance that
    // the recorder's actions feed.
    QQmlComponent component(recorder.qmlEngine());
    component.setData(storeProbeDocument, QUrl(QStringLiteral("qrc:/desktop/qml/StoreProbe.qml")));
    m_probe.reset(component.create());
    if (!m_probe)
        qFatal("cannot load the store: %s", qPrintable(component.errorString()));
}

StoreProbe::~StoreProbe() = default;

// The JavaScript array comes back as a QVariant and is turned into a list.
QVariantList StoreProbe::rowIds() const
{
    QVariant ids;
    QMetaObject::invokeMethod(m_probe.get(), "rowIds", Q_RETURN_ARG(QVariant, ids));
    return ids.toList();
}

// The id and field are passed as QVariants to match the untyped JavaScript parameters; an unknown
// id yields the document's undefined.
QVariant StoreProbe::rowField(int id, const QString &field) const
{
    QVariant value;
    QMetaObject::invokeMethod(m_probe.get(), "rowField", Q_RETURN_ARG(QVariant, value),
                              Q_ARG(QVariant, id), Q_ARG(QVariant, field));
    return value;
}

int StoreProbe::selectedRow() const
{
    return m_probe->property("selectedRow").toInt();
}

int StoreProbe::selectDeviceId() const
{
    return m_probe->property("selectDeviceId").toInt();
}

QString StoreProbe::rowTexts() const
{
    QVariant texts;
    QMetaObject::invokeMethod(m_probe.get(), "rowTexts", Q_RETURN_ARG(QVariant, texts));
    return texts.toString();
}

// The engine is built on m_actions before the action creator is joined to it. The anchor is then
// moved to the engine's thread, so functors invoked on it run there.
EngineFixture::EngineFixture(AudioPlayback audioPlayback)
    : m_engine(std::make_unique<QcapEngine>(m_actions, audioPlayback)),
      m_engineThreadAnchor(std::make_unique<QObject>())
{
    if (!joinActionCreator(m_recorder.actionCreator(), m_actions))
        qFatal("the action creator does not carry the engine's actions");
    m_engineThreadAnchor->moveToThread(m_engine->thread());
}

EngineFixture::~EngineFixture()
{
    // Deleted on its own thread, which runs pending deletions when the engine stops it.
    m_engineThreadAnchor.release()->deleteLater();
}

void EngineFixture::runOnEngineThread(const std::function<void()> &fn)
{
    // BlockingQueuedConnection returns only after fn has run on the engine's thread, so this must
    // not be called from that thread itself.
    QMetaObject::invokeMethod(m_engineThreadAnchor.get(), fn, Qt::BlockingQueuedConnection);
}

// The empty round trip ensures that everything queued to the engine's thread before it has run;
// sendPostedEvents then delivers what the engine posted back to this thread.
void EngineFixture::settle()
{
    runOnEngineThread([] {});
    QCoreApplication::sendPostedEvents();
}

// Clears earlier actions, asks for the device list, then sends one createDevice for each reply
// that passes the filter. The running count is both the return value and the index handed to
// openingForListedDevice, so with two replies and only listing the second's ID, that device opens
// with count 0 and the result is 1.
int EngineFixture::openReportedDevices(const QStringList &only)
{
    m_recorder.clear();
    m_recorder.emitAction("enumUsbDevicesQuery");
    settle();
    int opened = 0;
    const QList<RecordedAction> replies =
        m_recorder.actionsOfType(QStringLiteral("enumUsbDevicesReply"));
    for (const RecordedAction &reply : replies) {
        const QString hardwareId = reply.message.value(QStringLiteral("hwID")).toString();
        if (!only.isEmpty() && !only.contains(hardwareId))
            continue;
        const std::optional<DeviceOpening> opening = openingForListedDevice(hardwareId, opened);
        if (!opening)
            continue;
        m_recorder.emitAction("createDevice", {opening->id, opening->hardwareId, opening->modelName,
                                               opening->deviceNumber});
        ++opened;
    }
    settle();
    return opened;
}

qcapsim::InputFormat worldFormat(uint32_t colourSpace, uint32_t width, uint32_t height,
                                 int32_t interlaced, double frameRate, uint32_t channels,
                                 uint32_t bits, uint32_t rate)
{
    qcapsim::InputFormat format;
    format.colourSpace = colourSpace;
    format.width = width;
    format.height = height;
    format.interlaced = interlaced;
    format.frameRate = frameRate;
    format.audioChannels = channels;
    format.audioBitsPerSample = bits;
    format.audioSampleRate = rate;
    return format;
}

// lockOnOpen is false, so a device set up here has no signal lock when opened unless the test sets
// one.
qcapsim::DeviceSetup deviceSetup(const QString &hardwareId, const QString &description,
                                 const QString &devicePath)
{
    qcapsim::DeviceSetup setup;
    setup.hardwareId = hardwareId;
    setup.description = description;
    setup.devicePath = devicePath;
    setup.lockOnOpen = false;
    return setup;
}

// An unreadable file gives an empty array, the same as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opens and every byte is written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Journal entries with a negative device are not tied to a device and are skipped; each device
// index appears once.
QSet<int> devicesCalled()
{
    QSet<int> devices;
    for (const qcapsim::JournalEntry &entry : qcapsim::journal()) {
        if (entry.device >= 0)
            devices.insert(entry.device);
    }
    return devices;
}

QList<qcapsim::JournalEntry> journalOf(const QString &function)
{
    QList<qcapsim::JournalEntry> found;
    const QList<qcapsim::JournalEntry> entries = qcapsim::journal();
    for (const qcapsim::JournalEntry &entry : entries) {
        if (entry.function == function)
            found.append(entry);
    }
    return found;
}

// Searching from an index lets a test check call order: the result is the first matching entry at
// or after from, or -1.
int journalIndexOf(const QString &function, int from)
{
    const QList<qcapsim::JournalEntry> entries = qcapsim::journal();
    for (int i = from; i < entries.size(); ++i) {
        if (entries.at(i).function == function)
            return i;
    }
    return -1;
}

namespace {

// The handler may run on any thread, so the captured list and the chained handler are shared
// globals guarded by capturedLock.
QMutex capturedLock;
QList<LogMessage> captured;
QtMessageHandler previousHandler = nullptr;

// The lock is released before the previous handler is called, so that handler's own work never
// runs under capturedLock.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&capturedLock);
        captured.append(
            {type, QString::fromLatin1(context.category), text, QThread::currentThread()});
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

// Starts with an empty list and keeps the replaced handler, so each message is still passed on to
// it and the destructor can restore it.
LogCapture::LogCapture()
{
    QMutexLocker lock(&capturedLock);
    captured.clear();
    previousHandler = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&capturedLock);
    captured.clear();
}

// Returns a copy taken under the lock, so callers can iterate while other threads keep logging.
QList<LogMessage> LogCapture::messages() const
{
    QMutexLocker lock(&capturedLock);
    return captured;
}

QList<LogMessage> LogCapture::messagesOf(const QString &category) const
{
    QList<LogMessage> found;
    for (const LogMessage &message : messages()) {
        if (message.category == category)
            found.append(message);
    }
    return found;
}

} // namespace testsupport
