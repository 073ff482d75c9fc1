/*
 * Holds the lists and checks behind the settings pages: label lists by index, which devices get
 * which choices, the bounds on a fixed output size, the firmware date a fixed output needs and the
 * device-name rule. Device-specific choices compare the hardware ID exactly against the product
 * IDs, so any other text, lower case included, gets the defaults.
 */
#include "SettingChoices.h"

#include "SupportedDevices.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace {

// A part read the way the page has always read it: spaces around it ignored,
// an empty part 0.
int numberOf(const QString &part, bool &ok)
{
    const QString trimmed = part.trimmed();
    if (trimmed.isEmpty()) {
        ok = true;
        return 0;
    }
    // toInt sets ok to false for text such as "7a", which makes the whole version unreadable.
    return trimmed.toInt(&ok);
}

// "YY.MM.DD" as the UVC modes page reads it: the month counted from 0 and
// out-of-range parts carried over, alike on both sides of the comparison.
QDate firmwareDate(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return QDate();
    bool yearOk = false, monthOk = false, dayOk = false;
    const int year = numberOf(parts.at(0), yearOk);
    const int month = numberOf(parts.at(1), monthOk);
    const int day = numberOf(parts.at(2), dayOk);
    if (!yearOk || !monthOk || !dayOk)
        return QDate();
    // Example: "22.07.12" gives 2022-01-01 plus 7 months, which is 2022-08-01, plus 11 days, which
    // is 2022-08-12.
    return QDate(2000 + year, 1, 1).addMonths(month).addDays(day - 1);
}

} // namespace

QStringList preferredEdidLabels()
{
    // Index 0 is "Custom", 1 is "Auto", and 2 to 10 are the built-in timings.
    return {QStringLiteral("Custom"),         QStringLiteral("Auto"),
            QStringLiteral("1920x1200p @60"), QStringLiteral("1920x1080p @60"),
            QStringLiteral("1680x1050p @60"), QStringLiteral("1600x900p @60"),
            QStringLiteral("1400x1050p @60"), QStringLiteral("1440x900p @60"),
            QStringLiteral("1366x768p @60"),  QStringLiteral("1360x768p @60"),
            QStringLiteral("1280x720p @60")};
}

bool offersPreferredEdid(const QString &hardwareId)
{
    return hardwareId == hdmiModelHardwareId;
}

VideoInput videoInputOf(const QString &hardwareId)
{
    return hardwareId == sdiModelHardwareId ? VideoInput::Sdi : VideoInput::Hdmi;
}

QStringList audioInputLabels(VideoInput input)
{
    const QString video = input == VideoInput::Sdi ? QStringLiteral("SDI") : QStringLiteral("HDMI");
    // Index 3 is the video input with line in, for example "SDI + Line in" for the SDI model.
    return {video, QStringLiteral("Line in"), QStringLiteral("Mic in"),
            video + QStringLiteral(" + Line in"), video + QStringLiteral(" + Mic in")};
}

QStringList audioInputLabels(const QString &hardwareId)
{
    return audioInputLabels(videoInputOf(hardwareId));
}

QStringList transferPipeLabels()
{
    return {QStringLiteral("Isochronous"), QStringLiteral("Bulk")};
}

QList<int> outputFrameRates()
{
    return {60, 50, 30, 24, 20};
}

bool isSupportedOutputSize(double width, double height)
{
    return isSupportedOutputWidth(width) && isSupportedOutputHeight(height);
}

bool isSupportedOutputWidth(double width)
{
    return width >= outputSizeLimits.minWidth && width <= outputSizeLimits.maxWidth &&
           std::fmod(width, 2) == 0;
}

bool isSupportedOutputHeight(double height)
{
    return height >= outputSizeLimits.minHeight && height <= outputSizeLimits.maxHeight &&
           std::fmod(height, 2) == 0;
}

bool firmwareSupportsFixedResolution(const QString &firmwareVersion)
{
    const QDate version = firmwareDate(firmwareVersion);
    // A version that does not read as a date is not known to be too old.
    return !version.isValid() || version >= firmwareDate(fixedResolutionFirmware);
}

QRegularExpression deviceNamePattern()
{
    // \A and \z anchor the whole text, so a name with a trailing newline does not match.
    return QRegularExpression(QStringLiteral("\\A[0-9a-zA-Z.+\\-_* ]{1,30}\\z"));
}

bool isValidDeviceName(const QString &name)
{
    // Built on the first call and reused by every later one.
    static const QRegularExpression rule = deviceNamePattern();
    return rule.match(name).hasMatch();
}

bool isWritableDeviceName(const QString &name)
{
    return !name.isEmpty();
}
