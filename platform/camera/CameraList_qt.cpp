/*
 * Copies Qt Multimedia's cameras, at any position, into device-name and description entries,
 * keeping Qt's order.
 */
#include "CameraList.h"

#include <QCameraInfo>

QList<CameraEntry> availableCameras()
{
    QList<CameraEntry> cameras;
    const auto infos = QCameraInfo::availableCameras(QCamera::UnspecifiedPosition);
    for (const QCameraInfo &info : infos)
        cameras.append({info.deviceName(), info.description()});
    return cameras;
}
