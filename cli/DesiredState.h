// What an "apply" document asks of a fleet: entries of a match (a serial text,
// a hardware ID, both or neither) and the settings for every device it matches.
// The document's shape and its setting names are checked without a device; the
// values are checked against each matched device's model later.
#pragma once

#include "DeviceRecord.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DesiredState
{
public:
    // Reads the document at `path` once (a regular file of at most 1 MiB, or
    // standard input for "-") and checks it; nullopt with the reason, which
    // names where, otherwise.
    static std::optional<DesiredState> read(const QString &path, QString &problem);

    // The settings of every entry that matches the device, merged in order (a
    // later entry wins per setting); nullopt when no entry matches it.
    std::optional<QJsonObject> settingsFor(const DeviceRecord &device) const;
    // Whether an entry without a serial text matches a device that did not open
    // (its serial text is not known).
    bool matchesUnopened(const UnopenedDevice &device) const;
    // The serial texts the entries name, in order.
    QStringList serials() const;

private:
    // Checks the document's object; `path` names it in the sentences.
    static std::optional<DesiredState> fromObject(const QJsonObject &document, const QString &path,
                                                  QString &problem);
    struct Entry
    {
        QString serial;     // empty: any
        QString hardwareId; // empty: any
        QJsonObject settings;
    };
    static bool matchesHardwareId(const Entry &entry, const QString &hardwareId);

    QList<Entry> m_entries;
};
