// The engine's vocabulary, declared once: the requests it carries out and the
// results it reports, as typed signals. The engine wires itself to these; the
// command line emits and receives them directly; the window's action creator
// is joined to them name by name.
#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QVariant>

// Tags that tell which way each signal travels; moc keeps them, and
// QMetaMethod::tag() gives them back to code that joins other signals by name.
#ifndef Q_MOC_RUN
#define ENGINE_REQUEST
#define ENGINE_RESULT
#endif

class EngineActions : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    enum class Direction { Request, Result };
    // Request or Result by the tag of `signal`, one of this class's own signals.
    static Direction directionOf(const QMetaMethod &signal);

signals:
    ENGINE_REQUEST void exitApp();
    ENGINE_REQUEST void enumUsbDevicesQuery();
    ENGINE_RESULT void enumUsbDevicesReply(QString hwID, QVariant deviceNum);
    ENGINE_REQUEST void createDevice(QVariant id, QString hwID, QString deviceID,
                                     QVariant deviceNum);
    ENGINE_RESULT void createDeviceResult(QVariant id, QString hwID, QString deviceName,
                                          QString fwVer, QString serialNumber);
    // The device asked for under id did not open; deviceName is its camera's
    // description, empty when none is listed for it.
    ENGINE_RESULT void createDeviceFailed(QVariant id, QString hwID, QString deviceName);
    ENGINE_RESULT void deviceSignalStatus(QVariant id, QString status);
    ENGINE_REQUEST void updateFirmware(QVariant id, QString path);
    ENGINE_REQUEST void recoverFirmware(QString path);
    ENGINE_RESULT void updateProgress(QVariant id, QVariant progress);
    ENGINE_REQUEST void setPreferredEdid(QVariant id, QVariant index, QString filePath);
    ENGINE_RESULT void preferredEdid(QVariant id, QVariant index);
    ENGINE_REQUEST void setDeviceAudioInput(QVariant id, QVariant index);
    ENGINE_RESULT void deviceAudioInput(QVariant id, QVariant index);
    ENGINE_REQUEST void setDeviceAudioVolume(QVariant id, QVariant volume);
    ENGINE_RESULT void deviceAudioVolume(QVariant id, QVariant volume);
    ENGINE_REQUEST void setTransferPipe(QVariant id, QVariant index);
    ENGINE_RESULT void deviceTransferPipe(QVariant id, QVariant index);
    ENGINE_REQUEST void setDeviceName(QVariant id, QString name);
    ENGINE_REQUEST void setFixedSingleCustomizedResolution(QVariant id, QVariant enable,
                                                           QVariant width, QVariant height,
                                                           QVariant framerate);
    ENGINE_RESULT void fixedSingleCustomizedResolution(QVariant id, QVariant enable, QVariant width,
                                                       QVariant height, QVariant framerate);
    // A setting write the device refused, or whose read-back it did not answer;
    // `setting` is vexonctl's name of it ("volume").
    ENGINE_RESULT void deviceWriteFailed(QVariant id, QString setting);
    // The full serial text, right after createDeviceResult: rows show only six
    // characters of it, and devices of one batch differ later.
    ENGINE_RESULT void deviceSerialText(QVariant id, QString serialText);
    // Feeds the device's frames, levels and measured frame rate into `watch`, a
    // preview window's std::shared_ptr<PreviewMailbox>.
    ENGINE_REQUEST void watchPreview(QVariant id, QVariant watch);
};
