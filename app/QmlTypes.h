// Every QML type the program's documents import: the Flux kit and the program's
// own helpers. Registered before the application object exists.
#pragma once

void registerProgramQmlTypes();
