// The supported device table: the hardware IDs the program opens and the
// capture-library model name each one opens under.
#pragma once

#include <QString>
#include <QStringList>

// The model name a supported hardware ID opens under; empty for any other text
// (lower-case IDs included).
QString supportedModelName(const QString &hardwareId);

// Every supported hardware ID, in the table's order.
QStringList supportedHardwareIds();
