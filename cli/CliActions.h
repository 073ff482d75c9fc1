// The command line's action creator: the window's AppActions signals, declared
// in C++. The engine wires itself to it exactly as to the window's, so every
// request from a script takes the road a window action takes.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class CliActions : public QObject
{
    Q_OBJECT
signals:
    void exitApp();
    void enumUsbDevicesQuery();
    void enumUsbDevicesReply(QString hwID, QVariant deviceNum);
    void createDevice(QVariant id, QString hwID, QString deviceID, QVariant deviceNum);
    void createDeviceResult(QVariant id, QString hwID, QString deviceName, QString fwVer,
                            QString serialNumber);
    void deviceSignalStatus(QVariant id, QString status);
    void setPreferredEdid(QVariant id, QVariant index, QString filePath);
    void preferredEdid(QVariant id, QVariant index);
    void setDeviceAudioInput(QVariant id, QVariant index);
    void deviceAudioInput(QVariant id, QVariant index);
    void setDeviceAudioVolume(QVariant id, QVariant volume);
    void deviceAudioVolume(QVariant id, QVariant volume);
    void setTransferPipe(QVariant id, QVariant index);
    void deviceTransferPipe(QVariant id, QVariant index);
    void updateFirmware(QVariant id, QString path);
    void recoverFirmware(QString path);
    void updateProgress(QVariant id, QVariant progress);
    void setDeviceName(QVariant id, QString name);
    void setFixedSingleCustomizedResolution(QVariant id, QVariant enable, QVariant width,
                                            QVariant height, QVariant framerate);
    void fixedSingleCustomizedResolution(QVariant id, QVariant enable, QVariant width,
                                         QVariant height, QVariant framerate);
};
