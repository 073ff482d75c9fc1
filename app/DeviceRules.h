// The pure rules of rules/ for the declarative documents, as the singleton
// DeviceRules of the module "Vexon.Rules" 1.0, so that the window and the
// command line name devices, offer choices and check values by the same code.
#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class DeviceRules : public QObject
{
    Q_OBJECT
    // For the device name field's validator.
    Q_PROPERTY(QRegularExpression deviceNamePattern READ deviceNamePattern CONSTANT)
    // The choice lists, by index.
    Q_PROPERTY(QStringList preferredEdidLabels READ preferredEdidLabels CONSTANT)
    Q_PROPERTY(QStringList hdmiAudioInputLabels READ hdmiAudioInputLabels CONSTANT)
    Q_PROPERTY(QStringList sdiAudioInputLabels READ sdiAudioInputLabels CONSTANT)
    Q_PROPERTY(QStringList transferPipeLabels READ transferPipeLabels CONSTANT)
    Q_PROPERTY(QVariantList outputFrameRates READ outputFrameRates CONSTANT)
    Q_PROPERTY(QString fixedResolutionFirmware READ fixedResolutionFirmware CONSTANT)
    // The fixed output sizes, in pixels.
    Q_PROPERTY(int minOutputWidth READ minOutputWidth CONSTANT)
    Q_PROPERTY(int maxOutputWidth READ maxOutputWidth CONSTANT)
    Q_PROPERTY(int minOutputHeight READ minOutputHeight CONSTANT)
    Q_PROPERTY(int maxOutputHeight READ maxOutputHeight CONSTANT)
public:
    using QObject::QObject;

    QRegularExpression deviceNamePattern() const;
    QStringList preferredEdidLabels() const;
    QStringList hdmiAudioInputLabels() const;
    QStringList sdiAudioInputLabels() const;
    QStringList transferPipeLabels() const;
    QVariantList outputFrameRates() const;
    QString fixedResolutionFirmware() const;
    int minOutputWidth() const;
    int maxOutputWidth() const;
    int minOutputHeight() const;
    int maxOutputHeight() const;

    Q_INVOKABLE bool isSupportedDevice(const QString &hardwareId) const;
    // { id, hwID, deviceID, deviceNum } of the createDevice a search sends for a
    // listed device after `handedOut` ids; undefined for an unsupported device.
    Q_INVOKABLE QVariant deviceToOpen(const QString &hardwareId, int handedOut) const;
    Q_INVOKABLE int recoveredDeviceId(int handedOut) const;
    Q_INVOKABLE bool isHandedOutId(const QVariant &id, int handedOut) const;

    Q_INVOKABLE bool offersPreferredEdid(const QString &hardwareId) const;
    // Whether a device offers the SDI audio input names rather than the HDMI ones.
    Q_INVOKABLE bool offersSdiAudioInputs(const QString &hardwareId) const;
    // Sends a chosen audio input, then the volume, through the action creator.
    Q_INVOKABLE void requestAudioInput(QObject *actionCreator, const QVariant &id,
                                       const QVariant &input, const QVariant &volume) const;

    // Numbers as the page reads them from its fields; NaN is never supported.
    Q_INVOKABLE bool isSupportedOutputSize(double width, double height) const;
    Q_INVOKABLE bool isSupportedOutputWidth(double width) const;
    Q_INVOKABLE bool isSupportedOutputHeight(double height) const;
    Q_INVOKABLE bool firmwareSupportsFixedResolution(const QString &firmwareVersion) const;
    // "1920x1080@60", or "off".
    Q_INVOKABLE QString fixedOutputText(bool enable, double width, double height,
                                        double framerate) const;
    Q_INVOKABLE bool isWritableDeviceName(const QString &name) const;
    Q_INVOKABLE bool isVendorFirmwarePath(const QString &path) const;
    // The EDID file at path, read once (at most one block, from a regular file):
    // { problem, warning }. problem: why it cannot be sent to a device, one
    // sentence, empty when it can; warning: why a device with it would receive
    // no sound, empty when it would.
    Q_INVOKABLE QVariantMap checkEdidFile(const QString &path) const;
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
