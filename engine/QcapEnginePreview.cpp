// The live preview: a preview window's mailbox fed by one device's preview signals.
#include "PreviewFeed.h"
#include "PreviewMailbox.h"
#include "QcapDevice.h"
#include "QcapEngine.h"

void QcapEngine::watchPreview(QVariant id, QVariant watch)
{
    QcapDevice *device = deviceAt(id);
    const auto mailbox = watch.value<std::shared_ptr<PreviewMailbox>>();
    if (device && mailbox)
        feedPreview(*device, mailbox);
}
