// The settings a "set" asks for, each checked against the device before
// anything is written; one invalid value and nothing is.
#pragma once

#include "DeviceRecord.h"
#include "FixedResolution.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

struct SettingChanges
{
    std::optional<int> edidIndex;
    QString edidFile;     // for index 0
    QByteArray edidBlock; // the checked content of edidFile
    std::optional<unsigned> audioInput;
    std::optional<int> volume;
    std::optional<unsigned> transferPipe;
    std::optional<QString> name;
    std::optional<FixedResolution> output;
};

class SettingParser
{
public:
    // force: take an EDID file that fails the EDID check (its size still must be right).
    SettingParser(const DeviceRecord &device, bool force);

    // One SETTING=VALUE argument.
    bool addArgument(const QString &argument);
    // A settings object: a "show --json" document (its "settings") or a subset of one.
    bool addObject(const QJsonObject &object);
    // One setting with its value, a text or a number.
    bool add(const QString &key, const QJsonValue &value);

    // Why the last add failed, in one sentence.
    QString problem() const { return m_problem; }
    const SettingChanges &changes() const { return m_changes; }

private:
    bool fail(const QString &problem);
    bool setEdid(const QString &value);
    bool setAudioInput(const QJsonValue &value);
    bool setVolume(const QJsonValue &value);
    bool setTransferPipe(const QString &value);
    bool setName(const QString &value);
    bool setOutput(const QString &value);

    const DeviceRecord &m_device;
    bool m_force;
    QStringList m_seen;
    SettingChanges m_changes;
    QString m_problem;
};
