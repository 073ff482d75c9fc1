// Stamping a device's serial text into an FX3 boot image before an update, so
// the device keeps its serial number through it.
#pragma once

#include <QByteArray>
#include <QString>

// Writes the low bytes of the image's serial-number string descriptor (the last
// one in the image) from serialText and corrects the checksum in the last four
// bytes. Returns false and leaves the image as it was when it has no descriptor,
// or when the descriptor or a section would run past the end of the image.
bool stampSerial(QByteArray &image, const QString &serialText);

// Stamps the image file at path in place. A file that cannot be opened for
// reading and writing, or that stampSerial leaves alone, is not touched; the
// new content replaces the old in one step, so the file is never half written.
void stampSerialIntoImage(const QString &serialText, const QString &path);
