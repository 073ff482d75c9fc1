// Runs one tst_*.qml file with the program's QML types registered, as the
// program does before its application object exists.
#include "AccessibilityAudit.h"
#include "QmlTypes.h"

#include <QQmlEngine>
#include <QtQuickTest>

namespace {
struct QmlTypeRegistration
{
    QmlTypeRegistration()
    {
        registerProgramQmlTypes();
        qmlRegisterType<AccessibilityAudit>("Vexon.Testing", 1, 0, "AccessibilityAudit");
    }
} registration;
} // namespace

class Setup : public QObject
{
    Q_OBJECT
};

QUICK_TEST_MAIN_WITH_SETUP(vexon_qml, Setup)

#include "qml_test_main.moc"
