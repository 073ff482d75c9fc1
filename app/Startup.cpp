#include "Startup.h"

#include "ActionCreatorBridge.h"
#include "DeviceLock.h"
#include "DisplayAttributes.h"
#include "EngineActions.h"
#include "FramePacer.h"
#include "OsServices.h"
#include "QcapEngine.h"
#include "QmlTypes.h"
#include "SingleInstanceApp.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QVariant>
#include <QWindow>

#include <cstdio>

Q_LOGGING_CATEGORY(lcApp, "vexon.app")

namespace startup {

const char applicationTitle[] = "Tarvell Vexon+ configuration tool";

namespace {

const char organisationName[] = "Tarvell";

void prepareApplicationClass()
{
    setDisplayAttributes();
    // When a new character first appears, the text glyph cache grows its texture.
    // Qt's usual way to copy the old texture compiles a shader, which costs about
    // 50 ms under a software OpenGL (virtual machines, remote desktops); this way
    // keeps a CPU copy of the small glyph texture and uploads it again. A
    // setting of the user's own wins.
    if (!qEnvironmentVariableIsSet("QML_USE_GLYPHCACHE_WORKAROUND"))
        qputenv("QML_USE_GLYPHCACHE_WORKAROUND", "1");

    QCoreApplication::setApplicationName(QString::fromUtf8(applicationTitle));
    QCoreApplication::setApplicationVersion(QStringLiteral(VEXON_VERSION));
    QCoreApplication::setOrganizationName(QString::fromLatin1(organisationName));
}

QObject *fetchActionCreator(QObject *rootWindow)
{
    QVariant actions;
    QMetaObject::invokeMethod(rootWindow, "getAppActionsSingleton", Qt::AutoConnection,
                              Q_RETURN_ARG(QVariant, actions));
    // Takes the pointer directly when the variant holds an object pointer,
    // otherwise converts; a failed conversion gives null.
    return actions.value<QObject *>();
}

// Waits for the devices behind the change notice, as a changing vexonctl does, so
// that a watching vexonctl steps aside instead of keeping the window waiting.
bool waitForDevices(DeviceLock &lock)
{
    qCInfo(lcApp) << "waiting for vexonctl to finish with the devices";
    DeviceLock notice(DeviceLock::changeNoticePath());
    if (!notice.open() || !notice.take(DeviceLock::Mode::Exclusive)) {
        qCCritical(lcApp).noquote() << notice.problem();
        return false;
    }
    if (lock.take(DeviceLock::Mode::Exclusive))
        return true;
    qCCritical(lcApp).noquote() << lock.problem();
    return false;
}

// The window drives the devices for its whole run, so it holds the machine's
// device lock alone; a vexonctl that finds the window running does nothing. A
// vexonctl that is changing devices (a firmware update) is waited for.
bool holdDevices(DeviceLock &lock)
{
    const DeviceLock::Attempt attempt =
        lock.open() ? lock.tryTake(DeviceLock::Mode::Exclusive) : DeviceLock::Attempt::Failed;
    if (attempt == DeviceLock::Attempt::Busy)
        return waitForDevices(lock);
    if (attempt == DeviceLock::Attempt::Failed)
        qCCritical(lcApp).noquote() << lock.problem();
    return attempt == DeviceLock::Attempt::Taken;
}

} // namespace

QUrl rootSceneAddress()
{
    return QUrl(QStringLiteral("qrc:/") + QStringLiteral("desktop") +
                QStringLiteral("/qml/main.qml"));
}

int run(int argc, char *argv[], const QUrl &rootScene)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    // Lives until run returns, so the marker exists for the whole run.
    SingleInstanceApp guard;
    if (!guard.isFirstInstance(QString::fromUtf8(applicationTitle))) {
        qCDebug(lcApp) << "another instance is running or the instance marker failed";
        return -1;
    }
    DeviceLock devices;
    if (!holdDevices(devices))
        return -1;

    prepareApplicationClass();
    registerProgramQmlTypes();
    QGuiApplication application(argc, argv);
    FramePacer::paceEveryQuickWindow();

    QQmlApplicationEngine qmlEngine;
    qmlEngine.load(rootScene);
    if (qmlEngine.rootObjects().isEmpty()) {
        qCWarning(lcApp) << "the root scene" << rootScene.toString() << "did not load";
        return -1;
    }
    QObject *rootWindow = qmlEngine.rootObjects().constFirst();
    if (auto *window = qobject_cast<QWindow *>(rootWindow))
        os::acceptRestoreRequests(window, guard.restoreAddress());

    EngineActions actions;
    if (!joinActionCreator(fetchActionCreator(rootWindow), actions)) {
        qCCritical(lcApp) << "the window's actions do not match the engine's; not starting";
        return -1;
    }
    // Lives until the process ends; the engine ends the loop on exitApp.
    auto *engine = new QcapEngine(actions, AudioPlayback::OnSignalLock);
    engine->enumUsbDevices();
    return application.exec();
}

} // namespace startup
