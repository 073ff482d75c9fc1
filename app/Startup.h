// The program's start-up and main loop, kept apart from the entry point so that
// every build of the program runs the same steps.
#pragma once

#include <QUrl>

namespace startup {

// The application name and the root window's title: a later start finds the
// running window by it, so the two must stay equal.
extern const char applicationTitle[];

// "qrc:/desktop/qml/main.qml", the compiled-in root window.
QUrl rootSceneAddress();

// Runs the tool with the root window loaded from `rootScene`. Returns -1 when
// another instance runs or start-up fails, otherwise the event loop's result.
int run(int argc, char *argv[], const QUrl &rootScene);

} // namespace startup
