/*
 * Builds the plan for a "set" by comparing the device's current settings with those of a copy that
 * has taken every requested change. Each requested setting becomes a step holding its current and
 * requested value. Requests whose value differs are copied into the writes, so those are the only
 * ones passed on to be written. Settings in kept are added as unchanged steps, in setting::all
 * order, and json() leaves out every step that changes nothing.
 */
#include "SettingPlan.h"

#include "DeviceReport.h"
#include "SettingChoices.h"
#include "SettingWrites.h"

#include <QJsonArray>

#include <algorithm>

namespace {

QString valueText(const QJsonValue &value)
{
    // A setting the device did not answer is null in the report and reads as "unknown"; any other
    // value goes through its variant, so 50 reads "50".
    if (value.isNull())
        return QStringLiteral("unknown");
    return value.toVariant().toString();
}

} // namespace

SettingPlan::SettingPlan(const DeviceRecord &device, const SettingChanges &requested)
    : m_device(device)
{
    const DeviceRecord after = withChanges(device, requested);
    const QJsonObject now = report::settings(device);
    const QJsonObject then = report::settings(after);
    const auto differs = [&](const char *key) {
        const QString setting = QLatin1String(key);
        // A setting whose read went unanswered counts as differing, so it is written even when
        // both reports happen to agree.
        return device.unanswered.contains(setting) || now.value(setting) != then.value(setting);
    };
    const auto step = [&](const char *key, bool differ) {
        compare(QLatin1String(key), now.value(QLatin1String(key)), then.value(QLatin1String(key)),
                differ);
    };

    if (requested.edidIndex) {
        // The choice is known from the block the device holds: without one
        // (unanswered, or answered with nothing but zeros) any choice is
        // written. A custom EDID is the same only when all of its bytes are.
        const int index = *requested.edidIndex;
        const bool known = !device.edid.isEmpty() && !device.unanswered.contains(setting::edid);
        const bool differ = !known || device.preferredEdid != index ||
                            (index == 0 && device.edid != requested.edidBlock);
        // From is null when the block is not known, so the line reads "unknown"; to is the label
        // the index has in preferredEdidLabels.
        compare(setting::edid, known ? now.value(setting::edid) : QJsonValue(),
                preferredEdidLabels().value(index), differ);
        if (differ) {
            m_writes.edidIndex = requested.edidIndex;
            m_writes.edidFile = requested.edidFile;
            m_writes.edidBlock = requested.edidBlock;
        }
    }
    if (requested.audioInput) {
        const bool differ = differs("audio-input");
        step("audio-input", differ);
        if (differ)
            m_writes.audioInput = requested.audioInput;
    }
    if (requested.volume) {
        const bool differ = differs("volume");
        step("volume", differ);
        if (differ)
            m_writes.volume = requested.volume;
    }
    if (requested.transferPipe) {
        const bool differ = differs("transfer-pipe");
        step("transfer-pipe", differ);
        if (differ)
            m_writes.transferPipe = requested.transferPipe;
    }
    if (requested.name) {
        // The name the camera list shows now; a new name reaches it only once
        // the device is plugged in again, and until then it is written again.
        const bool differ = device.deviceName != *requested.name;
        // An empty name is shown as null, and so as "unknown".
        compare(QStringLiteral("name"),
                device.deviceName.isEmpty() ? QJsonValue() : QJsonValue(device.deviceName),
                *requested.name, differ);
        if (differ)
            m_writes.name = requested.name;
    }
    if (requested.output) {
        const bool differ = differs("output");
        step("output", differ);
        if (differ)
            m_writes.output = requested.output;
    }
    // Settings taken as the device holds them are listed too, in their place.
    const QStringList &order = setting::all;
    for (const QString &key : requested.kept) {
        const bool listed = std::any_of(m_steps.cbegin(), m_steps.cend(),
                                        [&](const Step &step) { return step.setting == key; });
        // A setting already compared above keeps its own step, and one outside setting::all has no
        // place to go, so neither is added.
        if (listed || !order.contains(key))
            continue;
        int at = 0;
        // Advances past each step whose setting comes earlier in setting::all, so the kept step
        // lands before the first one listed later; a step whose setting is not in the list has
        // index -1 and is always passed.
        while (at < m_steps.size() && order.indexOf(m_steps.at(at).setting) < order.indexOf(key))
            ++at;
        const QJsonValue held = now.value(key);
        // From and to are both the held value and changes is false, so the step prints as
        // "(unchanged)" and counts in neither json() nor changesAnything().
        m_steps.insert(at, {key, held, held, false});
    }
}

void SettingPlan::compare(const QString &setting, const QJsonValue &from, const QJsonValue &to,
                          bool differs)
{
    // Steps stay in call order, which is the order of the checks in the constructor, until kept
    // steps are placed among them.
    m_steps.append({setting, from, to, differs});
}

bool SettingPlan::changesAnything() const
{
    for (const Step &step : m_steps) {
        if (step.changes)
            return true;
    }
    return false;
}

QStringList SettingPlan::lines() const
{
    QStringList lines;
    for (const Step &step : m_steps) {
        if (!step.changes) {
            lines.append(
                QStringLiteral("%1: %2 (unchanged)").arg(step.setting, valueText(step.from)));
            continue;
        }
        QString line = QStringLiteral("%1: %2 -> %3")
                           .arg(step.setting, valueText(step.from), valueText(step.to));
        if (step.setting == QLatin1String("name"))
            line += QStringLiteral(" (the camera list shows a new name once the device is plugged "
                                   "in again; until then it is written again)");
        lines.append(line);
    }
    return lines;
}

QJsonObject SettingPlan::json() const
{
    QJsonArray changes;
    for (const Step &step : m_steps) {
        if (step.changes)
            changes.append(QJsonObject{{QStringLiteral("setting"), step.setting},
                                       {QStringLiteral("from"), step.from},
                                       {QStringLiteral("to"), step.to}});
    }
    // changed is false when every step is unchanged, and then changes is an empty array.
    return QJsonObject{{QStringLiteral("number"), m_device.number},
                       {QStringLiteral("serial"), m_device.serialText},
                       {QStringLiteral("changed"), !changes.isEmpty()},
                       {QStringLiteral("changes"), changes}};
}
