// Runs one tst_*.qml file with the Flux kit registered, as the program does
// before its application object exists.
#include "QuickFlux.h"
#include "DeviceRules.h"

#include <QtQuickTest>

namespace {
struct FluxRegistration
{
    FluxRegistration()
    {
        registerQuickFluxTypes();
        registerDeviceRules();
    }
} registration;
} // namespace

class Setup : public QObject
{
    Q_OBJECT
};

QUICK_TEST_MAIN_WITH_SETUP(vexon_qml, Setup)

#include "qml_test_main.moc"
