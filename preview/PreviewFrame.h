// A video preview frame made from one buffer the capture library delivered.
#pragma once

#include <QSize>
#include <QVideoFrame>

#include <cstdint>
#include <memory>

// Makes the video preview frames of one device. Each frame owns a copy of the
// delivered bytes in memory the pool hands out again once the last copy of that
// frame is gone, so a steady stream reuses a few warm buffers instead of
// allocating a whole picture per buffer. Frames may outlive the pool.
class PreviewFramePool
{
public:
    PreviewFramePool();
    ~PreviewFramePool();

    // A frame holding the `length` delivered bytes, shaped by size, bytesPerLine
    // and pixelFormat as given (the length is not checked against them). Null
    // when there is nothing to copy.
    std::shared_ptr<QVideoFrame> makeFrame(const uint8_t *bytes, uint32_t length, const QSize &size,
                                           int bytesPerLine, QVideoFrame::PixelFormat pixelFormat);

    struct Shelf;

private:
    std::shared_ptr<Shelf> m_shelf;
};

// True when the frame's memory holds every byte its pixel format and size need,
// so a surface can draw it without reading past the end. A frame of a format
// that cannot be drawn (Format_Invalid) or of size 0 is never complete.
bool isCompleteFrame(const QVideoFrame &frame);
