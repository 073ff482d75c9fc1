// Firmware images before an update: the checks of an FX3 boot image ("img") and
// stamping the device's serial text into it, so the device keeps its serial
// number through the update.
//
// An FX3 boot image is a four-byte header ("CY", the image control byte, the
// image type), then sections (a length in words, a load address, that many data
// words), then an end-of-sections header (length 0 and the entry address), then
// a checksum word: the sum of all data words.
#pragma once

#include <QByteArray>
#include <QString>

// The kinds of firmware file, by the file name's suffix ("img", "hex", "bit",
// any letter case); any other suffix names no firmware file.
enum class FirmwareKind { NotFirmware, Image, IntelHex, Bitstream };

FirmwareKind firmwareKindOf(const QString &path);
// The suffix of a kind in lower case ("img", "hex", "bit"); empty for NotFirmware.
QString firmwareSuffix(FirmwareKind kind);

// What the checks found out about a firmware file.
struct FirmwareImageCheck
{
    bool ok = false; // the file may be handed to the capture library
    QString problem; // why not, one sentence; empty when ok
    FirmwareKind kind = FirmwareKind::NotFirmware;
    // False for an FPGA bitstream: the program cannot check its content, so the
    // user is told so before it is sent.
    bool contentChecked = true;
    int sections = 0; // sections before the end-of-sections header
    // Position of the serial descriptor's first character (the last descriptor
    // pattern that lies inside one section's data), -1 when the image has none.
    qint64 serialDescriptor = -1;
    QString serialText; // the descriptor's character low bytes, up to the first zero
    quint32 checksum = 0;
};

// The largest "img" file: the controller's three memories hold 536 KiB, so a
// larger file cannot be a sound image and is not read at all.
constexpr qint64 largestImageFile = 1024 * 1024;

// Checks an FX3 boot image: its header names a plain code image with checksum;
// it has sections, each inside one of the controller's memories and none
// overlapping another; its entry address lies in instruction or system memory;
// the section list ends exactly at its end and the checksum word is the sum of
// the data words.
FirmwareImageCheck checkFirmwareImage(const QByteArray &image);

// Only "img" files (suffix compared ignoring case) are FX3 boot images that the
// update stamps; "bit" and "hex" files go to the library as they are.
bool isStampedImageFile(const QString &path);

// The pre-flight of a file the user chose: reads it once (see FirmwareFile.h)
// and checks what it read by its kind.
FirmwareImageCheck checkFirmwareFile(const QString &path);

// Writes the serial text into the low bytes of the image's serial descriptor and
// sets the checksum word to the new sum. An image the checks refuse, or one
// without a descriptor, is left exactly as it was. Returns whether it stamped.
bool stampSerial(QByteArray &image, const QString &serialText);
