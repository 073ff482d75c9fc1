#include "PreviewFrame.h"

#include <cstring>
#include <limits>

std::shared_ptr<QVideoFrame> makePreviewFrame(const uint8_t *bytes, uint32_t length,
                                              const QSize &size, int bytesPerLine,
                                              QVideoFrame::PixelFormat pixelFormat)
{
    // A frame's memory buffer counts its bytes in an int.
    if (length == 0 || length > uint32_t(std::numeric_limits<int>::max()))
        return nullptr;
    auto frame = std::make_shared<QVideoFrame>(int(length), size, bytesPerLine, pixelFormat);
    if (!frame->map(QAbstractVideoBuffer::WriteOnly))
        return nullptr;
    std::memcpy(frame->bits(), bytes, length);
    frame->unmap();
    return frame;
}
