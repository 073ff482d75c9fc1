// Firmware: an update's steps on the world thread, the image a device reads when
// an update or a recovery starts, and the recovery library's request.
#include "SimWorld.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace qcapsim {

namespace {
// The library reads no image larger than this.
constexpr qint64 LargestFirmwareFile = 64 * 1024 * 1024;

// The content of the regular file at the local 8-bit path, if it can be read.
std::optional<QByteArray> firmwareContent(const QByteArray &localPath)
{
    const QString path = QString::fromLocal8Bit(localPath);
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.read(LargestFirmwareFile + 1);
    if (file.error() != QFileDevice::NoError || content.size() > LargestFirmwareFile)
        return std::nullopt;
    return content;
}
} // namespace

bool World::recoverBootLoaderDevice(int vendorId, int productId, const QByteArray &imagePath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    recordLocked(QStringLiteral("CCUVC_RECOVER_GOOD_FIRMWARE"), -1, {vendorId, productId},
                 imagePath);
    for (auto &entry : m_devices) {
        if (!entry.second.inBootLoader())
            continue;
        if (!entry.second.recoverable() || !readFirmwareLocked(entry.first, imagePath))
            return false;
        entry.second.setBootLoader(false);
        return true;
    }
    return false;
}

bool World::readFirmwareLocked(int deviceId, const QByteArray &localPath)
{
    const std::optional<QByteArray> content = firmwareContent(localPath);
    if (!content)
        return false;
    recordLocked(QStringLiteral("SIM_FIRMWARE_READ"), deviceId, {content->size()},
                 QCryptographicHash::hash(*content, QCryptographicHash::Sha256));
    return true;
}

void World::stepFirmwareUpdate(int deviceId, int updateSerial, int generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(deviceId);
    if (generation != m_generation || it == m_devices.end() ||
        it->second.firmwareUpdateSerial() != updateSerial)
        return;
    if (it->second.advanceFirmwareUpdate())
        m_thread.post([=] { stepFirmwareUpdate(deviceId, updateSerial, generation); },
                      it->second.firmwareStepInterval());
}

} // namespace qcapsim
