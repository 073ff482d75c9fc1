/*
 * Reads and checks an apply document, then says which settings each device should get. read loads
 * the JSON object from the path and hands it to fromObject. fromObject walks "devices" entry by
 * entry and stops at the first structural problem, recording it as one sentence naming the file
 * and the place, such as "devices[2].match.serial". Each accepted entry keeps its match texts and
 * its settings object, in document order. settingsFor, matchesUnopened and serials then answer
 * questions about devices from those entries alone; an empty match text means "any".
 */
#include "DesiredState.h"

#include "SettingChanges.h"
#include "SettingWrites.h"
#include "SettingsText.h"
#include "Suggestion.h"

#include <QJsonArray>

namespace {

const QString devicesKey = QStringLiteral("devices");
const QString matchKey = QStringLiteral("match");
const QString settingsKey = QStringLiteral("settings");
const QString serialKey = QStringLiteral("serial");
const QString hardwareIdKey = QStringLiteral("hardwareId");

// Checks one document, naming the place of the first problem found.
class DocumentCheck
{
public:
    explicit DocumentCheck(const QString &path) : m_path(path) {}

    QString problem() const { return m_problem; }

    // Always returns false, so a check can end with "return fail(...)". Each call overwrites the
    // stored sentence, but callers stop at the first false, so the kept sentence is the first
    // problem. Example: "In site.json, devices[0].match.serial is not a text."
    bool fail(const QString &where, const QString &what)
    {
        m_problem = QStringLiteral("In %1, %2 %3").arg(m_path, where, what);
        return false;
    }

    // Every key of `object` is one of `known`; `holder` says what holds them.
    bool onlyKeys(const QJsonObject &object, const QString &where, const QStringList &known,
                  const QString &holder)
    {
        // Only the first unknown key is reported, together with the accepted keys and any close
        // spelling.
        for (const QString &key : object.keys()) {
            if (!known.contains(key))
                return fail(where, QStringLiteral("has the unknown key \"%1\"; %2 holds %3.%4")
                                       .arg(key, holder, known.join(QStringLiteral(" and ")),
                                            didYouMean(key, known)));
        }
        return true;
    }

    // A match's serial text or hardware ID: absent, or a text that is not empty.
    bool matchText(const QJsonObject &match, const QString &key, const QString &where,
                   QString &text)
    {
        // An absent key leaves `text` untouched, and it stays empty: the match then places no
        // condition on that field. A key given as "" is refused rather than read as "any".
        const QJsonValue value = match.value(key);
        if (value.isUndefined())
            return true;
        if (!value.isString() || value.toString().isEmpty())
            return fail(where + QLatin1Char('.') + key, QStringLiteral("is not a text."));
        text = value.toString();
        return true;
    }

    bool settings(const QJsonObject &settings, const QString &where)
    {
        // An empty object is refused, so every accepted entry asks for at least one setting.
        if (settings.isEmpty())
            return fail(where, QStringLiteral("names no setting."));
        QString problem;
        if (!checkSettingKeys({}, settings, problem))
            return fail(where, QStringLiteral("names an unknown setting. ") + problem);
        // Booleans, arrays and nested objects are refused. Whether a text or number suits its
        // setting is left to later checks against each device.
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
            // null is a reading "show --json" could not give: nothing to write.
            if (!it.value().isString() && !it.value().isDouble() && !it.value().isNull())
                return fail(where + QLatin1Char('.') + it.key(),
                            QStringLiteral("is neither a text nor a number."));
        }
        return true;
    }

private:
    QString m_path;
    QString m_problem;
};

// Takes `later` over `merged`, setting by setting. A custom EDID's bytes belong
// to the edid that came with them: a later edid without bytes drops them.
void mergeInto(QJsonObject &merged, const QJsonObject &later)
{
    // Example: an earlier entry gives edid "PATH.bin" with its bytes, and a later one gives edid
    // "auto". The bytes are removed first, then "auto" overwrites the edid. If the later entry
    // brings bytes of its own, they simply replace the old ones.
    if (later.contains(setting::edid) && !later.contains(edidDataKey))
        merged.remove(edidDataKey);
    for (auto it = later.constBegin(); it != later.constEnd(); ++it)
        merged.insert(it.key(), it.value());
}

} // namespace

