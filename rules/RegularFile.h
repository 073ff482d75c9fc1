// Reading a file that must be a regular file of bounded size. The type is taken
// from the opened descriptor, never from the path, which could be swapped
// between the two; a FIFO or a device node is refused without a single read.
#pragma once

#include <QByteArray>
#include <QString>

struct RegularFileRead
{
    enum Result {
        Read,       // content holds the whole file
        CannotOpen, // missing, or not readable
        NotRegular, // a directory, FIFO, device node or socket
        TooLarge,   // more than the limit: content is empty
        ReadError,
    };
    Result result = CannotOpen;
    QByteArray content;
};

// Reads the file at path when it is a regular file of at most limit bytes; a
// file whose size says it is larger is not read at all, and never more than
// limit + 1 bytes are read.
RegularFileRead readRegularFile(const QString &path, qint64 limit);
