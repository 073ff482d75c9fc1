// What the command line learns about one open device: the window's device row,
// plus the full serial text, the input format and the EDID block.
#pragma once

#include "FixedResolution.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariantMap>

struct DeviceRecord
{
    int number = 0; // the device id: the window's row id and the engine's registry position
    QString hardwareId;
    QString deviceName;
    // Empty texts are readings the device did not answer.
    QString firmwareVersion;
    QString serialNumber; // the six characters the window shows
    QString serialText;   // the full serial text
    QString signal = QStringLiteral("no signal");
    bool signalReported = false;
    QVariantMap input; // empty until the device reports its signal; null: not answered
    QByteArray edid;   // empty when the read delivered no block or was not answered
    int preferredEdid = 0;
    unsigned audioInput = 0;
    int volume = 0;
    unsigned transferPipe = 0;
    FixedResolution output;
    // The settings (names of setting::) whose values above the device did not
    // answer: they are unknown.
    QSet<QString> unanswered;
};

// A supported device the search asked to open that did not open.
struct UnopenedDevice
{
    int number = 0;
    QString hardwareId;
};
