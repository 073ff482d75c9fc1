// Runs one tst_*.qml file with the program's QML types registered, as the
// program does before its application object exists.
#include "QmlTypes.h"

#include <QtQuickTest>

namespace {
struct QmlTypeRegistration
{
    QmlTypeRegistration() { registerProgramQmlTypes(); }
} registration;
} // namespace

class Setup : public QObject
{
    Q_OBJECT
};

QUICK_TEST_MAIN_WITH_SETUP(vexon_qml, Setup)

#include "qml_test_main.moc"
