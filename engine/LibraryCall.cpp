/*
 * Turns a library result into pass or fail and logs each failure with the call's name and, for a
 * non-negative id, the device.
 */
#include "LibraryCall.h"

#include "EngineLog.h"

bool checked(QRESULT result, const char *call, int deviceId)
{
    if (succeeded(result))
        return true;
    const QString device =
        deviceId >= 0 ? QStringLiteral(" for device %1").arg(deviceId) : QString();
    qCDebug(lcEngine).noquote().nospace()
        << call << " failed" << device << " with result " << result;
    return false;
}
