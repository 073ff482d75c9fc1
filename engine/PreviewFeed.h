// The live preview's feed: one device's preview signals into a preview window's mailbox.
#pragma once

#include <memory>

class PreviewMailbox;
class QcapDevice;

// Feeds the device's frames, levels and measured frame rate into the mailbox
// until the mailbox is closed or the device is deleted.
void feedPreview(QcapDevice &device, const std::shared_ptr<PreviewMailbox> &mailbox);
