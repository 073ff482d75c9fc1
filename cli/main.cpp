// vexonctl: lists, inspects, configures, checks and updates the devices from
// scripts, through the same engine as the window.
#include "CommandParser.h"

#include <QCoreApplication>
#include <QLoggingCategory>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vexonctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VEXON_VERSION));
    // The engine's diagnostic lines stay out of a script's way unless asked for
    // with QT_LOGGING_RULES.
    QLoggingCategory::setFilterRules(QStringLiteral("vexon.*.debug=false"));
    return runCommandLine(QCoreApplication::arguments());
}
