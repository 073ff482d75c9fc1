// Firmware images before an update: the pre-flight check of an FX3 boot image
// ("img") and stamping the device's serial text into it, so the device keeps
// its serial number through the update.
//
// An FX3 boot image is a four-byte header, then sections (a length in words, a
// load address, that many data words), then an end-of-sections header (length
// 0 and the entry address), then a checksum word: the sum of all data words.
#pragma once

#include <QByteArray>
#include <QString>

// The kinds of firmware file, by the file name's suffix ("img", "hex", "bit",
// any letter case); any other suffix names no firmware file.
enum class FirmwareKind { NotFirmware, Image, IntelHex, Bitstream };

FirmwareKind firmwareKindOf(const QString &path);

// What the pre-flight found out about an image.
struct FirmwareImageCheck
{
    bool ok = false;  // the image may be handed to the capture library
    QString problem;  // why not, one sentence; empty when ok
    FirmwareKind kind = FirmwareKind::NotFirmware;
    // False for an FPGA bitstream: the program cannot check its content, so the
    // user is told so before it is sent.
    bool contentChecked = true;
    int sections = 0; // sections before the end-of-sections header
    // Position of the serial descriptor's first character (the last descriptor
    // pattern in the image), -1 when the image has none.
    qint64 serialDescriptor = -1;
    QString serialText; // the descriptor's character low bytes, up to the first zero
    quint32 checksum = 0;
};

// Checks the structure of an FX3 boot image: the section list lies inside it and
// ends exactly at its end, the checksum word is the sum of the data words, and
// a serial descriptor, when there is one, lies inside one section's data.
FirmwareImageCheck checkFirmwareImage(const QByteArray &image);

// Only "img" files (suffix compared ignoring case) are FX3 boot images that the
// update stamps; "bit" and "hex" files go to the library as they are.
bool isStampedImageFile(const QString &path);

// The pre-flight of a file the user chose: an "img" file is read and checked;
// any other file only has to be readable.
FirmwareImageCheck checkFirmwareFile(const QString &path);

// Writes the serial text into the low bytes of the image's serial descriptor and
// sets the checksum word to the new sum. An image the pre-flight refuses, or one
// without a descriptor, is left exactly as it was. Returns whether it stamped.
bool stampSerial(QByteArray &image, const QString &serialText);

struct StampOutcome
{
    enum Result {
        Stamped,      // the file now carries the serial text
        NoDescriptor, // a sound image without a descriptor: handed over unchanged
        Refused,      // unreadable or malformed: must not reach the device
        NotSaved,     // sound, but the stamped image could not be written back
    };
    Result result = Refused;
    QString problem; // one sentence for Refused and NotSaved

    // Whether the image may now be handed to the capture library.
    bool mayUpdate() const { return result == Stamped || result == NoDescriptor; }
};

// Stamps the image file at path. The new content replaces the old in one step,
// keeping the file's permissions, so the file is always the old image or the
// new one, never a mix.
StampOutcome stampSerialIntoImage(const QString &serialText, const QString &path);
