// Checks an EDID file before it is written into a device, and reads what a
// person wants to know about it. The device takes 256 bytes; a monitor's EDID
// of one 128-byte block is valid too, and is extended when it is written.
#pragma once

#include <QByteArray>
#include <QString>

struct EdidTiming
{
    int width = 0;
    int height = 0;
    double refreshRate = 0; // frames per second
    bool interlaced = false;
};

struct EdidSummary
{
    bool valid = false;
    QString problem;      // one sentence saying why the block is refused
    QString manufacturer; // three letters
    QString productName;  // empty when the block names no product
    bool hasPreferredTiming = false;
    EdidTiming preferredTiming;
    // A source sends sound only to a sink whose EDID declares audio (the basic
    // audio flag or an audio data block) and HDMI (HDMI's vendor-specific block).
    bool declaresAudio = false;
    bool declaresHdmi = false;
    // A valid 128-byte EDID, which withHdmiAudioExtension makes 256 bytes.
    bool extendedWhenWritten = false;
};

// Size (128 or 256 bytes), header, the extension count matching the size, the
// checksums and the extension's tag (CTA-861); the rest is read only from an
// EDID that passes.
EdidSummary summariseEdid(const QByteArray &edid);

// The same for the file at path, read once; a file that cannot be read, or
// that holds another number of bytes, is refused with a sentence that says so.
// content receives the bytes read.
EdidSummary summariseEdidFile(const QString &path, QByteArray *content = nullptr);

// A valid 128-byte EDID as the 256 bytes the device takes: the block with its
// extension count set to 1 and its checksum corrected, then a CTA-861 block
// (revision 3) that keeps the capture device an HDMI sink with sound: basic
// audio, 2-channel LPCM at 32, 44.1 and 48 kHz with 16, 20 and 24 bits, and
// HDMI's vendor-specific block with physical address 1.0.0.0. Any other input
// comes back unchanged.
QByteArray withHdmiAudioExtension(const QByteArray &edid);

// The 256 bytes a device takes for an EDID file's content: 256 bytes as they
// are, a valid 128-byte EDID extended by withHdmiAudioExtension; empty for
// anything else.
QByteArray edidBlockToWrite(const QByteArray &content);

// Why a source sends a capture device with this EDID no sound ("no audio
// declared, HDMI declared: a capture device with this EDID receives no sound");
// empty when it declares both, or gains both when it is written.
QString edidSoundWarning(const EdidSummary &summary);

// The block behind a hex dump as edidHexDump writes it; empty unless it holds
// exactly one EDID block.
QByteArray edidFromHexDump(const QString &text);
