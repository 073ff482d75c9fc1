// What "vexonctl metrics" prints: what the roster read of the devices, as the
// vexon_* gauges. A reading that did not come is left out, never filled in.
#pragma once

#include "DeviceRecord.h"

#include <QList>
#include <QStringList>

namespace deviceMetrics {

// vexon_up 0 alone: the devices could not be read.
QStringList unread();

struct Exposition
{
    QStringList lines;
    // Opened devices left out because no serial text names them alone (none
    // was read, or another device reports the same): every series of a device
    // is told apart by it, and two equal series would spoil the whole file.
    QList<int> unnamed;
};

// vexon_up 1, then the gauges of the opened devices and of those that did not open.
Exposition read(const QList<DeviceRecord> &devices, const QList<UnopenedDevice> &unopened);

} // namespace deviceMetrics
