// Checks a 256-byte EDID file before it is written into a device, and reads
// what a person wants to know about it.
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
};

// Size, header, both block checksums and the extension's tag (CTA-861); the
// rest is read only from a block that passes.
EdidSummary summariseEdid(const QByteArray &block);

// The same for the file at path; a file that cannot be read, or that holds
// another number of bytes, is refused with a sentence that says so.
EdidSummary summariseEdidFile(const QString &path);

// The block behind a hex dump as edidHexDump writes it; empty unless it holds
// exactly one EDID block.
QByteArray edidFromHexDump(const QString &text);
