// The settings a "set" asks for, each checked against the device before
// anything is written; one invalid value and nothing is.
#pragma once

#include "DeviceRecord.h"
#include "EdidSummary.h"
#include "FixedResolution.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// A custom EDID's bytes in hex, as "show --json" gives them beside "edid": "Custom".
inline const QString edidDataKey = QStringLiteral("edidData");

struct SettingChanges
{
    std::optional<int> edidIndex;
    // For index 0: the EDID file given (empty when the bytes came as edidData),
    // and the 256 bytes to write, checked and a 128-byte EDID extended.
    QString edidFile;
    QByteArray edidBlock;
    std::optional<unsigned> audioInput;
    std::optional<int> volume;
    std::optional<unsigned> transferPipe;
    std::optional<QString> name;
    std::optional<FixedResolution> output;
    // Settings given with the value the device holds now, taken as they are
    // though they could not be written as given (an "off" output on firmware
    // without a fixed output, an EDID the device shows as unknown): nothing is
    // written for them, and a plan lists them unchanged.
    QStringList kept;
};

// The device as it reads once it has taken every change: a setting it takes is
// known again, even if its earlier read went unanswered.
DeviceRecord withChanges(DeviceRecord device, const SettingChanges &changes);

// A "show --json" document's settings object, or the object itself.
QJsonObject settingsObject(const QJsonObject &object);

// Checks, without a device, that every SETTING=VALUE argument has that form
// and that every key there and in the settings object names a setting.
bool checkSettingKeys(const QStringList &arguments, const QJsonObject &object, QString &problem);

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
    bool parse(const QString &key, const QJsonValue &value, const QString &text);
    // True on the model that takes an EDID; fails with the reason on others.
    bool deviceTakesEdid();
    bool setEdid(const QString &value);
    bool setEdidData(const QString &hex);
    // Takes a checked EDID (a valid 128-byte one extended); source names it.
    bool takeEdid(const QByteArray &content, const EdidSummary &summary, const QString &source);
    bool setAudioInput(const QJsonValue &value);
    bool setVolume(const QJsonValue &value);
    bool setTransferPipe(const QString &value);
    bool setName(const QString &value);
    bool setOutput(const QString &value);

    const DeviceRecord &m_device;
    bool m_force;
    bool m_edidDataGiven = false; // the settings object carries a custom EDID's bytes
    QStringList m_seen;
    SettingChanges m_changes;
    QString m_problem;
};
