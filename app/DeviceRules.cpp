#include "DeviceRules.h"

#include "FirmwareFileName.h"
#include "IdentityText.h"
#include "SettingChoices.h"
#include "SettingWrites.h"

#include <QQmlEngine>

QRegularExpression DeviceRules::deviceNamePattern() const
{
    return ::deviceNamePattern();
}

bool DeviceRules::isSupportedOutputSize(double width, double height) const
{
    return ::isSupportedOutputSize(width, height);
}

bool DeviceRules::firmwareSupportsFixedResolution(const QString &firmwareVersion) const
{
    return ::firmwareSupportsFixedResolution(firmwareVersion);
}

bool DeviceRules::isVendorFirmwarePath(const QString &path) const
{
    return ::isVendorFirmwarePath(path);
}

QString DeviceRules::deviceListName(const QString &deviceName, const QString &firmwareVersion,
                                    const QString &serialNumber) const
{
    return ::deviceListName(deviceName, firmwareVersion, serialNumber);
}

QString DeviceRules::settingWords(const QString &setting) const
{
    return ::settingWords(setting);
}

QString DeviceRules::writeRefusedSentence(const QString &deviceName, const QString &serialNumber,
                                          const QString &setting) const
{
    return ::writeRefusedSentence(deviceName, serialNumber, setting);
}

void registerDeviceRules()
{
    qmlRegisterSingletonType<DeviceRules>(
        "Vexon.Rules", 1, 0, "DeviceRules",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new DeviceRules; });
}