std::optional<DesiredState> DesiredState::read(const QString &path, QString &problem)
{
    QJsonObject document;
    if (!readSettingsObject(path, document, problem))
        return std::nullopt;
    return fromObject(document, path, problem);
}

std::optional<DesiredState> DesiredState::fromObject(const QJsonObject &document,
                                                     const QString &path, QString &problem)
{
    DocumentCheck check(path);
    DesiredState state;
    const auto refused = [&] {
        problem = check.problem();
        return std::nullopt;
    };
    // The top level may hold only "devices". Its absence is caught next, since an undefined value
    // is not an array.
    if (!check.onlyKeys(document, QStringLiteral("the document"), {devicesKey},
                        QStringLiteral("the document")))
        return refused();
    if (!document.value(devicesKey).isArray()) {
        check.fail(devicesKey, QStringLiteral("is not an array of entries."));
        return refused();
    }
    const QJsonArray entries = document.value(devicesKey).toArray();
    for (int i = 0; i < entries.size(); ++i) {
        const QString where = QStringLiteral("devices[%1]").arg(i);
        if (!entries.at(i).isObject()) {
            check.fail(where, QStringLiteral("is not an object."));
            return refused();
        }
        const QJsonObject object = entries.at(i).toObject();
        if (!check.onlyKeys(object, where, {matchKey, settingsKey}, QStringLiteral("an entry")))
            return refused();
        // An absent match yields an empty object from toObject, so the key checks pass, both texts
        // stay empty, and the entry matches every device.
        const QJsonValue match = object.value(matchKey);
        const QString matchWhere = where + QLatin1Char('.') + matchKey;
        if (!match.isUndefined() && !match.isObject()) {
            check.fail(matchWhere, QStringLiteral("is not an object."));
            return refused();
        }
        Entry entry;
        if (!check.onlyKeys(match.toObject(), matchWhere, {serialKey, hardwareIdKey},
                            QStringLiteral("a match")) ||
            !check.matchText(match.toObject(), serialKey, matchWhere, entry.serial) ||
            !check.matchText(match.toObject(), hardwareIdKey, matchWhere, entry.hardwareId))
            return refused();
        const QString settingsWhere = where + QLatin1Char('.') + settingsKey;
        if (!object.value(settingsKey).isObject()) {
            check.fail(settingsWhere, QStringLiteral("is not an object of settings."));
            return refused();
        }
        // The entry's settings are checked after settingsObject has transformed them, not in their
        // raw JSON form.
        entry.settings = settingsObject(object.value(settingsKey).toObject());
        if (!check.settings(entry.settings, settingsWhere))
            return refused();
        state.m_entries.append(entry);
    }
    return state;
}

bool DesiredState::matchesHardwareId(const Entry &entry, const QString &hardwareId)
{
    // An empty hardware ID matches any device. Otherwise the comparison ignores case.
    return entry.hardwareId.isEmpty() ||
           entry.hardwareId.compare(hardwareId, Qt::CaseInsensitive) == 0;
}

std::optional<QJsonObject> DesiredState::settingsFor(const DeviceRecord &device) const
{
    // std::nullopt means no entry matched, so the device is left alone. An object, even a merged
    // one, means at least one entry applied, merged in document order so the later entry wins per
    // key.
    std::optional<QJsonObject> merged;
    for (const Entry &entry : m_entries) {
        // The serial must equal the device's serial text exactly, case included, unlike the
        // hardware ID.
        const bool serialMatches = entry.serial.isEmpty() || entry.serial == device.serialText;
        if (!serialMatches || !matchesHardwareId(entry, device.hardwareId))
            continue;
        if (!merged)
            merged = QJsonObject();
        mergeInto(*merged, entry.settings);
    }
    return merged;
}

bool DesiredState::matchesUnopened(const UnopenedDevice &device) const
{
    for (const Entry &entry : m_entries) {
        // Only entries without a serial can match an unopened device, which is judged by its
        // hardware ID alone.
        if (entry.serial.isEmpty() && matchesHardwareId(entry, device.hardwareId))
            return true;
    }
    return false;
}

QStringList DesiredState::serials() const
{
    // Lists the serial texts in entry order, duplicates kept. Entries without a serial add
    // nothing.
    QStringList serials;
    for (const Entry &entry : m_entries) {
        if (!entry.serial.isEmpty())
            serials.append(entry.serial);
    }
    return serials;
}
