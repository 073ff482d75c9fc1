#include "SettingsText.h"

#include "JsonKeys.h"

#include <QJsonDocument>

QString settingsSource(const QString &path)
{
    return path == QLatin1String("-") ? QStringLiteral("The settings on standard input")
                                      : QStringLiteral("The settings in %1").arg(path);
}

QString settingsTooLarge(const QString &path)
{
    return settingsSource(path) + QStringLiteral(" are larger than 1 MiB.");
}

bool parseSettingsObject(const QByteArray &content, const QString &path, QJsonObject &object,
                         QString &problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        problem = settingsSource(path) + QStringLiteral(" are not valid JSON: %1 at byte %2.")
                                             .arg(error.errorString())
                                             .arg(error.offset);
        return false;
    }
    if (!document.isObject()) {
        problem = settingsSource(path) + QStringLiteral(" are not a JSON object.");
        return false;
    }
    const QString repeated = firstRepeatedKey(content);
    if (!repeated.isEmpty()) {
        problem =
            settingsSource(path) + QStringLiteral(" give the key %1 more than once.").arg(repeated);
        return false;
    }
    object = document.object();
    return true;
}
