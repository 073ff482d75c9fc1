// What a "set" would change: each requested setting with the device's current
// value and the one asked for, and the changes left once equal values are
// dropped, so a run that repeats the device's own state writes nothing.
#pragma once

#include "DeviceRecord.h"
#include "SettingChanges.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

class SettingPlan
{
public:
    SettingPlan(const DeviceRecord &device, const SettingChanges &requested);

    struct Step
    {
        QString setting;
        QJsonValue from; // null when the device did not answer it
        QJsonValue to;
        bool changes = false;
    };
    const QList<Step> &steps() const { return m_steps; }
    // The requested changes without those the device already has.
    const SettingChanges &writes() const { return m_writes; }
    bool changesAnything() const;

    // "volume: 50 -> 80" or "volume: 50 (unchanged)", one line per setting.
    QStringList lines() const;
    // {"number", "serial", "changed", "changes": [{"setting", "from", "to"}]}.
    QJsonObject json() const;

private:
    void compare(const QString &setting, const QJsonValue &from, const QJsonValue &to,
                 bool differs);

    const DeviceRecord &m_device;
    QList<Step> m_steps;
    SettingChanges m_writes;
};
