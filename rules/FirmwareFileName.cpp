/*
 * Marks a path as vendor firmware by a case-sensitive substring search.
 */
#include "FirmwareFileName.h"

bool isVendorFirmwarePath(const QString &path)
{
    return path.contains(QLatin1String("_Tarvell_"));
}
