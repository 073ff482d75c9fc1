// The floor of the preview benchmark: a window with nothing but a VideoOutput of
// the preview's picture size, fed 1920x1080 YUY2 frames at 60 per second on the
// window's thread, as the preview's source presents them. The frames are made
// once, so the window pays only for showing them. It ends when its window is closed.
#include <QAbstractVideoSurface>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>
#include <QtQml>

#include <algorithm>
#include <array>
#include <cstdint>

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

// What a VideoOutput takes as its source: an object with a video surface,
// which this one hands a new frame 60 times a second.
class FrameSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ videoSurface WRITE setVideoSurface)
public:
    explicit FrameSource(QObject *parent = nullptr)
        : QObject(parent), m_frames{colourBars(0), colourBars(frameWidth / 2)}
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &FrameSource::presentNext);
        m_clock.start();
        m_timer.start(0);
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
    void presentNext()
    {
        if (m_surface && m_surface->isActive())
            m_surface->present(m_frames[m_presented % m_frames.size()]);
        ++m_presented;
        // Due times from the start, so that the rate does not drift.
        const qint64 due = m_presented * 1000 / framesPerSecond;
        m_timer.start(int(std::max<qint64>(0, due - m_clock.elapsed())));
    }

    std::array<QVideoFrame, 2> m_frames;
    QPointer<QAbstractVideoSurface> m_surface;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_presented = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    // The tool's application attributes.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    qmlRegisterType<FrameSource>("Bare.Video", 1, 0, "FrameSource");
    QGuiApplication application(argc, argv);

    QQmlApplicationEngine qmlEngine;
    qmlEngine.load(QUrl(QStringLiteral("qrc:/bare/bare_video_window.qml")));
    if (qmlEngine.rootObjects().isEmpty())
        return -1;
    return application.exec();
}

#include "bare_video_window_main.moc"
