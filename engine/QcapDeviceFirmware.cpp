// The firmware update of one device: the file is read and checked once, the
// device's serial text is stamped into those bytes, and the library programs
// the device from a private copy of them while the device polls its progress.
#include "EngineLog.h"
#include "FirmwareCopy.h"
#include "FirmwareFile.h"
#include "LibraryCall.h"
#include "QcapDevice.h"

#include "qcap.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace {

enum Property : uint32_t {
    FirmwarePath = 800,
    FirmwareUpdate = 801, // SET: start mode; GET: progress, 100 when done, -1 when failed
};

enum StartMode : uint32_t {
    ImageStart = 1,
    HexStart = 2,
};

constexpr int progressIntervalMs = 50;
constexpr int32_t progressDone = 100;
constexpr int32_t progressFailed = -1;

} // namespace

void QcapDevice::startFirmwareUpdate(const QString &path)
{
    const FirmwareFile file = readFirmwareFile(path);
    if (!file.check.ok) {
        refuseFirmwareUpdate(QStringLiteral("%1 - %2").arg(path, file.check.problem));
        return;
    }
    startFirmwareUpdate(file);
}

void QcapDevice::startFirmwareUpdate(const FirmwareFile &file)
{
    // A second start would pull the file from under the update that runs.
    if (isUpdatingFirmware()) {
        qCWarning(lcEngine).noquote()
            << "firmware update refused: device" << m_id << "is being updated already";
        return;
    }
    if (m_progressTimer.isActive())
        m_progressTimer.stop();
    connect(&m_progressTimer, &QTimer::timeout, this, &QcapDevice::updateProgressTimeout,
            Qt::UniqueConnection);

    if (!file.check.ok) {
        refuseFirmwareUpdate(file.check.problem);
        return;
    }
    // Without its serial text the image would erase the device's serial number
    // for good.
    const QString serial = serialText();
    if (serial.isEmpty()) {
        refuseFirmwareUpdate(QStringLiteral("the device's serial number could not be read"));
        return;
    }
    QByteArray content = file.content;
    if (file.check.kind == FirmwareKind::Image)
        stampSerial(content, serial);
    std::unique_ptr<FirmwareCopy> copy =
        FirmwareCopy::write(content, firmwareSuffix(file.check.kind));
    if (!copy) {
        refuseFirmwareUpdate(QStringLiteral("the private copy of the image cannot be written"));
        return;
    }

    const QByteArray localPath = copy->path().toLocal8Bit();
    {
        QMutexLocker lock(&m_firmwareCopyLock);
        m_firmwareCopy = std::move(copy);
    }
    const bool hex = file.check.kind == FirmwareKind::IntelHex;
    const bool started =
        succeeded(QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX(
            m_handle, FirmwarePath, reinterpret_cast<const uint8_t *>(localPath.constData()),
            uint32_t(localPath.size()))) &&
        succeeded(
            QCAP_SET_DEVICE_CUSTOM_PROPERTY(m_handle, FirmwareUpdate, hex ? HexStart : ImageStart));
    if (!started) {
        {
            QMutexLocker lock(&m_firmwareCopyLock);
            m_firmwareCopy.reset();
        }
        refuseFirmwareUpdate(QStringLiteral("the device did not take the update's start"));
        return;
    }
    // Only now: a poll of an earlier update still queued must not read the
    // progress that update left behind.
    m_pollingProgress = true;
    m_progressTimer.start(progressIntervalMs);
}

void QcapDevice::refuseFirmwareUpdate(const QString &reason)
{
    qCWarning(lcEngine).noquote() << "firmware update of device" << m_id << hardwareId()
                                  << devicePath() << "refused:" << reason;
    emit updateProgress(QVariant(uint(m_id)), QVariant(int(progressFailed)));
}

void QcapDevice::updateProgressTimeout()
{
    if (!m_pollingProgress)
        return;
    uint32_t value = 0;
    // A progress the device does not report cannot be followed: the update failed.
    const bool read = checked(QCAP_GET_DEVICE_CUSTOM_PROPERTY(m_handle, FirmwareUpdate, &value),
                              "QCAP_GET_DEVICE_CUSTOM_PROPERTY 801", int(m_id));
    const auto progress = read ? static_cast<int32_t>(value) : progressFailed;
    if (progress == progressDone || progress == progressFailed) {
        disconnect(&m_progressTimer, &QTimer::timeout, this, &QcapDevice::updateProgressTimeout);
        {
            QMutexLocker lock(&m_firmwareCopyLock);
            m_firmwareCopy.reset();
        }
        m_pollingProgress = false;
    }
    emit updateProgress(QVariant(uint(m_id)), QVariant(int(progress)));
}
