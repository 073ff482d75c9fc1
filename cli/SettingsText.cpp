/*
 * Turns a path or "-" into a JSON object of settings. The bytes are read with a size cap, then
 * parsed, checked to be one object and checked for a repeated key. Each failure gives one sentence
 * that begins with settingsSource. The output object is assigned only at the very end, so it is
 * left as it was on any failure.
 */
#include "SettingsText.h"

#include "JsonKeys.h"
#include "RegularFile.h"

#include <QFile>
#include <QJsonDocument>

namespace {

// A settings text is a small JSON object; anything larger is not one.
constexpr qint64 maxSettingsTextSize = 1024 * 1024;

// What the sentences about a settings file call it.
QString settingsSource(const QString &path)
{
    return path == QLatin1String("-") ? QStringLiteral("The settings on standard input")
                                      : QStringLiteral("The settings in %1").arg(path);
}

// The text, or standard input's for "-"; only a regular file is read from a path.
bool readSettingsText(const QString &path, QByteArray &content, QString &problem)
{
    RegularFileRead read;
    if (path == QLatin1String("-")) {
        QFile input;
        if (input.open(stdin, QIODevice::ReadOnly)) {
            // One byte more than the limit is read so that input that is too large shows: exactly
            // 1048576 bytes is Read, 1048577 is TooLarge.
            read.content = input.read(maxSettingsTextSize + 1);
            read.result = read.content.size() > maxSettingsTextSize ? RegularFileRead::TooLarge
                                                                    : RegularFileRead::Read;
        }
    } else {
        read = readRegularFile(path, maxSettingsTextSize);
    }
    switch (read.result) {
    case RegularFileRead::Read:
        content = read.content;
        return true;
    case RegularFileRead::TooLarge:
        problem = settingsSource(path) + QStringLiteral(" are larger than 1 MiB.");
        return false;
    case RegularFileRead::NotRegular:
        problem = settingsSource(path) + QStringLiteral(" are not in a regular file.");
        return false;
    case RegularFileRead::CannotOpen:
    case RegularFileRead::ReadError:
        // Both causes, and any result the switch does not name, share the sentence below.
        break;
    }
    problem = settingsSource(path) + QStringLiteral(" cannot be read.");
    return false;
}

bool parseSettingsObject(const QByteArray &content, const QString &path, QJsonObject &object,
                         QString &problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        // offset is the position in the text where parsing stopped.
        problem = settingsSource(path) + QStringLiteral(" are not valid JSON: %1 at byte %2.")
                                             .arg(error.errorString())
                                             .arg(error.offset);
        return false;
    }
    if (!document.isObject()) {
        problem = settingsSource(path) + QStringLiteral(" are not a JSON object.");
        return false;
    }
    // A QJsonObject holds each key once, so repeats are looked for in the raw text; this runs only
    // on text that parsed as an object.
    const QString repeated = firstRepeatedKey(content);
    if (!repeated.isEmpty()) {
        problem =
            settingsSource(path) + QStringLiteral(" give the key %1 more than once.").arg(repeated);
        return false;
    }
    object = document.object();
    return true;
}

} // namespace

bool readSettingsObject(const QString &path, QJsonObject &object, QString &problem)
{
    QByteArray content;
    // Parsing runs only when reading succeeded, and problem holds the sentence of whichever step
    // failed.
    return readSettingsText(path, content, problem) &&
           parseSettingsObject(content, path, object, problem);
}
