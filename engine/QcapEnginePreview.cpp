// The live preview: a preview window's mailbox fed by one device's preview signals.
#include "PreviewMailbox.h"
#include "QcapDevice.h"
#include "QcapEngine.h"

void QcapEngine::watchPreview(QVariant id, QVariant watch)
{
    QcapDevice *device = deviceAt(id);
    const auto mailbox = watch.value<std::shared_ptr<PreviewMailbox>>();
    if (!device || !mailbox)
        return;
    // Direct: the mailbox is thread-safe and keeps only the newest frame, where a
    // queued connection would stack up every frame the window has not shown yet.
    // The device as context ends the feeds when the device is deleted.
    mailbox->adopt(connect(
        device, &QcapBase::videoPreview, device,
        [mailbox](std::shared_ptr<QVideoFrame> frame) { mailbox->putFrame(std::move(frame)); },
        Qt::DirectConnection));
    mailbox->adopt(connect(
        device, &QcapBase::audioVolumeDB, device,
        [mailbox](int left, int right) { mailbox->putLevels(left, right); }, Qt::DirectConnection));
    mailbox->adopt(connect(
        device, &QcapBase::videoFPS, device,
        [mailbox](const QString &fps) { mailbox->putFrameRate(fps); }, Qt::DirectConnection));
}
