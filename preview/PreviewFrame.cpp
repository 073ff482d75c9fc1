#include "PreviewFrame.h"

#include <QAbstractVideoBuffer>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>
#include <limits>
#include <vector>

// Buffers no frame uses any more, waiting for the next frame of their size. The
// one given back last goes out first: the window has just read it, so much of
// it is still in the processor's caches and the copy into it is cheaper.
struct PreviewFramePool::Shelf
{
    // A window shows one frame and may hold the one before: a few spares cover
    // every frame in flight.
    static constexpr size_t spares = 3;

    QMutex lock;
    std::vector<QByteArray> free;

    QByteArray take(int size)
    {
        QMutexLocker locker(&lock);
        for (auto at = free.rbegin(); at != free.rend(); ++at) {
            if (at->size() == size) {
                QByteArray bytes = std::move(*at);
                free.erase(std::next(at).base());
                return bytes;
            }
        }
        return QByteArray(size, Qt::Uninitialized);
    }

    void giveBack(QByteArray bytes)
    {
        QMutexLocker locker(&lock);
        if (free.size() < spares)
            free.push_back(std::move(bytes));
    }
};

namespace {

// Frame memory that returns to its shelf when the frame lets go of it.
class PooledVideoBuffer : public QAbstractVideoBuffer
{
public:
    PooledVideoBuffer(QByteArray bytes, int bytesPerLine,
                      std::weak_ptr<PreviewFramePool::Shelf> shelf)
        : QAbstractVideoBuffer(NoHandle), m_bytes(std::move(bytes)), m_bytesPerLine(bytesPerLine),
          m_shelf(std::move(shelf))
    {
    }

    ~PooledVideoBuffer() override
    {
        if (const auto shelf = m_shelf.lock())
            shelf->giveBack(std::move(m_bytes));
    }

    MapMode mapMode() const override { return m_mapMode; }

    uchar *map(MapMode mode, int *numBytes, int *bytesPerLine) override
    {
        if (m_mapMode != NotMapped || mode == NotMapped)
            return nullptr;
        m_mapMode = mode;
        if (numBytes)
            *numBytes = m_bytes.size();
        if (bytesPerLine)
            *bytesPerLine = m_bytesPerLine;
        return reinterpret_cast<uchar *>(m_bytes.data());
    }

    void unmap() override { m_mapMode = NotMapped; }

private:
    QByteArray m_bytes;
    int m_bytesPerLine;
    std::weak_ptr<PreviewFramePool::Shelf> m_shelf;
    MapMode m_mapMode = NotMapped;
};

} // namespace

PreviewFramePool::PreviewFramePool() : m_shelf(std::make_shared<Shelf>()) {}

PreviewFramePool::~PreviewFramePool() = default;

std::shared_ptr<QVideoFrame> PreviewFramePool::makeFrame(const uint8_t *bytes, uint32_t length,
                                                         const QSize &size, int bytesPerLine,
                                                         QVideoFrame::PixelFormat pixelFormat)
{
    // A frame's memory counts its bytes in an int.
    if (length == 0 || length > uint32_t(std::numeric_limits<int>::max()))
        return nullptr;
    QByteArray memory = m_shelf->take(int(length));
    std::memcpy(memory.data(), bytes, length);
    return std::make_shared<QVideoFrame>(
        new PooledVideoBuffer(std::move(memory), bytesPerLine, m_shelf), size, pixelFormat);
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
