// The operating system's list of video capture devices, as discovery sees it.
// With the vendor capture library this is Qt Multimedia's camera list; with the
// simulated world it is the world's attached (not boot-loader) devices.
#pragma once

#include <QList>
#include <QString>

struct CameraEntry
{
    QString deviceName;  // the system's device path, e.g. "\\?\usb#vid_4f19&pid_5300&mi_00#..."
    QString description; // the friendly name, e.g. "Vexon HD+"
};

// Asks the system afresh each time, in the order it reports the cameras.
QList<CameraEntry> availableCameras();
