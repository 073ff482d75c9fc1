// A user's JSON text of settings, for "set --from" and "apply": read once from
// a regular file or standard input, at most 1 MiB, one object, each key given
// once. The sentences name where it came from.
#pragma once

#include <QJsonObject>
#include <QString>

// The object in the file at `path` ("-": standard input); false with the
// reason when it cannot be read, is no regular file, is larger than 1 MiB, is
// not valid JSON, is not an object or gives a key twice in one object.
bool readSettingsObject(const QString &path, QJsonObject &object, QString &problem);
