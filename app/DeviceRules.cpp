/*
 * Exposes the rule functions to QML as one stateless singleton, so that the window and the command
 * line use the same code. Most members forward to the free function of the same name. A few adapt
 * the result for QML: outputFrameRates wraps ints in QVariants, deviceToOpen packs an opening into
 * a map, fixedOutputText converts doubles to integers, and checkEdidFile combines reading,
 * summarising and wording a file. registerDeviceRules hands the QML engine a factory for the
 * singleton.
 */
#include "DeviceRules.h"

#include "ActionCreatorBridge.h"
#include "AudioInputChoice.h"
#include "DeviceIds.h"
#include "Edid.h"
#include "EdidSummary.h"
#include "FirmwareFileName.h"
#include "FixedResolution.h"
#include "IdentityText.h"
#include "RegularFile.h"
#include "SettingChoices.h"
#include "SettingWrites.h"
#include "SupportedDevices.h"

#include <QQmlEngine>

QRegularExpression DeviceRules::deviceNamePattern() const
{
    // The leading :: reaches the free function; without it, the call would recurse into this
    // member.
    return ::deviceNamePattern();
}

QStringList DeviceRules::preferredEdidLabels() const
{
    return ::preferredEdidLabels();
}

QStringList DeviceRules::hdmiAudioInputLabels() const
{
    return audioInputLabels(VideoInput::Hdmi);
}

QStringList DeviceRules::sdiAudioInputLabels() const
{
    return audioInputLabels(VideoInput::Sdi);
}

QStringList DeviceRules::transferPipeLabels() const
{
    return ::transferPipeLabels();
}

QVariantList DeviceRules::outputFrameRates() const
{
    QVariantList rates;
    // Each int is wrapped in a QVariant, so the property reaches QML as a plain list of numbers.
    for (int rate : ::outputFrameRates())
        rates.append(rate);
    return rates;
}

QString DeviceRules::fixedResolutionFirmware() const
{
    return ::fixedResolutionFirmware;
}

int DeviceRules::minOutputWidth() const
{
    return outputSizeLimits.minWidth;
}

int DeviceRules::maxOutputWidth() const
{
    return outputSizeLimits.maxWidth;
}

int DeviceRules::minOutputHeight() const
{
    return outputSizeLimits.minHeight;
}

int DeviceRules::maxOutputHeight() const
{
    return outputSizeLimits.maxHeight;
}

bool DeviceRules::isSupportedDevice(const QString &hardwareId) const
{
    // A hardware id is supported exactly when supportedModelName gives it a non-empty name.
    return !supportedModelName(hardwareId).isEmpty();
}

QVariant DeviceRules::deviceToOpen(const QString &hardwareId, int handedOut) const
{
    const std::optional<DeviceOpening> opening = openingForListedDevice(hardwareId, handedOut);
    // An empty QVariant reaches QML as undefined.
    if (!opening)
        return QVariant();
    // The key names are what the QML side reads; deviceID carries the model name, and deviceNum
    // carries the device number.
    return QVariantMap{{QStringLiteral("id"), opening->id},
                       {QStringLiteral("hwID"), opening->hardwareId},
                       {QStringLiteral("deviceID"), opening->modelName},
                       {QStringLiteral("deviceNum"), opening->deviceNumber}};
}

int DeviceRules::recoveredDeviceId(int handedOut) const
{
    return ::recoveredDeviceId(handedOut);
}

bool DeviceRules::isHandedOutId(const QVariant &id, int handedOut) const
{
    return ::isHandedOutId(id, handedOut);
}

bool DeviceRules::offersPreferredEdid(const QString &hardwareId) const
{
    return ::offersPreferredEdid(hardwareId);
}

bool DeviceRules::offersSdiAudioInputs(const QString &hardwareId) const
{
    return videoInputOf(hardwareId) == VideoInput::Sdi;
}

void DeviceRules::requestAudioInput(QObject *actionCreator, const QVariant &id,
                                    const QVariant &input, const QVariant &volume) const
{
    // The CreatorRequests lives only for this call. A null creator is handled in send, which logs
    // each request and sends none.
    CreatorRequests requests(actionCreator);
    ::requestAudioInput(requests, id, input, volume);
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

QString DeviceRules::fixedOutputText(bool enable, double width, double height,
                                     double framerate) const
{
    // The conversion drops fractions, so a rate of 59.94 becomes 59 and a width of 1920.7 becomes
    // 1920.
    return ::fixedOutputText({enable, uint32_t(width), uint32_t(height), uint32_t(framerate)});
}

bool DeviceRules::isWritableDeviceName(const QString &name) const
{
    return ::isWritableDeviceName(name);
}

bool DeviceRules::isVendorFirmwarePath(const QString &path) const
{
    return ::isVendorFirmwarePath(path);
}

namespace {

// Why the content of an EDID file cannot be sent to a device; empty when it can.
QString edidFileProblem(const RegularFileRead &file, const EdidSummary &summary)
{
    // CannotOpen and ReadError leave the switch and share the sentence after it, as does any
    // result not listed here.
    switch (file.result) {
    case RegularFileRead::Read:
        return summary.problem;
    case RegularFileRead::TooLarge:
        // The sentence names the read limit and half of it; for a limit of 256 it would read "more
        // than 256 bytes; an EDID file holds 128 or 256."
        return QStringLiteral("It holds more than %1 bytes; an EDID file holds %2 or %1.")
            .arg(edidBlockSize)
            .arg(edidBlockSize / 2);
    case RegularFileRead::NotRegular:
        return QStringLiteral("It is not a regular file.");
    case RegularFileRead::CannotOpen:
    case RegularFileRead::ReadError:
        break;
    }
    return QStringLiteral("The file cannot be read.");
}

} // namespace

QVariantMap DeviceRules::checkEdidFile(const QString &path) const
{
    // The file is read once, capped at edidBlockSize, so a larger file reports TooLarge instead of
    // being read whole.
    const RegularFileRead file = readRegularFile(path, edidBlockSize);
    // The summary is built even when reading failed, but edidFileProblem uses its problem only for
    // a Read result.
    const EdidSummary summary = summariseEdid(file.content);
    const QString problem = edidFileProblem(file, summary);
    // A warning is looked for only when there is no problem, so a refused file never shows a sound
    // warning.
    QString warning = problem.isEmpty() ? edidSoundWarning(summary) : QString();
    if (!warning.isEmpty())
        warning[0] = warning.at(0).toUpper();
    return {{QStringLiteral("problem"), problem},
            {QStringLiteral("warning"), warning.isEmpty() ? warning : warning + QLatin1Char('.')}};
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
    // The QML engine calls this factory to make the singleton, and owns the object it returns.
    qmlRegisterSingletonType<DeviceRules>(
        "Vexon.Rules", 1, 0, "DeviceRules",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new DeviceRules; });
}
