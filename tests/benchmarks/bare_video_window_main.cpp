// The floor of the preview benchmark: a window with nothing but a VideoOutput of
// the preview's picture size, fed 1920x1080 YUY2 frames at 60 per second on the
// window's thread, as the preview's source presents them. The frames are made
// once, so the window pays only for showing them; with --copy-each-frame each
// frame is first copied on a thread of its own, as the tool's capture callback
// must copy the library's buffer. It ends when its window is closed.
#include "DisplayAttributes.h"
#include "PreviewFrame.h"

#include <QAbstractVideoSurface>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>
#include <QtQml>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr int framesPerSecond = 60;

struct Yuv
{
    uint8_t y, u, v;
};

// BT.601 limited range, as the simulated devices send it.
Yuv yuvOf(int r, int g, int b)
{
    const auto clamp = [](double value) { return uint8_t(std::clamp(value + 0.5, 0.0, 255.0)); };
    return {clamp(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255),
            clamp(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255),
            clamp(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255)};
}

// Seven 75% colour bars over a black band holding a white block at `blockX`.
QVideoFrame colourBars(int blockX)
{
    const std::array<Yuv, 7> bars = {yuvOf(191, 191, 191), yuvOf(191, 191, 0), yuvOf(0, 191, 191),
                                     yuvOf(0, 191, 0),     yuvOf(191, 0, 191), yuvOf(191, 0, 0),
                                     yuvOf(0, 0, 191)};
    const Yuv black = yuvOf(0, 0, 0);
    const Yuv white = yuvOf(255, 255, 255);
    const int bytesPerLine = frameWidth * 2;
    QVideoFrame frame(bytesPerLine * frameHeight, QSize(frameWidth, frameHeight), bytesPerLine,
                      QVideoFrame::Format_YUYV);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    for (int y = 0; y < frameHeight; ++y) {
        uint8_t *line = frame.bits() + y * bytesPerLine;
        for (int x = 0; x < frameWidth; x += 2) {
            const bool inBand = y >= frameHeight * 3 / 4;
            const bool inBlock = inBand && x >= blockX && x < blockX + frameWidth / 16;
            const Yuv pixel = !inBand ? bars[size_t(x * 7 / frameWidth)] : inBlock ? white : black;
            uint8_t *pair = line + x * 2;
            pair[0] = pixel.y;
            pair[1] = pixel.u;
            pair[2] = pixel.y;
            pair[3] = pixel.v;
        }
    }
    frame.unmap();
    return frame;
}

// Fires `tick` 60 times a second, on the thread it lives on, at due times
// counted from its start so that the rate does not drift.
class Ticker : public QObject
{
    Q_OBJECT
public:
    explicit Ticker(QObject *parent = nullptr) : QObject(parent), m_timer(this)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &Ticker::fire);
    }

public slots:
    void start()
    {
        m_clock.start();
        m_timer.start(0);
    }

signals:
    void tick(qint64 number);

private:
    void fire()
    {
        emit tick(m_ticks++);
        const qint64 due = m_ticks * 1000 / framesPerSecond;
        m_timer.start(int(std::max<qint64>(0, due - m_clock.elapsed())));
    }

    QTimer m_timer; // a child, so that it moves with the ticker to its thread
    QElapsedTimer m_clock;
    qint64 m_ticks = 0;
};

// Copies a picture into a new frame at each tick, as the tool's capture callback
// copies the library's buffer: the same pool, on a thread of its own.
class FrameCopier : public QObject
{
    Q_OBJECT
public:
    explicit FrameCopier(const std::array<QVideoFrame, 2> &pictures) : m_pictures(pictures) {}

public slots:
    void copy(qint64 number)
    {
        QVideoFrame picture = m_pictures[size_t(number) % m_pictures.size()];
        picture.map(QAbstractVideoBuffer::ReadOnly);
        const std::shared_ptr<QVideoFrame> frame =
            m_pool.makeFrame(picture.bits(), uint32_t(picture.mappedBytes()), picture.size(),
                             picture.bytesPerLine(), picture.pixelFormat());
        picture.unmap();
        emit copied(frame);
    }

signals:
    void copied(std::shared_ptr<QVideoFrame> frame);

private:
    std::array<QVideoFrame, 2> m_pictures;
    PreviewFramePool m_pool;
};

// What the VideoOutput takes as its source: an object with a video surface,
// which it hands a frame 60 times a second: one of two frames made once, or with
// `copyEachFrame` a copy of one made on a thread of its own for each showing.
class FrameSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ videoSurface WRITE setVideoSurface)
public:
    explicit FrameSource(bool copyEachFrame) : m_pictures{colourBars(0), colourBars(frameWidth / 2)}
    {
        auto *ticker = new Ticker;
        if (copyEachFrame) {
            auto *copier = new FrameCopier(m_pictures);
            for (QObject *worker :
                 {static_cast<QObject *>(ticker), static_cast<QObject *>(copier)}) {
                worker->moveToThread(&m_copying);
                connect(&m_copying, &QThread::finished, worker, &QObject::deleteLater);
            }
            connect(ticker, &Ticker::tick, copier, &FrameCopier::copy);
            connect(copier, &FrameCopier::copied, this,
                    [this](const std::shared_ptr<QVideoFrame> &frame) { present(*frame); });
            connect(&m_copying, &QThread::started, ticker, &Ticker::start);
            m_copying.start();
        } else {
            ticker->setParent(this);
            connect(ticker, &Ticker::tick, this,
                    [this](qint64 number) { present(m_pictures[size_t(number) % 2]); });
            ticker->start();
        }
    }

    ~FrameSource() override
    {
        m_copying.quit();
        m_copying.wait();
    }

    QAbstractVideoSurface *videoSurface() const { return m_surface; }
    void setVideoSurface(QAbstractVideoSurface *surface)
    {
        if (m_surface && m_surface->isActive())
            m_surface->stop();
        m_surface = surface;
        if (m_surface)
            m_surface->start(
                QVideoSurfaceFormat(QSize(frameWidth, frameHeight), QVideoFrame::Format_YUYV));
    }

private:
    void present(const QVideoFrame &frame)
    {
        if (m_surface && m_surface->isActive())
            m_surface->present(frame);
    }

    std::array<QVideoFrame, 2> m_pictures;
    QPointer<QAbstractVideoSurface> m_surface;
    QThread m_copying;
};

} // namespace

int main(int argc, char *argv[])
{
    setDisplayAttributes();
    QGuiApplication application(argc, argv);
    qRegisterMetaType<std::shared_ptr<QVideoFrame>>("std::shared_ptr<QVideoFrame>");
    FrameSource source(application.arguments().contains(QStringLiteral("--copy-each-frame")));

    QQmlApplicationEngine qmlEngine;
    qmlEngine.rootContext()->setContextProperty(QStringLiteral("frameSource"), &source);
    qmlEngine.load(QUrl(QStringLiteral("qrc:/bare/bare_video_window.qml")));
    if (qmlEngine.rootObjects().isEmpty())
        return -1;
    return application.exec();
}

#include "bare_video_window_main.moc"
