// Discovery: one enumUsbDevicesReply per listed camera, the two fixed products first.
#include "CameraList.h"
#include "HardwareId.h"
#include "QcapEngine.h"
#include "SupportedDevices.h"

#include <QStringList>

void QcapEngine::enumUsbDevices()
{
    // A search closes every device: never one whose firmware is being updated.
    if (refusedDuringUpdate("device search"))
        return;
    clearDevices();

    const QStringList hardwareIds = listedHardwareIds();

    // The fixed products go first, in the order their cameras are listed; each
    // takes one matching entry out of the list.
    QStringList remaining = hardwareIds;
    const QList<FixedProduct> products = fixedProducts();
    for (const QString &entry : hardwareIds) {
        const QString description = cameraDescription(devicePathFragment(entry));
        for (const FixedProduct &product : products) {
            if (description != product.description)
                continue;
            const int at = remaining.indexOf(product.hardwareId);
            if (at < 0)
                continue;
            remaining.removeAt(at);
            emit enumUsbDevicesReply(product.hardwareId, QVariant(int(0)));
        }
    }
    for (const QString &entry : qAsConst(remaining))
        emit enumUsbDevicesReply(entry, QVariant(int(0)));
}

QStringList QcapEngine::listedHardwareIds()
{
    QStringList hardwareIds;
    const QList<CameraEntry> cameras = availableCameras();
    for (const CameraEntry &camera : cameras)
        hardwareIds.append(hardwareIdFromPath(camera.deviceName.toUpper()));
    return hardwareIds;
}

std::optional<CameraEntry> QcapEngine::cameraContaining(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QList<CameraEntry> cameras = availableCameras();
    for (const CameraEntry &camera : cameras) {
        if (camera.deviceName.toUpper().contains(text))
            return camera;
    }
    return std::nullopt;
}

QString QcapEngine::cameraDescription(const QString &text)
{
    const std::optional<CameraEntry> camera = cameraContaining(text);
    return camera ? camera->description : QString();
}
