// Fixtures shared by the QtTest cases: the real action creator with a recorder
// of every dispatched action, an engine wired to it, the simulated world and a
// capture of log messages.
#pragma once

#include "EngineActions.h"
#include "QcapEngine.h"
#include "qcap_sim_control.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlEngine;

namespace testsupport {

// Calls the signal or slot `name` of target with these arguments, each converted
// to the type its parameter is declared with (QVariant or QString).
void invokeMember(QObject *target, const char *name, const QVariantList &args = {},
                  Qt::ConnectionType type = Qt::DirectConnection);

// One action as the dispatcher delivered it.
struct RecordedAction
{
    QString type;
    QVariantMap message;
};

// The real qml/actions/AppActions.qml in a QML engine of its own, and a record
// of every action its dispatcher delivers, in delivery order.
class ActionRecorder : public QObject
{
    Q_OBJECT
public:
    ActionRecorder();
    ~ActionRecorder() override;

    QObject *actionCreator() const { return m_actionCreator; }
    QQmlEngine *qmlEngine() const { return m_qmlEngine.get(); }

    // Emits the action creator's signal `name` with these arguments.
    void emitAction(const char *name, const QVariantList &args = {})
    {
        invokeMember(m_actionCreator, name, args);
    }

    QList<RecordedAction> actions() const { return m_actions; }
    QList<RecordedAction> actionsOfType(const QString &type) const;
    QStringList types() const;
    void clear() { m_actions.clear(); }
    // Processes events until `count` actions of `type` were recorded or the
    // timeout passed; true when they were.
    bool waitForActions(const QString &type, int count, int timeoutMs = 5000);

private slots:
    void record(const QString &type, const QVariant &message);

private:
    std::unique_ptr<QQmlEngine> m_qmlEngine;
    QObject *m_listener = nullptr;
    QObject *m_actionCreator = nullptr;
    QList<RecordedAction> m_actions;
};

// An engine on its worker thread, wired to a recorder's action creator the way
// the window wires it.
class EngineFixture
{
public:
    explicit EngineFixture(AudioPlayback audioPlayback = AudioPlayback::Off);
    ~EngineFixture();

    ActionRecorder &recorder() { return m_recorder; }
    QcapEngine &engine() { return *m_engine; }

    // Waits until the engine's worker thread has run every slot queued so far,
    // then delivers what it emitted meanwhile.
    void settle();
    // Runs fn on the engine's worker thread and waits for it.
    void runOnEngineThread(const std::function<void()> &fn);
    // The store's part of a search, done by hand with the store's rules:
    // createDevice for every supported device reported (only those whose hardware
    // ID is in `only`, when it names any). Returns the number of createDevice
    // actions emitted.
    int openReportedDevices(const QStringList &only = {});

private:
    ActionRecorder m_recorder;
    EngineActions m_actions;
    std::unique_ptr<QcapEngine> m_engine;
    // Lives on the engine's worker thread; carries the waits of runOnEngineThread
    // so that they never show up as calls of the engine itself.
    std::unique_ptr<QObject> m_engineThreadAnchor;
};

// The real store (MainStore) in a recorder's QML engine, so that it is bound to
// the very action creator an engine is wired to, read the way the views read it.
class StoreProbe
{
public:
    explicit StoreProbe(ActionRecorder &recorder);
    ~StoreProbe();

    // The device id of every row, in row order.
    QVariantList rowIds() const;
    // A field of the row of device id; invalid when the id has no row.
    QVariant rowField(int id, const QString &field) const;
    int selectedRow() const;
    int selectDeviceId() const;
    // Every row with all its fields, as JSON text, one row a line.
    QString rowTexts() const;

private:
    std::unique_ptr<QObject> m_probe;
};

// A FourCC colour-space code: the four characters, first in the lowest byte.
constexpr uint32_t fourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
           uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}

// An input format as the world reports it when a device locks.
qcapsim::InputFormat worldFormat(uint32_t colourSpace, uint32_t width, uint32_t height,
                                 int32_t interlaced = 0, double frameRate = 60.0,
                                 uint32_t channels = 2, uint32_t bits = 16, uint32_t rate = 48000);

// A device as a test world describes it; empty fields keep the world's defaults.
qcapsim::DeviceSetup deviceSetup(const QString &hardwareId, const QString &description,
                                 const QString &devicePath = QString());

// How many of the newest library calls every unit test keeps in the world's
// journal in memory, from its start on: far more than any test makes.
inline constexpr int JournalCallsKept = 100000;

// The world's journal entries of one library function, in call order.
QList<qcapsim::JournalEntry> journalOf(const QString &function);
// A whole file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes content as the whole file; false when that failed.
bool writeFile(const QString &path, const QByteArray &content);

// The world ids of the devices any journal entry addresses.
QSet<int> devicesCalled();
// Index of the first journal entry of function at or after `from`, or -1.
int journalIndexOf(const QString &function, int from = 0);

// One captured log message.
struct LogMessage
{
    QtMsgType type;
    QString category;
    QString text;
    QThread *thread;
};

// Collects every log message while it exists, and passes each on to the handler
// that was installed before it.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QList<LogMessage> messages() const;
    QList<LogMessage> messagesOf(const QString &category) const;
};

} // namespace testsupport
