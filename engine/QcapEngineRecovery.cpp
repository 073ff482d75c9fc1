// Recovery: bring back a device that only shows up as its USB boot loader, then
// update it with the same image. Only the device that came back is ever
// updated: other devices of the family may be attached beside it.
#include "DeviceIds.h"
#include "EngineLog.h"
#include "FirmwareCopy.h"
#include "FirmwareFile.h"
#include "HardwareId.h"
#include "QcapDevice.h"
#include "QcapEngine.h"
#include "SupportedDevices.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>

namespace {

const QLatin1String consoleToolFile("./devcon.exe");
const QLatin1String consoleToolProgram("devcon.exe");
const QLatin1String driverPackage("./cypress_driver/bin/win81/x64/cyusb3.inf");
const QLatin1String bootLoaderHardwareId("USB\\VID_04B4&PID_00F3");
constexpr int bootLoaderVendorId = 0x04B4;
constexpr int bootLoaderProductId = 0x00F3;

constexpr int consoleToolTimeoutMs = 30000;
constexpr int maxListings = 21;
// The recovery library writes 1 or 0 into the result slot, if at all: a slot
// that still holds this after the call was left alone.
constexpr quint64 untouchedRecoveryResult = ~quint64(0);
constexpr quint64 failedRecoveryResult = 0;

void pause(std::chrono::milliseconds duration)
{
    QThread::msleep(static_cast<unsigned long>(duration.count()));
}

void logRecoveryError(const QString &message)
{
    qCDebug(lcEngine).noquote() << "error:"
                                << "recoverFirmware" << message;
}

QString hardwareIdOf(const CameraEntry &camera)
{
    return hardwareIdFromPath(camera.deviceName.toUpper());
}

// The family: the hardware IDs of the supported device table.
bool isFamilyCamera(const CameraEntry &camera)
{
    return supportedHardwareIds().contains(hardwareIdOf(camera));
}

// The attached cameras of the family, in the order the system lists them; the
// capture library numbers the devices of the model in this order.
QList<CameraEntry> familyCameras()
{
    QList<CameraEntry> family;
    const QList<CameraEntry> cameras = availableCameras();
    for (const CameraEntry &camera : cameras) {
        if (isFamilyCamera(camera))
            family.append(camera);
    }
    return family;
}

bool samePath(const CameraEntry &a, const CameraEntry &b)
{
    return a.deviceName.compare(b.deviceName, Qt::CaseInsensitive) == 0;
}

// The cameras of `now` that `before` does not account for, each path counted
// as often as it is listed.
QList<CameraEntry> newcomers(QList<CameraEntry> before, const QList<CameraEntry> &now)
{
    QList<CameraEntry> added;
    for (const CameraEntry &camera : now) {
        const auto known = std::find_if(before.begin(), before.end(), [&](const CameraEntry &old) {
            return samePath(old, camera);
        });
        if (known == before.end())
            added.append(camera);
        else
            before.erase(known);
    }
    return added;
}

} // namespace

