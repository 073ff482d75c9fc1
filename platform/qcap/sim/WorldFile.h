// Reading a world description (JSON). Every problem is refused with a message
// that names the source and what is wrong.
#pragma once

#include "qcap_sim_control.h"

namespace qcapsim {

bool parseWorldJson(const QByteArray &json, const QString &source, QList<DeviceSetup> *devices,
                    QString *error);
bool readWorldFile(const QString &path, QList<DeviceSetup> *devices, QString *error);

} // namespace qcapsim
