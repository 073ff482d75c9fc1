// Recovery: bring back a device that only shows up as its USB boot loader, then
// update it with the same image.
#include "EngineLog.h"
#include "QcapDevice.h"
#include "QcapEngine.h"

#include <QFile>
#include <QProcess>
#include <QThread>

namespace {

const QLatin1String consoleToolFile("./devcon.exe");
const QLatin1String consoleToolProgram("devcon.exe");
const QLatin1String driverPackage("./cypress_driver/bin/win81/x64/cyusb3.inf");
const QLatin1String bootLoaderHardwareId("USB\\VID_04B4&PID_00F3");
const QLatin1String recoveredModelName("RX5120 USB");
constexpr int bootLoaderVendorId = 0x04B4;
constexpr int bootLoaderProductId = 0x00F3;

// The family's hardware IDs in the order of the supported device table; the
// last one listed wins.
const QLatin1String recoveryHardwareIds[] = {
    QLatin1String("7E3DF57A"), QLatin1String("7E3DF57B"), QLatin1String("7E3DB57A"),
    QLatin1String("7E3DB57B"), QLatin1String("4F195300"), QLatin1String("4F195301"),
};

constexpr int consoleToolTimeoutMs = 30000;
constexpr unsigned long afterDriverPauseMs = 2000;
constexpr unsigned long betweenListingsPauseMs = 200;
constexpr int maxListings = 21;

void logRecoveryError(const char *message)
{
    qCDebug(lcEngine).noquote() << "error:"
                                << "recoverFirmware" << message;
}

} // namespace

void QcapEngine::recoverFirmware(QString path)
{
    if (path.isEmpty())
        return;
    if (!QFile::exists(consoleToolFile)) {
        logRecoveryError("not found devcon.exe");
        return;
    }
    if (!QFile::exists(driverPackage)) {
        logRecoveryError("not found inf file.");
        return;
    }
    installBootLoaderDriver();
    QThread::msleep(afterDriverPauseMs);

    // Without the recovery library nothing can bring the device back, and a
    // device found anyway would not be the one under recovery.
    if (!m_recoverFunction) {
        logRecoveryError("not found CCUVC_RECOVER_GOOD_FIRMWARE");
        emit updateProgress(QVariant(int(0)), QVariant(int(-1)));
        return;
    }
    const QByteArray localPath = path.toLocal8Bit();
    m_recoverFunction(bootLoaderVendorId, bootLoaderProductId, localPath.constData(),
                      &m_recoveryResult);

    const QString found = waitForRecoveredDevice();
    if (found.isEmpty()) {
        logRecoveryError("find device timeout !!");
        emit updateProgress(QVariant(int(0)), QVariant(int(-1)));
        return;
    }
    createDevice(QVariant(int(0)), found, recoveredModelName, QVariant(int(0)));
    // Position 0 holds the device just opened, or nothing when it did not open.
    if (QcapDevice *device = deviceAt(QVariant(int(0))))
        device->startFirmwareUpdate(path);
}

void QcapEngine::installBootLoaderDriver()
{
    QProcess consoleTool;
    consoleTool.start(consoleToolProgram,
                      {QStringLiteral("update"), driverPackage, bootLoaderHardwareId});
    consoleTool.waitForFinished(consoleToolTimeoutMs);
    consoleTool.close();
}

QString QcapEngine::waitForRecoveredDevice()
{
    for (int listing = 1;; ++listing) {
        const QStringList listed = listedHardwareIds();
        QString found;
        for (const QLatin1String &hardwareId : recoveryHardwareIds) {
            if (listed.contains(hardwareId))
                found = hardwareId;
        }
        if (listing == maxListings)
            return QString();
        QThread::msleep(betweenListingsPauseMs);
        if (!found.isEmpty())
            return found;
    }
}
