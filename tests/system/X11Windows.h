// The test's side of the virtual X server: finds a top-level window by its
// title and asks it to close as a window manager's close button does.
#pragma once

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
    // Sends WM_DELETE_WINDOW, the close request of the window protocol.
    void requestClose(unsigned long window) const;
    // Waits for the window titled `title` and asks it to close; false when no
    // such window appeared in time.
    bool closeWindowTitled(const QString &title, int timeoutMs) const;

private:
    unsigned long findBelow(unsigned long parent, const QByteArray &title) const;
    bool isShown(unsigned long window) const;
    QByteArray titleOf(unsigned long window) const;

    _XDisplay *m_display;
};
