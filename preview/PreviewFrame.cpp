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

namespace {

// Bytes a frame of this format and size needs at least; 0 for a format that
// cannot be drawn.
qint64 neededBytes(QVideoFrame::PixelFormat format, const QSize &size, int bytesPerLine)
{
    const qint64 width = size.width();
    const qint64 height = size.height();
    const qint64 chroma = ((width + 1) / 2) * ((height + 1) / 2);
    const qint64 lines = qint64(bytesPerLine) * height;
    switch (format) {
    case QVideoFrame::Format_RGB24:
    case QVideoFrame::Format_BGR24:
        return bytesPerLine >= width * 3 ? lines : 0;
    case QVideoFrame::Format_ARGB32:
    case QVideoFrame::Format_ABGR32:
        return bytesPerLine >= width * 4 ? lines : 0;
    case QVideoFrame::Format_YUYV:
        return bytesPerLine >= width * 2 ? lines : 0;
    case QVideoFrame::Format_YUV420P:
    case QVideoFrame::Format_YV12:
    case QVideoFrame::Format_NV12:
        return bytesPerLine >= width ? lines + chroma * 2 : 0;
    default:
        return 0;
    }
}

} // namespace

bool isCompleteFrame(const QVideoFrame &frame)
{
    if (frame.size().isEmpty())
        return false;
    QVideoFrame mapped = frame;
    if (!mapped.map(QAbstractVideoBuffer::ReadOnly))
        return false;
    const qint64 needed = neededBytes(frame.pixelFormat(), frame.size(), mapped.bytesPerLine());
    const qint64 available = mapped.mappedBytes();
    mapped.unmap();
    return needed > 0 && available >= needed;
}
