// The file-name rule of a normal firmware update.
#pragma once

#include <QString>

// A normal update takes only images whose path names them as this vendor's:
// "_Tarvell_" anywhere in it, folder names included, letter case kept.
bool isVendorFirmwarePath(const QString &path);
