#include "SettingChanges.h"

#include "Edid.h"
#include "EdidSummary.h"
#include "SettingChoices.h"
#include "SupportedDevices.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString settingNames =
    QStringLiteral("edid, audio-input, volume, transfer-pipe, name and output");

// A whole number written as a JSON number or as decimal digits; -1 otherwise.
int wholeNumber(const QJsonValue &value)
{
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,9}\\z"));
    if (value.isDouble()) {
        const double number = value.toDouble();
        return number >= 0 && number <= 1e9 && number == int(number) ? int(number) : -1;
    }
    if (value.isString() && digits.match(value.toString()).hasMatch())
        return value.toString().toInt();
    return -1;
}

int indexOfLabel(const QStringList &labels, const QString &text)
{
    for (int i = 0; i < labels.size(); ++i) {
        if (labels.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// "1920x1200" for the label "1920x1200p @60".
QString resolutionOfLabel(const QString &label)
{
    return label.section(QLatin1Char('p'), 0, 0);
}

} // namespace

SettingParser::SettingParser(const DeviceRecord &device, bool force)
    : m_device(device), m_force(force)
{
}

bool SettingParser::fail(const QString &problem)
{
    m_problem = problem;
    return false;
}

bool SettingParser::addArgument(const QString &argument)
{
    const int equals = argument.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return fail(QStringLiteral("\"%1\" is not of the form SETTING=VALUE.").arg(argument));
    return add(argument.left(equals), QJsonValue(argument.mid(equals + 1)));
}

bool SettingParser::addObject(const QJsonObject &object)
{
    const QJsonValue nested = object.value(QStringLiteral("settings"));
    const QJsonObject settings = nested.isObject() ? nested.toObject() : object;
    if (settings.isEmpty())
        return fail(QStringLiteral("The settings file names no setting."));
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        if (!add(it.key(), it.value()))
            return false;
    }
    return true;
}

bool SettingParser::add(const QString &key, const QJsonValue &value)
{
    if (m_seen.contains(key))
        return fail(QStringLiteral("The setting %1 is given more than once.").arg(key));
    m_seen.append(key);
    if (!value.isString() && !value.isDouble())
        return fail(QStringLiteral("The value of %1 must be a text or a number.").arg(key));
    const QString text = value.isString() ? value.toString() : QString::number(value.toDouble());
    if (key == QLatin1String("edid"))
        return setEdid(text);
    if (key == QLatin1String("audio-input"))
        return setAudioInput(value);
    if (key == QLatin1String("volume"))
        return setVolume(value);
    if (key == QLatin1String("transfer-pipe"))
        return setTransferPipe(text);
    if (key == QLatin1String("name"))
        return setName(text);
    if (key == QLatin1String("output"))
        return setOutput(text);
    return fail(
        QStringLiteral("There is no setting %1; the settings are %2.").arg(key, settingNames));
}

bool SettingParser::setEdid(const QString &value)
{
    if (!offersPreferredEdid(m_device.hardwareId))
        return fail(QStringLiteral("The preferred EDID can be set only on the HDMI model "
                                   "(hardware ID %1), not on device %2.")
                        .arg(hdmiModelHardwareId)
                        .arg(m_device.number));
    const QStringList labels = preferredEdidLabels();
    for (int index = firstBuiltInEdidIndex; index <= lastBuiltInEdidIndex; ++index) {
        if (labels.at(index).compare(value, Qt::CaseInsensitive) == 0 ||
            resolutionOfLabel(labels.at(index)).compare(value, Qt::CaseInsensitive) == 0) {
            m_changes.edidIndex = index;
            return true;
        }
    }
    if (value.compare(labels.at(0), Qt::CaseInsensitive) == 0)
        return fail(QStringLiteral("A custom EDID is set from its file: give edid=PATH.bin."));

    const QFileInfo file(value);
    if (!file.isFile())
        return fail(QStringLiteral("edid=%1 is neither a built-in choice (auto, 1920x1200 ... "
                                   "1280x720) nor an EDID file.")
                        .arg(value));
    const QByteArray block = readFileOfExactSize(file.absoluteFilePath(), edidBlockSize);
    // The device takes exactly one block; --force cannot make another size fit.
    if (block.isEmpty())
        return fail(QStringLiteral("The EDID file %1 is not %2 bytes long, so the device would "
                                   "not take it.")
                        .arg(value)
                        .arg(edidBlockSize));
    const EdidSummary summary = summariseEdid(block);
    if (!summary.valid && !m_force)
        return fail(
            QStringLiteral("The EDID file %1 is refused. %2 Give --force to write it anyway.")
                .arg(value, summary.problem));
    m_changes.edidIndex = 0;
    m_changes.edidFile = file.absoluteFilePath();
    m_changes.edidBlock = block;
    return true;
}

bool SettingParser::setAudioInput(const QJsonValue &value)
{
    const QStringList labels = audioInputLabels(m_device.hardwareId);
    int index = wholeNumber(value);
    if (index < 0 && value.isString())
        index = indexOfLabel(labels, value.toString());
    if (index < 0 || index >= labels.size())
        return fail(QStringLiteral("audio-input must be one of \"%1\" or its index 0 to %2.")
                        .arg(labels.join(QStringLiteral("\", \"")))
                        .arg(labels.size() - 1));
    m_changes.audioInput = unsigned(index);
    return true;
}

bool SettingParser::setVolume(const QJsonValue &value)
{
    const int volume = wholeNumber(value);
    if (volume < 0 || volume > 100)
        return fail(QStringLiteral("volume must be a whole number from 0 to 100."));
    m_changes.volume = volume;
    return true;
}

bool SettingParser::setTransferPipe(const QString &value)
{
    const int index = indexOfLabel(transferPipeLabels(), value);
    if (index < 0)
        return fail(QStringLiteral("transfer-pipe must be isochronous or bulk."));
    m_changes.transferPipe = unsigned(index);
    return true;
}

bool SettingParser::setName(const QString &value)
{
    if (!isValidDeviceName(value))
        return fail(QStringLiteral("name must be 1 to 30 characters of digits, ASCII letters, "
                                   "space and . + - _ *"));
    m_changes.name = value;
    return true;
}

bool SettingParser::setOutput(const QString &value)
{
    if (!firmwareSupportsFixedResolution(m_device.firmwareVersion))
        return fail(QStringLiteral("Device %1 has firmware %2; a fixed output needs %3 or later.")
                        .arg(m_device.number)
                        .arg(m_device.firmwareVersion, fixedResolutionFirmware));
    const QList<int> rates = outputFrameRates();
    if (value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        // What the UVC modes page sends when its box is cleared: the values it
        // shows, the first frame rate when the device's is not one it offers.
        FixedResolution off = m_device.output;
        off.enable = false;
        if (!rates.contains(int(off.framerate)))
            off.framerate = uint32_t(rates.first());
        m_changes.output = off;
        return true;
    }
    static const QRegularExpression mode(
        QStringLiteral("\\A([0-9]{1,5})x([0-9]{1,5})@([0-9]{1,3})\\z"));
    const QRegularExpressionMatch match = mode.match(value);
    QStringList rateTexts;
    for (int rate : rates)
        rateTexts.append(QString::number(rate));
    if (!match.hasMatch() ||
        !isSupportedOutputSize(match.captured(1).toInt(), match.captured(2).toInt()) ||
        !rates.contains(match.captured(3).toInt()))
        return fail(QStringLiteral("output must be off or WIDTHxHEIGHT@FPS with an even width "
                                   "from %1 to %2, an even height from %3 to %4 and a frame "
                                   "rate of %5.")
                        .arg(outputSizeLimits.minWidth)
                        .arg(outputSizeLimits.maxWidth)
                        .arg(outputSizeLimits.minHeight)
                        .arg(outputSizeLimits.maxHeight)
                        .arg(rateTexts.join(QStringLiteral(", "))));
    m_changes.output = FixedResolution{true, match.captured(1).toUInt(), match.captured(2).toUInt(),
                                       match.captured(3).toUInt()};
    return true;
}
