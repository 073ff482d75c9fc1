#include "FramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>

namespace {

// Screens that report no refresh rate are taken to refresh 60 times a second,
// as Qt Quick's own animation timing takes them.
constexpr qreal fallbackRefreshRate = 60.0;
// Waiting for a little less than the interval keeps a display that does wait
// from ever missing a refresh because of the pacer.
constexpr qint64 marginNs = 500 * 1000;

qint64 intervalNsOf(const QScreen *screen)
{
    const qreal rate =
        screen && screen->refreshRate() >= 1 ? screen->refreshRate() : fallbackRefreshRate;
    return qint64(1e9 / rate);
}

// Paces each Qt Quick window when its native window is made.
class QuickWindowWatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched))
                FramePacer::pace(window);
        }
        return false;
    }
};

} // namespace

void FramePacer::pace(QQuickWindow *window)
{
    if (!window->findChild<FramePacer *>(QString(), Qt::FindDirectChildrenOnly))
        new FramePacer(window);
}

void FramePacer::paceEveryQuickWindow()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new QuickWindowWatcher(application));
}

FramePacer::FramePacer(QQuickWindow *window)
    : QObject(window), m_intervalNs(intervalNsOf(window->screen()))
{
    connect(window, &QWindow::screenChanged, this, &FramePacer::followScreen);
    // Direct: the wait belongs on the thread that draws and swaps, which is the
    // render thread wherever Qt renders on one.
    connect(
        window, &QQuickWindow::frameSwapped, this, [this] { waitForTheRestOfTheInterval(); },
        Qt::DirectConnection);
}

void FramePacer::followScreen(QScreen *screen)
{
    m_intervalNs = intervalNsOf(screen);
}

void FramePacer::waitForTheRestOfTheInterval()
{
    if (m_sincePreviousSwap.isValid()) {
        const qint64 early = m_intervalNs - marginNs - m_sincePreviousSwap.nsecsElapsed();
        if (early > 0)
            QThread::usleep(static_cast<unsigned long>(early / 1000));
    }
    m_sincePreviousSwap.start();
}
