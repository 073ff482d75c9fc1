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
