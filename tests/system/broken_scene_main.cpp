// The program with a root scene that fails to load: the same start-up, pointed
// at a broken document compiled in beside the real ones.
#include "Startup.h"

int main(int argc, char *argv[])
{
    return startup::run(argc, argv, QUrl(QStringLiteral("qrc:/broken-scene/main.qml")));
}
