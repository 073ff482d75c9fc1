// Intel HEX files, as the capture library takes them for a start in mode 2.
#pragma once

#include <QByteArray>
#include <QString>

// Why content is not a complete Intel HEX file, one sentence; empty when it is
// one: every line a record with a valid checksum, record types 00 to 05 only,
// at least one data record, and exactly one end-of-file record, the last line.
QString intelHexProblem(const QByteArray &content);
