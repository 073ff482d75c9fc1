/*
 * Turns SETTING=VALUE arguments or a JSON settings object into a SettingChanges for one device.
 * checkSettingKeys vets keys without any device. SettingParser takes each key once through add(),
 * which dispatches to a per-setting parser that fills one optional field of m_changes or records
 * m_problem. A value the parser refuses is still accepted, as kept, when it equals what the device
 * reports now, so a show --json document can go back as it is. withChanges applies the changes to
 * a copy of a device record and drops those settings from its unanswered set.
 */
#include "SettingChanges.h"

#include "DeviceReport.h"
#include "Edid.h"
#include "EdidSummary.h"
#include "SettingChoices.h"
#include "SettingWrites.h"
#include "Suggestion.h"
#include "SupportedDevices.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool isSettingKey(const QString &key)
{
    // edidDataKey is accepted as a key although it is not in setting::all.
    return setting::all.contains(key) || key == edidDataKey;
}

// The key of a SETTING=VALUE argument; empty when it has none.
QString keyOf(const QString &argument)
{
    const int equals = argument.indexOf(QLatin1Char('='));
    // equals > 0 rejects both a missing '=' and a leading one, so "=5" has no key; "a=b=c" gives
    // the key "a".
    return equals > 0 ? argument.left(equals) : QString();
}

QString notOfTheForm(const QString &argument)
{
    return QStringLiteral("\"%1\" is not of the form SETTING=VALUE.").arg(argument);
}

QString noSuchSetting(const QString &key)
{
    // With three settings a, b and c the text lists "a, b and c", followed by whatever suggestion
    // didYouMean gives.
    return QStringLiteral("There is no setting %1; the settings are %2 and %3.%4")
        .arg(key, setting::all.mid(0, setting::all.size() - 1).join(QStringLiteral(", ")),
             setting::all.last(), didYouMean(key, setting::all));
}

// A whole number written as a JSON number or as decimal digits; -1 otherwise.
int wholeNumber(const QJsonValue &value)
{
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,9}\\z"));
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Example: 42.0 gives 42, while 42.5, -1 and 2e9 give -1; the 1e9 cap keeps int(number) in
        // range. Strings need 1 to 9 digits, so "007" gives 7 and "1e3" gives -1.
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
    // Takes the text before the first 'p'; a label without one is returned whole.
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

QJsonObject settingsObject(const QJsonObject &object)
{
    const QJsonValue nested = object.value(QStringLiteral("settings"));
    // Accepts both {"settings": {...}} and a flat object of settings.
    return nested.isObject() ? nested.toObject() : object;
}

DeviceRecord withChanges(DeviceRecord device, const SettingChanges &changes)
{
    // A setting that is changed here no longer counts as one the device left unanswered.
    const auto take = [&device](const QString &setting) { device.unanswered.remove(setting); };
    if (changes.edidIndex) {
        device.preferredEdid = *changes.edidIndex;
        // Index 0 is the custom EDID, whose bytes come from edidBlock; a built-in index leaves
        // device.edid as it was.
        if (*changes.edidIndex == 0)
            device.edid = changes.edidBlock;
        take(setting::edid);
    }
    if (changes.audioInput) {
        device.audioInput = *changes.audioInput;
        take(setting::audioInput);
    }
    if (changes.volume) {
        device.volume = *changes.volume;
        take(setting::volume);
    }
    if (changes.transferPipe) {
        device.transferPipe = *changes.transferPipe;
        take(setting::transferPipe);
    }
    if (changes.output) {
        device.output = *changes.output;
        take(setting::output);
    }
    if (changes.name) {
        device.deviceName = *changes.name;
        take(setting::name);
    }
    return device;
}

bool checkSettingKeys(const QStringList &arguments, const QJsonObject &object, QString &problem)
{
    // Every argument's form is checked before any key is, so a malformed argument is reported
    // ahead of an unknown key in the file. Duplicates are left to add().
    QStringList keys = settingsObject(object).keys();
    for (const QString &argument : arguments) {
        if (keyOf(argument).isEmpty()) {
            problem = notOfTheForm(argument);
            return false;
        }
        keys.append(keyOf(argument));
    }
    for (const QString &key : keys) {
        if (!isSettingKey(key)) {
            problem = noSuchSetting(key);
            return false;
        }
    }
    return true;
}

bool SettingParser::addArgument(const QString &argument)
{
    const QString key = keyOf(argument);
    if (key.isEmpty())
        return fail(notOfTheForm(argument));
    // The value is everything after the first '=', given as a JSON string, so "volume=50" reaches
    // setVolume as the text "50".
    return add(key, QJsonValue(argument.mid(key.size() + 1)));
}

bool SettingParser::addObject(const QJsonObject &object)
{
    const QJsonObject settings = settingsObject(object);
    // Recorded before the loop, so setEdid can accept the custom label whatever the order of keys
    // in the object.
    m_edidDataGiven = settings.contains(edidDataKey);
    if (settings.isEmpty())
        return fail(QStringLiteral("The settings file names no setting."));
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        // A reading the device did not answer, as show --json gives it: nothing to write.
        if (it.value().isNull())
            continue;
        if (!add(it.key(), it.value()))
            return false;
    }
    return true;
}

