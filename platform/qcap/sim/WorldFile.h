// Reading a world description (JSON). Every problem is refused with a message
// that names the source and what is wrong.
#pragma once

#include "qcap_sim_control.h"

namespace qcapsim {

constexpr qint64 MaximumWorldFileSize = 16 * 1024 * 1024;

bool parseWorldJson(const QByteArray &json, const QString &source, QList<DeviceSetup> *devices,
                    QString *error);
// The file's bytes, read once; refused when it cannot be opened or is too large.
bool readWorldBytes(const QString &path, QByteArray *content, QString *error);
bool readWorldFile(const QString &path, QList<DeviceSetup> *devices, QString *error);

} // namespace qcapsim
