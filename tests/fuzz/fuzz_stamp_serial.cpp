// Feeds arbitrary images and serial texts to the serial stamping: it must stay
// inside the image, keep its size, and leave an image it refuses untouched.
#include "FirmwareImage.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how many of the following bytes form the serial.
    const size_t serialSize = data[0] % 20;
    if (size < 1 + serialSize)
        return 0;
    const QString serial =
        QString::fromLatin1(reinterpret_cast<const char *>(data + 1), int(serialSize));
    const QByteArray original(reinterpret_cast<const char *>(data + 1 + serialSize),
                              int(size - 1 - serialSize));

    QByteArray image = original;
    const bool stamped = stampSerial(image, serial);
    if (image.size() != original.size() || (!stamped && image != original))
        __builtin_trap();
    return 0;
}
