// A firmware file read once: the bytes that were checked travel with the check,
// so what reaches a device is exactly what was checked.
#pragma once

#include "FirmwareImage.h"

#include <QByteArray>

struct FirmwareFile
{
    QByteArray content; // empty unless the check passed
    FirmwareImageCheck check;
};

// The largest FPGA bitstream taken.
constexpr qint64 largestBitstreamFile = 64 * 1024 * 1024;
// Intel HEX spends more than twice the bytes of the image it describes.
constexpr qint64 largestIntelHexFile = 4 * largestImageFile;

// Reads the file at path once, as a regular file within its kind's size limit,
// and checks the bytes by its kind: an FX3 boot image ("img") by its structure,
// an Intel HEX file ("hex") record by record, an FPGA bitstream ("bit") only for
// being neither empty nor plain text. Any other suffix is refused unread.
FirmwareFile readFirmwareFile(const QString &path);

// The boot loader runs nothing but an FX3 boot image: a recovery takes only an
// "img" file, whatever a check of the file itself would say.
bool recoveryTakes(FirmwareKind kind);
