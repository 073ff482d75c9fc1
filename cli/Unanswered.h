// Readings a device did not answer. A device that does not answer leaves the
// engine's starting values in place; those are told apart here, so that they
// are shown as "unknown" (null in JSON) and never used as values.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The version text, or empty for the version no device has ("00.00.00").
QString answeredFirmwareVersion(const QString &version);
// The block, or empty when it holds no byte but zero.
QByteArray answeredEdid(const QByteArray &block);
// The format with a colour space the device never reported set to null.
QVariantMap answeredInputFormat(QVariantMap format);

// The text shown for a reading that did not come: "unknown".
QString unknownText();
