#include "FirmwareFileCheck.h"

#include "FirmwareImage.h"

bool FirmwareFileCheck::isAcceptable(const QString &path) const
{
    return checkFirmwareFile(path).ok;
}
