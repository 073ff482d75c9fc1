#include "DeviceRules.h"

#include "Edid.h"
#include "EdidSummary.h"
#include "FirmwareFileName.h"
#include "IdentityText.h"
#include "RegularFile.h"
#include "SettingChoices.h"

#include <QQmlEngine>

QRegularExpression DeviceRules::deviceNamePattern() const
{
    return ::deviceNamePattern();
}

bool DeviceRules::isSupportedOutputSize(double width, double height) const
{
    return ::isSupportedOutputSize(width, height);
}

bool DeviceRules::isSupportedOutputWidth(double width) const
{
    return ::isSupportedOutputWidth(width);
}

bool DeviceRules::isSupportedOutputHeight(double height) const
{
    return ::isSupportedOutputHeight(height);
}

bool DeviceRules::firmwareSupportsFixedResolution(const QString &firmwareVersion) const
{
    return ::firmwareSupportsFixedResolution(firmwareVersion);
}

bool DeviceRules::isVendorFirmwarePath(const QString &path) const
{
    return ::isVendorFirmwarePath(path);
}

QString DeviceRules::edidFileProblem(const QString &path) const
{
    const RegularFileRead file = readRegularFile(path, edidBlockSize);
    switch (file.result) {
    case RegularFileRead::Read:
        return summariseEdid(file.content).problem;
    case RegularFileRead::TooLarge:
        return QStringLiteral("It holds more than %1 bytes; an EDID file holds exactly %1.")
            .arg(edidBlockSize);
    case RegularFileRead::NotRegular:
        return QStringLiteral("It is not a regular file.");
    case RegularFileRead::CannotOpen:
    case RegularFileRead::ReadError:
        break;
    }
    return QStringLiteral("The file cannot be read.");
}

QString DeviceRules::deviceListName(const QString &deviceName, const QString &firmwareVersion,
                                    const QString &serialNumber) const
{
    return ::deviceListName(deviceName, firmwareVersion, serialNumber);
}

void registerDeviceRules()
{
    qmlRegisterSingletonType<DeviceRules>(
        "Vexon.Rules", 1, 0, "DeviceRules",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new DeviceRules; });
}
