// Device ids during a search: each supported device the listing reports is
// opened under the next id, counting from 0, and a device a recovery brings
// back takes the id after those. The window's store, the command line and the
// engine all count by these rules, so they agree on every id.
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// What a search asks the engine to open for one listed device.
struct DeviceOpening
{
    int id = 0;
    QString hardwareId;
    QString modelName;
    // The device's number among its model's devices: its id, as devices are
    // opened in the listing's order.
    int deviceNumber = 0;
};

// The opening for a listed hardwareId after `handedOut` ids went out in this
// search; none for a device that is not supported, which uses up no id.
std::optional<DeviceOpening> openingForListedDevice(const QString &hardwareId, int handedOut);

// The id of the device a recovery brings back: the next free one, so the
// devices already listed keep theirs. It is used up even when the recovery fails.
int recoveredDeviceId(int handedOut);

// Whether id is a whole number below `handedOut`, that is an id of this search;
// results for an id of an earlier search are stale.
bool isHandedOutId(const QVariant &id, int handedOut);
