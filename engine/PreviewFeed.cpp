#include "PreviewFeed.h"

#include "PreviewMailbox.h"
#include "QcapDevice.h"

void feedPreview(QcapDevice &device, const std::shared_ptr<PreviewMailbox> &mailbox)
{
    // Direct: the mailbox is thread-safe and keeps only the newest frame, where a
    // queued connection would stack up every frame the window has not shown yet.
    // The device as context ends the feeds when the device is deleted.
    mailbox->adopt(QObject::connect(
        &device, &QcapDevice::videoPreview, &device,
        [mailbox](std::shared_ptr<QVideoFrame> frame) { mailbox->putFrame(std::move(frame)); },
        Qt::DirectConnection));
    mailbox->adopt(QObject::connect(
        &device, &QcapDevice::audioVolumeDB, &device,
        [mailbox](int left, int right) { mailbox->putLevels(left, right); }, Qt::DirectConnection));
    mailbox->adopt(QObject::connect(
        &device, &QcapDevice::videoFPS, &device,
        [mailbox](const QString &fps) { mailbox->putFrameRate(fps); }, Qt::DirectConnection));
}
