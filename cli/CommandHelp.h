// Help for one command ("vexonctl help set", "vexonctl set --help") and the
// general help without the path the program was started by.
#pragma once

#include <QString>
#include <QStringList>

// The command names vexonctl knows, "help" among them.
QStringList commandNames();

// The help of the command `name` (list, show, set, edid, firmware, recover);
// empty for any other word.
QString commandHelp(const QString &name);

// Qt's generated help with "Usage: vexonctl" however the program was started.
QString generalHelp(QString generated, const QString &startedAs);
