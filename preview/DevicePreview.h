// What a preview window shows of one device, as a QML type: the video surface
// that a VideoOutput hands it (the VideoOutput's `source`), the channel levels
// and the measured frame rate. Fed through a PreviewMailbox, which the window
// hands to the engine with the watchPreview action.
#pragma once

#include "PreviewMailbox.h"

#include <QAbstractVideoSurface>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVideoFrame>

#include <memory>

class DevicePreview : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ videoSurface WRITE setVideoSurface NOTIFY
                   videoSurfaceChanged)
    Q_PROPERTY(QVariant watch READ watch CONSTANT)
    Q_PROPERTY(int leftLevel READ leftLevel NOTIFY levelsChanged)
    Q_PROPERTY(int rightLevel READ rightLevel NOTIFY levelsChanged)
    Q_PROPERTY(QString frameRate READ frameRate NOTIFY frameRateChanged)
    Q_PROPERTY(int framesShown READ framesShown NOTIFY framesShownChanged)
public:
    explicit DevicePreview(QObject *parent = nullptr);
    ~DevicePreview() override;

    QAbstractVideoSurface *videoSurface() const { return m_surface; }
    void setVideoSurface(QAbstractVideoSurface *surface);
    // The mailbox, for the engine to feed.
    QVariant watch() const { return QVariant::fromValue(m_mailbox); }
    // 0..100 per channel, as the device reports them.
    int leftLevel() const { return m_levels.left; }
    int rightLevel() const { return m_levels.right; }
    // The measured frame rate, "60.0"; empty until the first measurement.
    QString frameRate() const { return m_frameRate; }
    // Frames handed to the surface so far.
    int framesShown() const { return m_framesShown; }

signals:
    void videoSurfaceChanged();
    void levelsChanged();
    void frameRateChanged();
    void framesShownChanged();

private slots:
    void takeMail();

private:
    void present(const QVideoFrame &frame);

    std::shared_ptr<PreviewMailbox> m_mailbox;
    QPointer<QAbstractVideoSurface> m_surface;
    QList<QVideoFrame::PixelFormat> m_surfaceFormats;
    PreviewMailbox::Levels m_levels{0, 0};
    QString m_frameRate;
    int m_framesShown = 0;
};

// Registers DevicePreview as "Vexon.Preview 1.0" and the mailbox's meta type.
void registerPreviewTypes();