void QcapEngine::recoverFirmware(QString path)
{
    if (path.isEmpty())
        return;
    // Every id handed out so far has its registry position, so the window's
    // store, counting the ids it handed out, names the same one.
    const uint32_t id = uint32_t(recoveredDeviceId(m_devices.size()));
    if (id >= registryCapacity)
        return;
    placeDevice(int(id), nullptr);
    // A missing tool is reported as a failed recovery too: the window keeps a
    // device search and its closing guarded until the recovery has ended.
    const QString missing = missingRecoveryTool();
    if (!missing.isEmpty()) {
        logRecoveryError(missing == consoleToolFile ? QStringLiteral("not found devcon.exe")
                                                    : QStringLiteral("not found inf file."));
        reportRecoveryFailure();
        return;
    }
    // The boot loader runs whatever it is given: only a sound FX3 boot image is
    // read, once, and those bytes are what the recovery library and the update
    // after it get, whatever happens to the file meanwhile.
    const FirmwareFile image = readFirmwareFile(path);
    const QString problem = !recoveryTakes(image.check.kind)
                                ? QStringLiteral("a recovery takes only an FX3 boot image (img)")
                                : image.check.problem;
    if (!problem.isEmpty()) {
        qCWarning(lcEngine).noquote() << "firmware recovery refused:" << path << "-" << problem;
        reportRecoveryFailure();
        return;
    }
    const std::unique_ptr<FirmwareCopy> copy =
        FirmwareCopy::write(image.content, QStringLiteral("img"));
    if (!copy) {
        logRecoveryError(QStringLiteral("the private copy of the image cannot be written"));
        reportRecoveryFailure();
        return;
    }
    const QList<CameraEntry> before = familyCameras();
    installBootLoaderDriver();
    pause(m_recoveryPauses.afterDriver);

    // Without the recovery library nothing can bring the device back, and a
    // device found anyway would not be the one under recovery.
    if (!m_recoverFunction) {
        logRecoveryError(QStringLiteral("not found CCUVC_RECOVER_GOOD_FIRMWARE"));
        reportRecoveryFailure();
        return;
    }
    const QByteArray localPath = copy->path().toLocal8Bit();
    m_recoveryResult = untouchedRecoveryResult;
    m_recoverFunction(bootLoaderVendorId, bootLoaderProductId, localPath.constData(),
                      &m_recoveryResult);
    // A device of the family that shows up now was not brought back by it.
    if (m_recoveryResult == failedRecoveryResult) {
        logRecoveryError(QStringLiteral("the recovery library reports a failure"));
        reportRecoveryFailure();
        return;
    }

    const QList<CameraEntry> returned = waitForRecoveredDevice(before);
    if (returned.isEmpty()) {
        logRecoveryError(QStringLiteral("find device timeout !!"));
        reportRecoveryFailure();
        return;
    }
    if (returned.size() > 1) {
        logRecoveryError(QStringLiteral("more than one device came back"));
        reportRecoveryFailure();
        return;
    }
    updateRecoveredDevice(id, returned.first(), image);
}

QString QcapEngine::missingRecoveryTool()
{
    if (!QFile::exists(consoleToolFile))
        return consoleToolFile;
    if (!QFile::exists(driverPackage))
        return driverPackage;
    return QString();
}

void QcapEngine::installBootLoaderDriver()
{
    QProcess consoleTool;
    consoleTool.start(consoleToolProgram,
                      {QStringLiteral("update"), driverPackage, bootLoaderHardwareId});
    consoleTool.waitForFinished(consoleToolTimeoutMs);
    consoleTool.close();
}

QList<CameraEntry> QcapEngine::waitForRecoveredDevice(const QList<CameraEntry> &before) const
{
    for (int listing = 1;; ++listing) {
        const QList<CameraEntry> added = newcomers(before, familyCameras());
        if (listing == maxListings)
            return {};
        pause(m_recoveryPauses.betweenListings);
        if (!added.isEmpty())
            return added;
    }
}

void QcapEngine::updateRecoveredDevice(uint32_t id, const CameraEntry &camera,
                                       const FirmwareFile &image)
{
    const QList<CameraEntry> family = familyCameras();
    int deviceNumber = -1;
    int samePaths = 0;
    for (int at = 0; at < family.size(); ++at) {
        if (samePath(family.at(at), camera)) {
            deviceNumber = at;
            ++samePaths;
        }
    }
    if (samePaths != 1) {
        logRecoveryError(QStringLiteral("the device that came back cannot be told apart"));
        reportRecoveryFailure();
        return;
    }

    const QString hardwareId = hardwareIdOf(camera);
    std::unique_ptr<QcapDevice> device =
        openDevice(id, hardwareId, supportedModelName(hardwareId), uint32_t(deviceNumber));
    if (!device) {
        logRecoveryError(QStringLiteral("the device that came back does not open"));
        reportRecoveryFailure();
        return;
    }
    // The library numbers devices itself: make sure the camera list finds the
    // opened device, by its device path, as the one that came back before
    // anything is written to it.
    const std::optional<CameraEntry> opened = cameraContaining(device->devicePath());
    if (!opened || !samePath(*opened, camera)) {
        logRecoveryError(QStringLiteral("opened another device than the one that came back"));
        reportRecoveryFailure();
        return;
    }
    QcapDevice &recovered = *device;
    registerDevice(QVariant(int(id)), std::move(device));
    recovered.startFirmwareUpdate(image);
}

void QcapEngine::reportRecoveryFailure()
{
    emit updateProgress(QVariant(int(0)), QVariant(int(-1)));
}