bool SettingParser::add(const QString &key, const QJsonValue &value)
{
    // The key is recorded even when its value then fails.
    if (m_seen.contains(key))
        return fail(QStringLiteral("The setting %1 is given more than once.").arg(key));
    m_seen.append(key);
    if (!value.isString() && !value.isDouble())
        return fail(QStringLiteral("The value of %1 must be a text or a number.").arg(key));
    // A number becomes text (50 gives "50") for the parsers that read text and for the comparison
    // with the current value below.
    const QString text = value.isString() ? value.toString() : QString::number(value.toDouble());
    if (parse(key, value, text))
        return true;
    // What the device holds now is never refused: a "show --json" document of
    // this very device goes back unchanged (an "off" output on old firmware).
    const QJsonValue current = report::settings(m_device).value(key);
    // The comparison is case-insensitive and as text, so a current volume of 50 matches both 50
    // and "50". The parser's failure message is cleared, and the key is listed as kept rather than
    // changed.
    if (!current.isUndefined() &&
        current.toVariant().toString().compare(text, Qt::CaseInsensitive) == 0) {
        m_problem.clear();
        m_changes.kept.append(key);
        return true;
    }
    return false;
}

bool SettingParser::parse(const QString &key, const QJsonValue &value, const QString &text)
{
    if (key == edidDataKey)
        return setEdidData(text);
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
    // Reached for an unknown key; add() still accepts it if report::settings holds that key with
    // the same value.
    return fail(noSuchSetting(key));
}

bool SettingParser::deviceTakesEdid()
{
    // True for the model that offers a preferred EDID; otherwise false from fail(), with the
    // reason set.
    return offersPreferredEdid(m_device.hardwareId) ||
           fail(QStringLiteral("The preferred EDID can be set only on the HDMI model "
                               "(hardware ID %1), not on device %2.")
                    .arg(hdmiModelHardwareId)
                    .arg(m_device.number));
}

bool SettingParser::setEdid(const QString &value)
{
    if (!deviceTakesEdid())
        return false;
    const QStringList labels = preferredEdidLabels();
    // A built-in choice matches its full label or only the resolution before the 'p', in any case.
    for (int index = firstBuiltInEdidIndex; index <= lastBuiltInEdidIndex; ++index) {
        if (labels.at(index).compare(value, Qt::CaseInsensitive) == 0 ||
            resolutionOfLabel(labels.at(index)).compare(value, Qt::CaseInsensitive) == 0) {
            m_changes.edidIndex = index;
            return true;
        }
    }
    // Label 0 names the custom EDID. It is accepted only when edidData is in the same settings
    // object, and setEdidData sets the bytes.
    if (value.compare(labels.at(0), Qt::CaseInsensitive) == 0)
        return m_edidDataGiven ||
               fail(QStringLiteral("A custom EDID is set from its file: give edid=PATH.bin."));

    // Anything else is taken as the path of an EDID file.
    const QFileInfo file(value);
    if (!file.isFile())
        return fail(QStringLiteral("edid=%1 is neither a built-in choice (auto, 1920x1200 ... "
                                   "1280x720) nor an EDID file.")
                        .arg(value));
    // Read once: the bytes checked are the bytes written.
    QByteArray content;
    const EdidSummary summary = summariseEdidFile(file.absoluteFilePath(), &content);
    // The content that was summarised is the content takeEdid stores, so a file changed after the
    // check cannot reach the device.
    if (!takeEdid(content, summary, QStringLiteral("The EDID file %1").arg(value)))
        return false;
    m_changes.edidFile = file.absoluteFilePath();
    return true;
}

bool SettingParser::setEdidData(const QString &hex)
{
    if (!deviceTakesEdid())
        return false;
    // An even number of hex digits; an empty text matches too, and summariseEdid then judges the
    // empty content.
    static const QRegularExpression hexDigits(QStringLiteral("\\A([0-9a-fA-F]{2})*\\z"));
    if (!hexDigits.match(hex).hasMatch())
        return fail(QStringLiteral("edidData must be the EDID's bytes as hexadecimal digits."));
    const QByteArray content = QByteArray::fromHex(hex.toLatin1());
    return takeEdid(content, summariseEdid(content), QStringLiteral("The EDID in edidData"));
}

bool SettingParser::takeEdid(const QByteArray &content, const EdidSummary &summary,
                             const QString &source)
{
    // The device takes 256 bytes; --force cannot make another size fit, and only
    // a valid 128-byte EDID is extended to that size.
    const bool forced = m_force && content.size() == edidBlockSize;
    if (!summary.valid && !forced)
        return fail(QStringLiteral("%1 is refused. %2%3")
                        .arg(source, summary.problem,
                             content.size() == edidBlockSize
                                 ? QStringLiteral(" Give --force to write it anyway.")
                                 : QString()));
    m_changes.edidIndex = 0;
    // The block is built from the content accepted here.
    m_changes.edidBlock = edidBlockToWrite(content);
    return true;
}

bool SettingParser::setAudioInput(const QJsonValue &value)
{
    const QStringList labels = audioInputLabels(m_device.hardwareId);
    // A number or a digit text is taken as an index; any other text is matched against the model's
    // labels in any case.
    int index = wholeNumber(value);
    if (index < 0 && value.isString())
        index = indexOfLabel(labels, value.toString());
    // One bound check covers both routes, so an index past the model's labels is refused.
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
    // wholeNumber gives -1 for input that is not whole or not numeric, so this one check refuses
    // those too.
    if (volume < 0 || volume > 100)
        return fail(QStringLiteral("volume must be a whole number from 0 to 100."));
    m_changes.volume = volume;
    return true;
}

bool SettingParser::setTransferPipe(const QString &value)
{
    // The label's position in transferPipeLabels is what is stored.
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
    // Checked first, so even "off" fails on older firmware, unless add() then finds that it equals
    // the current value.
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
        // Example: a device at a rate that is not offered is sent the first offered rate with
        // enable false; its width and height are kept.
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
    // The fields go in this order: enable, width, height, frame rate.
    m_changes.output = FixedResolution{true, match.captured(1).toUInt(), match.captured(2).toUInt(),
                                       match.captured(3).toUInt()};
    return true;
}
