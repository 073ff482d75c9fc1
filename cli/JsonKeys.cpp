#include "JsonKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSet>

namespace {

// The end of the string that starts with the quote at `start`, just past its
// closing quote.
int endOfString(const QByteArray &json, int start)
{
    int at = start + 1;
    while (at < json.size() && json.at(at) != '"')
        at += json.at(at) == '\\' ? 2 : 1;
    return at + 1;
}

// A string token's text, its escapes resolved, so that "a" and "\u0061" are one key.
QString stringValue(const QByteArray &token)
{
    return QJsonDocument::fromJson('[' + token + ']').array().at(0).toString();
}

int skipSpace(const QByteArray &json, int at)
{
    while (at < json.size() && QByteArrayLiteral(" \t\r\n").contains(json.at(at)))
        ++at;
    return at;
}

} // namespace

QString firstRepeatedKey(const QByteArray &json)
{
    // One entry per open object or array; an array's entry is never used.
    QList<QSet<QString>> open;
    int at = 0;
    while (at < json.size()) {
        const char character = json.at(at);
        if (character == '{' || character == '[') {
            open.append(QSet<QString>());
            ++at;
        } else if (character == '}' || character == ']') {
            if (!open.isEmpty())
                open.removeLast();
            ++at;
        } else if (character == '"') {
            const int end = endOfString(json, at);
            const int next = skipSpace(json, end);
            if (next < json.size() && json.at(next) == ':' && !open.isEmpty()) {
                const QString key = stringValue(json.mid(at, end - at));
                if (open.last().contains(key))
                    return key;
                open.last().insert(key);
            }
            at = end;
        } else {
            ++at;
        }
    }
    return QString();
}
