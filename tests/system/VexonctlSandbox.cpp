/*
 * Builds sandboxes for runs of the control tool. The journal is always switched on, a world file
 * is written only when devices are given, and writes() filters the journal back into the device
 * setting writes.
 */
#include "VexonctlSandbox.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // On failure QVERIFY and QCOMPARE return from this function only, so the calling test goes on
    // unless it checks for the failure.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QJsonObject device(const QString &hardwareId, const QString &description, const QString &serial,
                   bool failOpen)
{
    return {{QStringLiteral("hardwareId"), hardwareId},
            {QStringLiteral("description"), description},
            {QStringLiteral("serial"), serial},
            {QStringLiteral("failOpen"), failOpen}};
}

CtlSandbox::CtlSandbox(const QJsonArray &devices)
{
    setEnvironment(QStringLiteral("VEXON_SIM_JOURNAL"), journalPath());
    // Without devices no world file is written, and the programs get no world from this sandbox.
    if (devices.isEmpty())
        return;
    useWorld(QJsonDocument(QJsonObject{{QStringLiteral("devices"), devices}}).toJson());
}

QStringList CtlSandbox::writes() const
{
    const QStringList lines = QString::fromLatin1(fileContent(journalPath())).split('\n');
    QStringList found;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(' ', Qt::SkipEmptyParts);
        // Skips anything that is not a set call, calls on device -1, and system-wide sets.
        if (fields.size() < 3 || !fields.at(0).startsWith(QLatin1String("QCAP_SET_")) ||
            fields.at(1) == QLatin1String("device=-1") ||
            fields.at(0).startsWith(QLatin1String("QCAP_SET_SYSTEM")))
            continue;
        // An EDID read shows up as a values=978,1 set whose line two below reads a custom
        // property; the skipped next line is its second set.
        const bool readsEdid =
            fields.at(2) == QLatin1String("values=978,1") && i + 2 < lines.size() &&
            lines.at(i + 2).startsWith(QLatin1String("QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX"));
        if (readsEdid) {
            ++i; // and its 968
            continue;
        }
        // mid(7) strips "device=" and "values=", e.g. "device=2 values=5,1" gives "2 5,1"; mid(6)
        // strips the six-character prefix of the bytes field.
        QString write = fields.at(1).mid(7) + ' ' + fields.at(2).mid(7);
        if (fields.size() > 3)
            write += ' ' + fields.at(3).mid(6);
        found.append(write);
    }
    return found;
}
