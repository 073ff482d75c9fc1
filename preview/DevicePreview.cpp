#include "DevicePreview.h"

#include "PreviewFrame.h"

#include <QImage>
#include <QVideoSurfaceFormat>
#include <QtQml>

namespace {

// A packed RGB frame as a 32-bit ARGB frame of its own; invalid for other formats.
QVideoFrame convertedToArgb(QVideoFrame frame)
{
    QImage::Format format = QImage::Format_Invalid;
    switch (frame.pixelFormat()) {
    case QVideoFrame::Format_RGB24:
        format = QImage::Format_RGB888;
        break;
    case QVideoFrame::Format_BGR24:
        format = QImage::Format_BGR888;
        break;
    case QVideoFrame::Format_ABGR32: // 0xAABBGGRR: bytes R, G, B, A
        format = QImage::Format_RGBA8888;
        break;
    default:
        return {};
    }
    if (!frame.map(QAbstractVideoBuffer::ReadOnly))
        return {};
    const QImage image =
        QImage(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(), format)
            .convertToFormat(QImage::Format_ARGB32);
    frame.unmap();
    return QVideoFrame(image);
}

} // namespace

DevicePreview::DevicePreview(QObject *parent)
    : QObject(parent), m_mailbox(std::make_shared<PreviewMailbox>(this, "takeMail"))
{
}

DevicePreview::~DevicePreview()
{
    m_mailbox->close();
    if (m_surface && m_surface->isActive())
        m_surface->stop();
}

void DevicePreview::setVideoSurface(QAbstractVideoSurface *surface)
{
    if (m_surface == surface)
        return;
    if (m_surface && m_surface->isActive())
        m_surface->stop();
    m_surface = surface;
    m_surfaceFormats =
        surface ? surface->supportedPixelFormats() : QList<QVideoFrame::PixelFormat>();
    emit videoSurfaceChanged();
}

void DevicePreview::takeMail()
{
    const PreviewMailbox::Contents mail = m_mailbox->take();
    // A steady tone reports the same levels with every audio buffer, 50 times a
    // second: the meters' bindings run again only when a level moved.
    if (mail.levels &&
        (mail.levels->left != m_levels.left || mail.levels->right != m_levels.right)) {
        m_levels = *mail.levels;
        emit levelsChanged();
    }
    if (mail.frameRate && *mail.frameRate != m_frameRate) {
        m_frameRate = *mail.frameRate;
        emit frameRateChanged();
    }
    if (mail.frame)
        present(*mail.frame);
}

void DevicePreview::present(const QVideoFrame &frame)
{
    if (!m_surface || !isCompleteFrame(frame))
        return;
    // Surfaces take the common formats as they are; the packed 24-bit and ABGR
    // ones are converted here.
    QVideoFrame shown = frame;
    if (!m_surfaceFormats.contains(shown.pixelFormat())) {
        shown = convertedToArgb(frame);
        if (!shown.isValid())
            return;
    }
    const QVideoSurfaceFormat current = m_surface->surfaceFormat();
    if (!m_surface->isActive() || current.frameSize() != shown.size() ||
        current.pixelFormat() != shown.pixelFormat()) {
        m_surface->stop();
        if (!m_surface->start(QVideoSurfaceFormat(shown.size(), shown.pixelFormat())))
            return;
    }
    if (!m_surface->present(shown))
        return;
    ++m_framesShown;
    emit framesShownChanged();
}

void registerPreviewTypes()
{
    qRegisterMetaType<std::shared_ptr<PreviewMailbox>>("std::shared_ptr<PreviewMailbox>");
    qmlRegisterType<DevicePreview>("Vexon.Preview", 1, 0, "DevicePreview");
}
