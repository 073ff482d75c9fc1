// The root window as the program loads it from the resources: its fixed frame,
// the layout of logo and content, the refused close that asks the engine to
// end the program, and the recovery shortcut.
#include "QmlTypes.h"
#include "Startup.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
// The QML types are registered before the application object exists, as the
// program does.
struct QmlTypeRegistration
{
    // Runs during static initialisation, before QTEST_MAIN creates the application object.
    QmlTypeRegistration() { registerProgramQmlTypes(); }
} registration;
} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowHasItsFixedFrame();
    void logoAndContentShareTheWindow_data();
    void logoAndContentShareTheWindow();
    void closingIsRefusedAndAsksToExit();
    void recoveryShortcutDoesNothingOnThisPlatform();

private:
    QVariant evaluate(const QString &expression);

    // The window belongs to the engine and dies with it; m_window only points at it.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

// Loads a fresh root scene before each test, so a change made by one test never reaches the next.
void MainWindowTest::init()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->load(startup::rootSceneAddress());
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    QVERIFY(m_window);
    // Waiting for exposure lets sizes and child geometry settle before they are compared.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void MainWindowTest::cleanup()
{
    // Clearing the pointer keeps it from dangling once the engine has taken the window down.
    m_engine.reset();
    m_window = nullptr;
}

QVariant MainWindowTest::evaluate(const QString &expression)
{
    // Evaluated in the window's QML context with the window as scope, so names visible to the
    // scene, singletons included, resolve.
    QQmlExpression evaluation(qmlContext(m_window), m_window, expression);
    const QVariant value = evaluation.evaluate();
    // An error is only logged; the caller's comparison then fails on the value returned.
    if (evaluation.hasError())
        qWarning() << evaluation.error();
    return value;
}

void MainWindowTest::windowHasItsFixedFrame()
{
    QCOMPARE(m_window->title(), QStringLiteral("Tarvell Vexon+ configuration tool"));
    // A later start finds the running window by the application name.
    QCOMPARE(m_window->title(), QString::fromUtf8(startup::applicationTitle));
    QVERIFY(m_window->isVisible());
    // Size, minimum and maximum all equal, which fixes the window at 550 by 650.
    QCOMPARE(m_window->size(), QSize(550, 650));
    QCOMPARE(m_window->minimumSize(), QSize(550, 650));
    QCOMPARE(m_window->maximumSize(), QSize(550, 650));
    QCOMPARE(m_window->color(), QColor(QStringLiteral("#efefef")));
    QCOMPARE(m_window->property("fontFamily").toString(), QStringLiteral("Open Sans"));
}

void MainWindowTest::logoAndContentShareTheWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("geometry");
    // Both inside a margin of 10; the content starts 20 below the logo.
    QTest::newRow("logo") << "logoRect" << QRectF(10, 10, 530, 270);
    QTest::newRow("content") << "content" << QRectF(10, 300, 530, 340);
}

void MainWindowTest::logoAndContentShareTheWindow()
{
    QFETCH(QString, name);
    QFETCH(QRectF, geometry);
    auto *item = m_window->findChild<QQuickItem *>(name);
    QVERIFY(item);
    // mapRectToScene gives window coordinates, however deep the item is nested.
    QCOMPARE(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())), geometry);
}

void MainWindowTest::closingIsRefusedAndAsksToExit()
{
    QObject *actions = evaluate(QStringLiteral("getAppActionsSingleton()")).value<QObject *>();
    QVERIFY(actions);
    // Both QML names must reach one and the same object.
    QCOMPARE(actions, evaluate(QStringLiteral("AppActions")).value<QObject *>());
    QSignalSpy exitRequests(actions, SIGNAL(exitApp()));
    // The spy is invalid when the object has no such signal.
    QVERIFY(exitRequests.isValid());

    // QWindow::close returns false when the scene refuses the close.
    QVERIFY(!m_window->close());
    QCOMPARE(exitRequests.count(), 1);
    QVERIFY(m_window->isVisible());
}

void MainWindowTest::recoveryShortcutDoesNothingOnThisPlatform()
{
    auto *action = m_window->findChild<QObject *>(QStringLiteral("recoveryModeAction"));
    QVERIFY(action);
    QSignalSpy triggered(action, SIGNAL(triggered(QObject *)));
    QVERIFY(triggered.isValid());
    const bool before = evaluate(QStringLiteral("MainStore.recoveryMode")).toBool();

    // The key click goes through the active window, so the window is activated first.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTest::keyClick(m_window, Qt::Key_F12);
    QCOMPARE(triggered.count(), 1);
    // The shortcut fires once, yet the store's recovery mode stays as it was.
    QCOMPARE(evaluate(QStringLiteral("MainStore.recoveryMode")).toBool(), before);
}

QTEST_MAIN(MainWindowTest)

#include "tst_main_window.moc"
