// The engine's actions and the window's action creator are one vocabulary:
// every engine action exists in the real qml/actions/AppActions.qml under the
// same name with the same parameters, each travels one way only (requests to
// the engine, results from it), and a creator that lacks one is refused.
#include "ActionCreatorBridge.h"
#include "EngineActions.h"
#include "QcapEngine.h"
#include "TestSupport.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace testsupport;

namespace {

// Starting at methodOffset skips the signals inherited from QObject, such as destroyed, so only
// the signals EngineActions declares itself become rows of the data functions.
QList<QMetaMethod> engineActionSignals()
{
    QList<QMetaMethod> found;
    const QMetaObject &meta = EngineActions::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            found.append(meta.method(i));
    }
    return found;
}

// Walks the whole meta-object, inherited methods included, because the window side is a QML object
// whose signals sit on its generated meta-object; returns an invalid QMetaMethod when no signal
// has that name, which callers test with isValid.
QMetaMethod signalNamed(const QObject &object, const QByteArray &name)
{
    const QMetaObject *meta = object.metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == name)
            return method;
    }
    return QMetaMethod();
}

// One argument per parameter, of the kind it is declared with.
QVariantList argumentsFor(const QMetaMethod &method)
{
    QVariantList arguments;
    // A QString parameter gets "x" and any other its position plus one, so (id, watch) gets 1 and
    // 2; distinct values make a message that files an argument under the wrong name compare
    // unequal.
    for (int p = 0; p < method.parameterCount(); ++p)
        arguments.append(method.parameterType(p) == QMetaType::QString
                             ? QVariant(QStringLiteral("x"))
                             : QVariant(p + 1));
    return arguments;
}

// Reads the action creator's QML source straight from the source tree rather than from resources;
// an unreadable file gives an empty array, which then fails the contains check in
// aCreatorThatDiffersIsRefused instead of passing silently.
QByteArray realActionCreatorDocument()
{
    QFile file(QStringLiteral(VEXON_SOURCE_DIR "/qml/actions/AppActions.qml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestActionVocabulary : public QObject
{
    Q_OBJECT

private slots:
    void everyEngineActionIsInTheActionCreator_data();
    void everyEngineActionIsInTheActionCreator();
    void eachActionTravelsOneWay_data();
    void eachActionTravelsOneWay();
    void aCreatorThatDiffersIsRefused_data();
    void aCreatorThatDiffersIsRefused();

private:
    // One recorder, and so one QML engine and one action creator, serves every test function; the
    // tests clear its record before they count actions.
    ActionRecorder m_recorder;
};

void TestActionVocabulary::everyEngineActionIsInTheActionCreator_data()
{
    QTest::addColumn<QByteArray>("name");
    for (const QMetaMethod &signal : engineActionSignals())
        QTest::newRow(signal.name().constData()) << signal.name();
    // Guards against an empty or shrunken signal list, which would leave the test with few or no
    // rows and so check little or nothing.
    QVERIFY(engineActionSignals().size() >= 20);
}

void TestActionVocabulary::everyEngineActionIsInTheActionCreator()
{
    QFETCH(QByteArray, name);
    const QMetaMethod engineSide = signalNamed(EngineActions(), name);
    const QMetaMethod windowSide = signalNamed(*m_recorder.actionCreator(), name);
    QVERIFY2(windowSide.isValid(), name.constData());
    // Names are compared as well as types because the dispatched message is keyed by parameter
    // name.
    QCOMPARE(windowSide.parameterNames(), engineSide.parameterNames());
    QCOMPARE(windowSide.parameterTypes(), engineSide.parameterTypes());
    // Every engine signal must carry exactly one of the two tags, request or result.
    QVERIFY(QByteArrayList({"ENGINE_REQUEST", "ENGINE_RESULT"}).contains(engineSide.tag()));
}

void TestActionVocabulary::eachActionTravelsOneWay_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("isResult");
    // A result is what the engine itself emits; everything else is a request.
    EngineActions actions;
    // The engine is built only to ask which action names it declares as its own signals; a name
    // found on QcapEngine counts as a result.
    QcapEngine engine(actions, AudioPlayback::Off);
    for (const QMetaMethod &signal : engineActionSignals())
        QTest::newRow(signal.name().constData())
            << signal.name() << signalNamed(engine, signal.name()).isValid();
}

void TestActionVocabulary::eachActionTravelsOneWay()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, isResult);
    EngineActions actions;
    // Joining must succeed for the real creator, or neither direction below can be checked.
    QVERIFY(joinActionCreator(m_recorder.actionCreator(), actions));
    const QMetaMethod engineSide = signalNamed(actions, name);
    QSignalSpy reachedEngineSide(&actions, engineSide);
    const QVariantList arguments = argumentsFor(engineSide);

    // From the window: only a request goes on to the engine.
    m_recorder.clear();
    m_recorder.emitAction(name.constData(), arguments);
    // A request emitted by the window crosses once to EngineActions; a result emitted by the
    // window does not cross.
    QCOMPARE(reachedEngineSide.size(), isResult ? 0 : 1);
    // Either way the dispatcher records the action once, under its own name, because the creator
    // itself emitted it.
    QCOMPARE(m_recorder.types(), QStringList{QString::fromLatin1(name)});

    // From the engine: only a result becomes an action.
    reachedEngineSide.clear();
    m_recorder.clear();
    // Emitting on the engine side is always seen by the spy; the recorder sees it only when the
    // action is a result.
    invokeMember(&actions, name.constData(), arguments);
    QCOMPARE(reachedEngineSide.size(), 1);
    QCOMPARE(m_recorder.types().size(), isResult ? 1 : 0);
    if (!isResult)
        return;
    // Its message carries each argument under the parameter's name.
    QVariantMap message;
    // Builds the expected message, for example {id: 1, status: "x"} for parameters (id, status),
    // since argumentsFor gave those values.
    for (int p = 0; p < arguments.size(); ++p)
        message.insert(QString::fromLatin1(engineSide.parameterNames().at(p)), arguments.at(p));
    QCOMPARE(m_recorder.actions().first().message, message);
}

