/*
 * Each method forwards to the free function of the same name, and the registration's callback
 * creates a new SettingRules for each QML engine that first uses the singleton.
 */
#include "SettingRules.h"

#include "SettingChoices.h"

#include <QQmlEngine>

QRegularExpression SettingRules::deviceNamePattern() const
{
    return ::deviceNamePattern();
}

bool SettingRules::isSupportedOutputSize(double width, double height) const
{
    return ::isSupportedOutputSize(width, height);
}

bool SettingRules::firmwareSupportsFixedResolution(const QString &firmwareVersion) const
{
    return ::firmwareSupportsFixedResolution(firmwareVersion);
}

void registerSettingRules()
{
    qmlRegisterSingletonType<SettingRules>(
        "VexonRules", 1, 0, "SettingRules",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new SettingRules; });
}
