// A device as text and as JSON. The settings object uses the names and values
// that "set" takes, so "show --json" output can be fed to "set --from".
#pragma once

#include "DeviceRecord.h"

#include <QJsonObject>
#include <QStringList>

namespace report {

// "Vexon HD+ (22.07.12) [VXH220]", as the window lists the device.
QString listName(const DeviceRecord &device);

// number, name, hardwareId, serial, signal.
QJsonObject listEntry(const DeviceRecord &device);
// The list entry's fields separated by tabs.
QString listLine(const DeviceRecord &device);

// "Device 1 (hardware ID 4F195301) did not open."
QString unopenedSentence(const UnopenedDevice &device);

// Everything the window shows, plus the input format and the settings.
QJsonObject details(const DeviceRecord &device);
QStringList detailLines(const DeviceRecord &device);

// edid (only for the model that offers it), audio-input, volume, transfer-pipe, output.
QJsonObject settings(const DeviceRecord &device);

// The preferred EDID's label as the Settings page shows it.
QString preferredEdidLabel(const DeviceRecord &device);

} // namespace report
