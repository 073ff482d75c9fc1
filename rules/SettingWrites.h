// The device settings a write can concern, named as vexonctl's "set" names
// them, and the sentence that tells a person a device refused a write. The
// window and the command line say it with the same words.
#pragma once

#include <QString>
#include <QStringList>

namespace setting {
inline const QString edid = QStringLiteral("edid");
inline const QString audioInput = QStringLiteral("audio-input");
inline const QString volume = QStringLiteral("volume");
inline const QString transferPipe = QStringLiteral("transfer-pipe");
inline const QString name = QStringLiteral("name");
inline const QString output = QStringLiteral("output");
// Every setting, in the order a device is told them.
inline const QStringList all = {edid, audioInput, volume, transferPipe, name, output};
} // namespace setting

// The setting in words: "preferred EDID", "audio input", "transfer pipe" ...;
// an unknown name as it is.
QString settingWords(const QString &settingName);

// A device as a message names it: "Vexon HD+ [VXH220]", its listed name and the
// six-character serial the device list shows.
QString deviceInMessage(const QString &deviceName, const QString &serialNumber);

// "Vexon HD+ [VXH220] did not take the new volume."
QString writeRefusedSentence(const QString &deviceName, const QString &serialNumber,
                             const QString &settingName);
