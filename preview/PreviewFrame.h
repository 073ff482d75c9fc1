// A video preview frame made from one buffer the capture library delivered.
#pragma once

#include <QSize>
#include <QVideoFrame>

#include <cstdint>
#include <memory>

// A frame that owns a copy of the `length` delivered bytes, shaped by size,
// bytesPerLine and pixelFormat as given (the length is not checked against
// them). Null when there is nothing to copy or the frame cannot be mapped.
std::shared_ptr<QVideoFrame> makePreviewFrame(const uint8_t *bytes, uint32_t length,
                                              const QSize &size, int bytesPerLine,
                                              QVideoFrame::PixelFormat pixelFormat);

// True when the frame's memory holds every byte its pixel format and size need,
// so a surface can draw it without reading past the end. A frame of a format
// that cannot be drawn (Format_Invalid) or of size 0 is never complete.
bool isCompleteFrame(const QVideoFrame &frame);
