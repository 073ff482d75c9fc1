// The choices the settings pages offer and the rules their values follow. The
// window shows these lists; the command line checks values against the same ones.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// By preferred-EDID index: "Custom", "Auto", then the nine built-in timings.
QStringList preferredEdidLabels();
// Whether the preferred EDID can be chosen for a device: only for the HDMI model.
bool offersPreferredEdid(const QString &hardwareId);

// The video input whose audio a device offers: SDI for the SDI model, HDMI for
// every other device.
enum class VideoInput { Hdmi, Sdi };
VideoInput videoInputOf(const QString &hardwareId);
// The audio inputs offered with a video input, by index.
QStringList audioInputLabels(VideoInput input);
// The audio inputs offered for a device, by index.
QStringList audioInputLabels(const QString &hardwareId);

// By transfer-pipe index: "Isochronous", "Bulk".
QStringList transferPipeLabels();

// The fixed output frame rates, in the order the UVC modes page offers them.
QList<int> outputFrameRates();
// The fixed output sizes a device takes, in pixels; both must be even.
struct OutputSizeLimits
{
    int minWidth;
    int maxWidth;
    int minHeight;
    int maxHeight;
};
inline constexpr OutputSizeLimits outputSizeLimits{256, 1920, 256, 1200};
// Even sizes within outputSizeLimits; taken as numbers the page may read from
// its fields, so NaN is never supported.
bool isSupportedOutputSize(double width, double height);
bool isSupportedOutputWidth(double width);
bool isSupportedOutputHeight(double height);
// A fixed output resolution needs this firmware version or a later one.
inline constexpr QLatin1String fixedResolutionFirmware("22.07.12");
bool firmwareSupportsFixedResolution(const QString &firmwareVersion);

// 1 to 30 characters: digits, ASCII letters, space and . + - _ *
bool isValidDeviceName(const QString &name);
QRegularExpression deviceNamePattern();
// Whether a name can be written to a device at all: any text that is not empty.
// The stricter rule above is the one a person's typing is held to.
bool isWritableDeviceName(const QString &name);
