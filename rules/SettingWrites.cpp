/*
 * Builds the sentence telling a person that a device refused a setting write, from the setting's
 * name, the device's listed name and its short serial.
 */
#include "SettingWrites.h"

QString settingWords(const QString &settingName)
{
    if (settingName == setting::edid)
        return QStringLiteral("preferred EDID");
    if (settingName == setting::output)
        return QStringLiteral("fixed output");
    QString words = settingName;
    // Other names read with hyphens as spaces: "audio-input" gives "audio input", and "volume"
    // stays as it is.
    return words.replace(QLatin1Char('-'), QLatin1Char(' '));
}

QString deviceInMessage(const QString &deviceName, const QString &serialNumber)
{
    return QStringLiteral("%1 [%2]").arg(deviceName, serialNumber);
}

QString writeRefusedSentence(const QString &deviceName, const QString &serialNumber,
                             const QString &settingName)
{
    return QStringLiteral("%1 did not take the new %2.")
        .arg(deviceInMessage(deviceName, serialNumber), settingWords(settingName));
}
