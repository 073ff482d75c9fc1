// A user's JSON text of settings, for "set --from" and "apply": at most 1 MiB,
// one object, each key given once. The sentences name the file it came from.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A settings text is a small JSON object; anything larger is not one.
constexpr qint64 maxSettingsTextSize = 1024 * 1024;

// What the sentences about a settings file call it: "The settings in PATH", or
// "The settings on standard input" for "-".
QString settingsSource(const QString &path);

// "The settings in PATH are larger than 1 MiB."
QString settingsTooLarge(const QString &path);

// The object of `content`, read from `path`; false with the reason when it is
// not valid JSON, not an object, or gives a key twice in one object.
bool parseSettingsObject(const QByteArray &content, const QString &path, QJsonObject &object,
                         QString &problem);
