// The test's side of the virtual X server: finds a top-level window by its
// title, asks it to close as a window manager's close button does, clicks into
// it and types into it as a user would and takes a screenshot of it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

struct _XDisplay;

class X11Windows
{
public:
    X11Windows();
    ~X11Windows();
    X11Windows(const X11Windows &) = delete;
    X11Windows &operator=(const X11Windows &) = delete;

    bool isOpen() const { return m_display != nullptr; }
    // The first mapped window titled exactly `title`, or 0.
    unsigned long findWindow(const QString &title) const;
    // Waits for the window titled `title`; 0 when none appeared in time.
    unsigned long waitForWindow(const QString &title, int timeoutMs) const;
    // Sends WM_DELETE_WINDOW, the close request of the window protocol.
    void requestClose(unsigned long window) const;
    // Waits for the window titled `title` and asks it to close; false when no
    // such window appeared in time.
    bool closeWindowTitled(const QString &title, int timeoutMs) const;

    // Raises the window and clicks the left button at `at`, in the window's
    // coordinates, through the XTEST extension, as a real mouse would.
    void click(unsigned long window, const QPoint &at) const;
    void doubleClick(unsigned long window, const QPoint &at) const;
    // Double-clicks `at` until a window titled `title` opens, since the program may
    // not be ready for the first one; that window, or 0 when none opened in time.
    unsigned long doubleClickUntil(unsigned long window, const QPoint &at, const QString &title,
                                   int timeoutMs) const;
    // Moves the pointer to `at`, in the window's coordinates, without a click.
    void movePointer(unsigned long window, const QPoint &at) const;
    // Raises the window and gives it the keyboard, as a window manager does for
    // the window a user picks; the program then makes it its active window.
    void giveKeyboard(unsigned long window) const;
    // Gives the window the keyboard and presses and releases the key `keySym`
    // (an X key symbol such as XK_Tab) through the XTEST extension.
    void pressKey(unsigned long window, unsigned long keySym) const;
    // True while the window exists and is mapped.
    bool isShown(unsigned long window) const;
    // What the window shows, raised above the others first; null when it cannot be read.
    QImage grab(unsigned long window) const;

private:
    unsigned long findBelow(unsigned long parent, const QByteArray &title) const;
    QByteArray titleOf(unsigned long window) const;
    void pressAndRelease(unsigned long window, const QPoint &at, int times) const;

    _XDisplay *m_display;
};
