// The device rules of engine/ for the declarative documents, as the singleton
// DeviceRules of the module "Vexon.Rules" 1.0, so that the window and the
// command line name devices and check values by the same code.
#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QString>

class DeviceRules : public QObject
{
    Q_OBJECT
    // For the device name field's validator.
    Q_PROPERTY(QRegularExpression deviceNamePattern READ deviceNamePattern CONSTANT)
public:
    using QObject::QObject;

    QRegularExpression deviceNamePattern() const;
    // Numbers as the page reads them from its fields; NaN is never supported.
    Q_INVOKABLE bool isSupportedOutputSize(double width, double height) const;
    Q_INVOKABLE bool firmwareSupportsFixedResolution(const QString &firmwareVersion) const;
    Q_INVOKABLE bool isVendorFirmwarePath(const QString &path) const;
    // "Vexon HD+ (22.07.12) [VXH220]", a device's line in the device list.
    Q_INVOKABLE QString deviceListName(const QString &deviceName, const QString &firmwareVersion,
                                       const QString &serialNumber) const;
    // "audio input" for the setting vexonctl names "audio-input".
    Q_INVOKABLE QString settingWords(const QString &setting) const;
    // "Vexon HD+ [VXH220] did not take the new volume."
    Q_INVOKABLE QString writeRefusedSentence(const QString &deviceName, const QString &serialNumber,
                                             const QString &setting) const;
};

// Registers the singleton; call before any document that imports VexonRules loads.
void registerDeviceRules();
