/*
 * An id is the count of ids handed out so far, so a listed device, its device number and a
 * recovered device all take that count.
 */
#include "DeviceIds.h"

#include "SupportedDevices.h"

#include <cmath>

std::optional<DeviceOpening> openingForListedDevice(const QString &hardwareId, int handedOut)
{
    const QString modelName = supportedModelName(hardwareId);
    if (modelName.isEmpty())
        return std::nullopt;
    return DeviceOpening{handedOut, hardwareId, modelName, handedOut};
}

int recoveredDeviceId(int handedOut)
{
    return handedOut;
}

bool isHandedOutId(const QVariant &id, int handedOut)
{
    switch (id.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        break;
    default:
        return false;
    }
    const double number = id.toDouble();
    // With 3 handed out, 2 and 2.0 pass while 2.5, -1 and 3 fail; NaN fails because it equals
    // nothing.
    return std::floor(number) == number && number >= 0 && number < handedOut;
}
