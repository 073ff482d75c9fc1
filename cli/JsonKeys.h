// What a JSON parser forgets: a key given twice in one object, where the last
// one would silently win.
#pragma once

#include <QByteArray>
#include <QString>

// The first key that appears twice in one object of the JSON text `json`
// (already known to parse); empty when every key is given once.
QString firstRepeatedKey(const QByteArray &json);
