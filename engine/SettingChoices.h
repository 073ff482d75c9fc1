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

// The audio inputs offered for a device, by index: the SDI names for the SDI
// model, the HDMI names for every other device.
QStringList audioInputLabels(const QString &hardwareId);

// By transfer-pipe index: "Isochronous", "Bulk".
QStringList transferPipeLabels();

// The fixed output frame rates, in the order the UVC modes page offers them.
QList<int> outputFrameRates();
// Even widths from 256 to 1920 and even heights from 256 to 1200; taken as
// numbers the page may read from its fields, so NaN is never supported.
bool isSupportedOutputSize(double width, double height);
bool isSupportedOutputWidth(double width);
bool isSupportedOutputHeight(double height);
// A fixed output resolution needs firmware 22.07.12 or later.
bool firmwareSupportsFixedResolution(const QString &firmwareVersion);

// 1 to 30 characters: digits, ASCII letters, space and . + - _ *
bool isValidDeviceName(const QString &name);
QRegularExpression deviceNamePattern();
