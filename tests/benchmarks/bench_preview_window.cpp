// The real window on the default world (two devices streaming 1920x1080p60
// YUY2) under a virtual X server of its own, drawn with OpenGL: opens the
// preview of the first device and prints how many frames per second reach its
// video surface and the frame rate the device measured. Never fails on a timing.
#include "ActionCreatorBridge.h"
#include "DevicePreview.h"
#include "EngineActions.h"
#include "QcapEngine.h"
#include "QmlTypes.h"
#include "Startup.h"
#include "VirtualDisplay.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTest>
#include <QWindow>

#include <cstdio>

namespace {

DevicePreview *openPreview(QObject *rootWindow)
{
    QObject *previews = rootWindow->findChild<QObject *>(QStringLiteral("previewWindows"));
    if (!previews || !QMetaObject::invokeMethod(previews, "open", Q_ARG(QVariant, QVariant(0))))
        return nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *preview = window->findChild<DevicePreview *>())
            return preview;
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    int seconds = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--seconds") == 0)
            seconds = qMax(1, QByteArray(argv[i + 1]).toInt());

    VirtualDisplay display;
    if (!display.isRunning())
        return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("QT_QUICK_BACKEND"); // video needs the OpenGL scene graph
    qunsetenv("VEXON_SIM_WORLD");
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    registerProgramQmlTypes();
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine qml;
    qml.load(startup::rootSceneAddress());
    if (qml.rootObjects().isEmpty())
        return 1;
    QObject *root = qml.rootObjects().constFirst();
    QVariant actions;
    QMetaObject::invokeMethod(root, "getAppActionsSingleton", Q_RETURN_ARG(QVariant, actions));
    EngineActions engineActions;
    if (!joinActionCreator(actions.value<QObject *>(), engineActions))
        return 1;
    auto *engine = new QcapEngine(engineActions, AudioPlayback::Off);
    engine->enumUsbDevices();

    DevicePreview *preview = nullptr;
    if (!QTest::qWaitFor([&] { return (preview = openPreview(root)) != nullptr; }, 20000))
        return 1;
    QTest::qWait(2000); // the stream settles and the first rate is measured
    const int shownBefore = preview->framesShown();
    QElapsedTimer timer;
    timer.start();
    QTest::qWait(seconds * 1000);
    const double shownPerSecond =
        (preview->framesShown() - shownBefore) * 1000.0 / double(timer.elapsed());
    std::printf("1920x1080p60 YUY2 in the preview window, %d s under Xvfb (OpenGL)\n", seconds);
    std::printf("  frames shown per second:     %6.1f (goal 60)\n", shownPerSecond);
    std::printf("  frame rate measured (fps):   %6s\n", qPrintable(preview->frameRate()));
    QMetaObject::invokeMethod(engine, "exitApp", Qt::BlockingQueuedConnection);
    return 0;
}
