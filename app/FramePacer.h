// Spaces the frames of the program's Qt Quick windows by their screen's refresh
// interval where the display does not.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <atomic>

class QQuickWindow;
class QScreen;

// Qt Quick advances its animations by one refresh interval per frame and counts
// on the buffer swap to wait for the display. Where it does not (virtual
// machines, remote desktops, virtual X servers), frames follow each other as fast
// as they can be drawn: animations run several times too fast and a spinning busy
// indicator keeps a core busy. After a swap that came sooner than a refresh
// interval after the one before, the pacer has the drawing thread wait for the
// rest of it. Behind a display that waits, swaps are already that far apart and
// the pacer never waits.
class FramePacer : public QObject
{
    Q_OBJECT

public:
    // Paces `window` from now on, once however often it is called. The pacer is
    // the window's child.
    static void pace(QQuickWindow *window);

    // Every Qt Quick window of the application is paced from the moment its
    // native window is made. Call it once, with the application object.
    static void paceEveryQuickWindow();

private:
    explicit FramePacer(QQuickWindow *window);

    void followScreen(QScreen *screen);
    // On the thread that swapped the window's buffers, right after the swap.
    void waitForTheRestOfTheInterval();

    // Written on the window's thread, read on its drawing thread.
    std::atomic<qint64> m_intervalNs;
    // Only the drawing thread touches it.
    QElapsedTimer m_sincePreviousSwap;
};
