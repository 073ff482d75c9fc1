// The firmware update of one device: the library programs the device in the
// background while the device polls its progress.
#include "EngineLog.h"
#include "FirmwareImage.h"
#include "QcapDevice.h"

#include "qcap.h"

#include <QFileInfo>

namespace {

enum Property : uint32_t {
    FirmwarePath = 800,
    FirmwareUpdate = 801, // SET: start mode; GET: progress, 100 when done
};

enum StartMode : uint32_t {
    ImageStart = 1,
    HexStart = 2,
};

constexpr int progressIntervalMs = 50;
constexpr int32_t progressDone = 100;

} // namespace

void QcapDevice::startFirmwareUpdate(const QString &path)
{
    if (m_progressTimer.isActive())
        m_progressTimer.stop();
    connect(&m_progressTimer, &QTimer::timeout, this, &QcapDevice::updateProgressTimeout,
            Qt::UniqueConnection);

    const QString suffix = QFileInfo(path).suffix();
    if (isStampedImageFile(path)) {
        const StampOutcome stamp = stampSerialIntoImage(m_cachedSerialText, path);
        // A malformed image, or one that lost its serial on the way, must never
        // reach the device: it could leave it unable to start.
        if (!stamp.mayUpdate()) {
            qCWarning(lcEngine).noquote()
                << "firmware update refused:" << path << "-" << stamp.problem;
            emit updateProgress(QVariant(uint(m_id)), QVariant(int(-1)));
            return;
        }
    }

    const QByteArray localPath = path.toLocal8Bit();
    QCAP_SET_DEVICE_CUSTOM_PROPERTY_EX(m_handle, FirmwarePath,
                                       reinterpret_cast<const uint8_t *>(localPath.constData()),
                                       uint32_t(localPath.size()));
    const bool hex = suffix.compare(QLatin1String("hex"), Qt::CaseInsensitive) == 0;
    m_pollingProgress = true;
    QCAP_SET_DEVICE_CUSTOM_PROPERTY(m_handle, FirmwareUpdate, hex ? HexStart : ImageStart);
    m_progressTimer.start(progressIntervalMs);
}

void QcapDevice::updateProgressTimeout()
{
    if (!m_pollingProgress)
        return;
    uint32_t value = 0;
    QCAP_GET_DEVICE_CUSTOM_PROPERTY(m_handle, FirmwareUpdate, &value);
    const auto progress = static_cast<int32_t>(value);
    if (progress == progressDone) {
        m_pollingProgress = false;
        disconnect(&m_progressTimer, &QTimer::timeout, this, &QcapDevice::updateProgressTimeout);
    }
    emit updateProgress(QVariant(uint(m_id)), QVariant(int(progress)));
}
