// The yardstick of the start-up benchmark: a plain Qt Quick Controls 2 window
// of the tool's size, with the tool's application attributes and a few
// ordinary controls. It ends when its window is closed.
#include "DisplayAttributes.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    setDisplayAttributes();
    QGuiApplication application(argc, argv);

    QQmlApplicationEngine qmlEngine;
    qmlEngine.load(QUrl(QStringLiteral("qrc:/bare/bare_window.qml")));
    if (qmlEngine.rootObjects().isEmpty())
        return -1;
    return application.exec();
}