void TestActionVocabulary::aCreatorThatDiffersIsRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("changedTo");

    // An empty replacement deletes the whole declaration, so the creator lacks the action
    // entirely.
    QTest::newRow("an action missing")
        << QByteArray("signal watchPreview(var id, var watch)") << QByteArray();
    QTest::newRow("a parameter renamed") << QByteArray("signal setDeviceName(var id, string name)")
                                         << QByteArray("signal setDeviceName(var id, string text)");
    QTest::newRow("a parameter of another type")
        << QByteArray("signal deviceSignalStatus(var id, string status)")
        << QByteArray("signal deviceSignalStatus(var id, var status)");
    // Only the prefix is replaced, so the signal is renamed while its parameter list stays
    // unchanged.
    QTest::newRow("an action misspelt")
        << QByteArray("signal enumUsbDevicesQuery") << QByteArray("signal enumUsbDeviceQuery");
}

void TestActionVocabulary::aCreatorThatDiffersIsRefused()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, changedTo);

    QByteArray document = realActionCreatorDocument();
    // The line must still be present in the real document; otherwise replace would change nothing
    // and the test would check the unchanged creator.
    QVERIFY(document.contains(line));
    document.replace(line, changedTo);
    document.replace("pragma Singleton", "");
    QQmlComponent component(m_recorder.qmlEngine());
    component.setData(document, QUrl(QStringLiteral("qrc:/desktop/qml/actions/Changed.qml")));
    std::unique_ptr<QObject> creator(component.create());
    QVERIFY2(creator, qPrintable(component.errorString()));

    LogCapture log;
    EngineActions actions;
    QVERIFY(!joinActionCreator(creator.get(), actions));
    const QList<LogMessage> lines = log.messagesOf(QStringLiteral("vexon.app.actions"));
    // Refusal leaves exactly one line in the actions category, and it is critical.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    // Cuts the action name out of the line: "signal setDeviceName(var id, string name)" gives
    // "setDeviceName", and "signal enumUsbDevicesQuery", which has no '(', gives everything after
    // "signal ".
    const QByteArray name = line.mid(int(qstrlen("signal "))).split('(').first();
    QVERIFY2(lines.first().text.contains(QString::fromLatin1(name)),
             qPrintable(lines.first().text));

    // Nothing was joined, not even the actions that match.
    QSignalSpy exits(&actions, &EngineActions::exitApp);
    // exitApp matches on both sides, so this emission would reach actions if any part of the
    // creator had been joined.
    QVERIFY(QMetaObject::invokeMethod(creator.get(), "exitApp"));
    QCOMPARE(exits.size(), 0);
}

QTEST_MAIN(TestActionVocabulary)
#include "tst_action_vocabulary.moc"
