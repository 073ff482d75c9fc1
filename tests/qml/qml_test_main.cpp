// Runs one tst_*.qml file with the program's QML types registered, as the
// program does before its application object exists.
#include "AccessibilityAudit.h"
#include "QmlTypes.h"
#include "qcap_sim_control.h"

#include <QQmlEngine>
#include <QtQuickTest>

namespace {
// Plugs a device into the simulated world, as a person plugs one in.
class SimulatedDevices : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void plug() { qcapsim::attach(qcapsim::DeviceSetup()); }
};

struct QmlTypeRegistration
{
    QmlTypeRegistration()
    {
        registerProgramQmlTypes();
        qmlRegisterType<AccessibilityAudit>("Vexon.Testing", 1, 0, "AccessibilityAudit");
        qmlRegisterType<SimulatedDevices>("Vexon.Testing", 1, 0, "SimulatedDevices");
    }
} registration;
} // namespace

class Setup : public QObject
{
    Q_OBJECT
};

QUICK_TEST_MAIN_WITH_SETUP(vexon_qml, Setup)

#include "qml_test_main.moc"
