// The camera list of a machine whose capture devices are the simulated world's:
// every attached device that is not sitting in its boot loader, in attach order.
#include "CameraList.h"

#include "qcap_sim_control.h"

QList<CameraEntry> availableCameras()
{
    QList<CameraEntry> cameras;
    for (const qcapsim::DeviceSetup &device : qcapsim::attachedDeviceSetups())
        if (!device.bootLoader)
            cameras.append({device.devicePath, device.description});
    return cameras;
}
