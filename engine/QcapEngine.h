// The one object between the user interface and the capture devices: turns
// actions into capture-library calls and reports results as actions.
#pragma once

#include "AudioPlayback.h"
#include "CameraList.h"
#include "QcapBase.h"

#include <QLibrary>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

class EngineActions;
class QcapDevice;
struct FirmwareFile;

// The pauses of a recovery: after the device console tool, and between two
// listings while waiting for the device to come back. Tests shorten them.
struct RecoveryPauses
{
    std::chrono::milliseconds afterDriver{2000};
    std::chrono::milliseconds betweenListings{200};
};

class QcapEngine : public QcapBase
{
    Q_OBJECT
public:
    // Recovery library entry point: vendor id, product id, image path, result slot.
    using RecoverFunction = int (*)(int vendorId, int productId, const char *path, quint64 *result);

    // Wires the engine to `actions` (requests in, results out); devices it
    // opens play their audio only when `audioPlayback` says so.
    QcapEngine(EngineActions &actions, AudioPlayback audioPlayback);
    ~QcapEngine() override;

    // The recovery tool or driver package missing from the current folder, the
    // first one found; empty when both are there.
    static QString missingRecoveryTool();
    // Call before the first recovery; the program keeps the defaults.
    void setRecoveryPauses(const RecoveryPauses &pauses) { m_recoveryPauses = pauses; }

signals:
    void enumUsbDevicesReply(QString hwID, QVariant deviceNum);
    void createDeviceResult(QVariant id, QString hwID, QString deviceName, QString fwVer,
                            QString serialNumber);
    void createDeviceFailed(QVariant id, QString hwID, QString deviceName);
    void deviceSignalStatus(QVariant id, QString status);
    void updateProgress(QVariant id, QVariant progress);
    void preferredEdid(QVariant id, QVariant index);
    void deviceAudioInput(QVariant id, QVariant index);
    void deviceAudioVolume(QVariant id, QVariant volume);
    void deviceTransferPipe(QVariant id, QVariant index);
    void fixedSingleCustomizedResolution(QVariant id, QVariant enable, QVariant width,
                                         QVariant height, QVariant framerate);
    void deviceWriteFailed(QVariant id, QString setting);
    void deviceSerialText(QVariant id, QString serialText);
    // Details the window does not show, for the command line; they are not actions.
    // The EDID block read while the device was opened, as a hex dump.
    void edidBinaryData(QVariant id, QString text);
    // Right after the action that reported `setting` (a name of setting::) when
    // the device was opened: the device did not answer that read, so the value
    // the action carried is what an unanswered read leaves, not the device's.
    void readingUnanswered(QVariant id, QString setting);
    // The input format behind each deviceSignalStatus, just before it (keys as
    // inputFormatFields writes them).
    void deviceInputFormat(QVariant id, QVariantMap format);

public slots:
    void exitApp();
    void enumUsbDevices();
    void createDevice(QVariant id, QString hwID, QString deviceID, QVariant deviceNum);
    void signalStatus(QVariant id, QString status);
    void updateFirmware(QVariant id, QString path);
    void recoverFirmware(QString path);
    void setPreferredEdid(QVariant id, QVariant index, QString filePath);
    void setDeviceAudioInput(QVariant id, QVariant index);
    void setDeviceAudioVolume(QVariant id, QVariant volume);
    void setTransferPipe(QVariant id, QVariant index);
    void setDeviceName(QVariant id, QString name);
    void setFixedSingleCustomizedResolution(QVariant id, QVariant enable, QVariant width,
                                            QVariant height, QVariant framerate);
    // Feeds the preview window's mailbox until the window closes it or the
    // device goes away.
    void watchPreview(QVariant id, QVariant watch);

private:
    void loadRecoveryLibrary();
    void configureCaptureLibrary();
    void connectActions(EngineActions &actions);
    // Deletes every registered device, first to last.
    void clearDevices();
    // The registry rule: the device at position id (taken as unsigned), or null
    // when there is none there.
    QcapDevice *deviceAt(const QVariant &id) const;
    // The device at id for a setting write; none while its firmware is being
    // updated, as a write could interrupt the update.
    QcapDevice *settableDeviceAt(const QVariant &id, const char *setting) const;
    // Whether a write of the setting, or its read-back, succeeded; answers one
    // that did not with deviceWriteFailed.
    bool taken(const QVariant &id, const QString &setting, bool succeeded);
    // After a write the device took: reads the setting back through `read` and
    // answers with `echo` carrying the value, or with deviceWriteFailed.
    template <typename Value>
    void echoReadBack(const QVariant &id, const QString &setting, QcapDevice &device,
                      Value (QcapDevice::*read)(bool *),
                      void (QcapEngine::*echo)(QVariant, QVariant));
    // Whether some device's firmware is being updated; logs the refused request.
    bool refusedDuringUpdate(const char *request) const;
    // Puts device (null for one that did not open) at position, padding with
    // null entries; a device already there is deleted first.
    void placeDevice(int position, QcapDevice *device);
    // Opens device number deviceNumber of the model for the hardware ID; null when
    // it does not open.
    std::unique_ptr<QcapDevice> openDevice(uint32_t id, const QString &hardwareId,
                                           const QString &modelName, uint32_t deviceNumber) const;
    // Connects an open device, announces it and puts it at the position of its id.
    void registerDevice(const QVariant &id, std::unique_ptr<QcapDevice> device);
    // Tells the library which video and audio capture devices the next open uses.
    static void chooseDefaultCaptureDevice(const QString &hardwareId);
    // createDeviceResult, then one echo action per setting, in the order the store expects.
    void announceDevice(const QVariant &id, QcapDevice &device);
    // The hardware ID of every listed camera, in the order the system lists them.
    static QStringList listedHardwareIds();
    // Recovery: installs the boot loader's driver with the device console tool.
    static void installBootLoaderDriver();
    // Recovery: lists the cameras until a device of the family that was not in
    // `before` shows up; the newcomers of that listing, or none after the last
    // listing.
    QList<CameraEntry> waitForRecoveredDevice(const QList<CameraEntry> &before) const;
    // Recovery: opens the device that came back under id and updates it with
    // the image read at the start, or reports why not.
    void updateRecoveredDevice(uint32_t id, const CameraEntry &camera, const FirmwareFile &image);
    // Recovery: emits the failure report, progress -1 for device 0.
    void reportRecoveryFailure();
    // The first listed camera whose upper-case device name contains text; none
    // when text is empty or nothing matches.
    static std::optional<CameraEntry> cameraContaining(const QString &text);
    // That camera's description; empty when there is none.
    static QString cameraDescription(const QString &text);

    // Ids are registry positions; the registry never grows beyond this many, so a
    // wild id cannot make it pad itself out of memory.
    static constexpr uint32_t registryCapacity = 1024;

    const AudioPlayback m_audioPlayback;
    QString m_recoveryLibraryPath;
    QLibrary m_recoveryLibrary;
    bool m_recoveryLibraryLoaded = false;
    RecoverFunction m_recoverFunction = nullptr;
    quint64 m_recoveryResult = 0;
    RecoveryPauses m_recoveryPauses;
    // Position == device id. A device that failed to open keeps its position as
    // a null entry, so later ids still reach their own device.
    QList<QcapDevice *> m_devices;
};
