// Helpers for the 256-byte EDID blocks: comparison, hex dump, and the
// built-in EDID files that ship in the folder "bin" beside the program.
#pragma once

#include <QByteArray>
#include <QString>

// Size of every EDID block the device stores: two 128-byte EDID blocks.
constexpr int edidBlockSize = 256;
// Preferred-EDID indexes: 0 is a user file, 1..10 have a built-in file.
constexpr int firstBuiltInEdidIndex = 1;
constexpr int lastBuiltInEdidIndex = 10;

// Equal length and equal bytes, letter case ignored for ASCII and Latin-1 letters.
bool edidBlocksEqual(const QByteArray &a, const QByteArray &b);

// Two upper-case hex digits and a space per byte.
QString edidHexDump(const QByteArray &block);

// The built-in file name of a preferred-EDID index 1..10; empty for any other index.
QString builtInEdidFileName(int index);

// The folder that holds the built-in files: the program's directory + "/bin".
QString builtInEdidFolder();

// Whether the file fileName in folder holds block (see edidBlocksEqual). A
// missing file, or one of another size, never matches.
bool edidFileMatches(const QString &folder, const QString &fileName, const QByteArray &block);

// The first index 1..10 whose built-in file in folder holds block, or 0.
int builtInEdidIndex(const QString &folder, const QByteArray &block);

// Reads a whole file of exactly `size` bytes; empty when it cannot be opened or
// has another size. Never reads more than one byte past `size`.
QByteArray readFileOfExactSize(const QString &path, int size);
