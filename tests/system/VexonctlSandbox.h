// A sandbox for vexonctl runs: a journal of every library call, optionally a
// world of its own, and the device setting writes read back from the journal.
#pragma once

#include "ProgramSandbox.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

inline const QString vexonctl = QStringLiteral(VEXONCTL_PROGRAM);

// Fails the running test when the file cannot be written whole.
void writeFile(const QString &path, const QByteArray &content);

// A device of a world file.
QJsonObject device(const QString &hardwareId, const QString &description, const QString &serial,
                   bool failOpen = false);

class CtlSandbox : public ProgramSandbox
{
public:
    explicit CtlSandbox(const QJsonArray &devices = QJsonArray());

    QString journalPath() const { return filePath(QStringLiteral("journal.log")); }

    FinishedProgram ctl(const QStringList &arguments) { return run(vexonctl, arguments); }

    // Every write of a device setting, "DEVICE VALUES [BYTES]", in call order;
    // the slot selection of the EDID read that opening a device makes is left out.
    QStringList writes() const;
};
