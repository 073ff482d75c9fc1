// x11-close-window TITLE: asks the window titled TITLE on $DISPLAY to close,
// as a window manager's close button does. Used by the run script to end the
// program under a virtual X server. Exits 1 when no such window shows up.
#include "X11Windows.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
constexpr int waitForWindowMs = 30000;
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: x11-close-window TITLE\n";
        return 2;
    }
    X11Windows x11;
    if (!x11.isOpen()) {
        QTextStream(stderr) << "x11-close-window: cannot open the X display\n";
        return 1;
    }
    return x11.closeWindowTitled(arguments.at(1), waitForWindowMs) ? 0 : 1;
}
