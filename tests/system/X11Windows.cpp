/*
 * Drives windows on the test process's X display through Xlib and the XTest extension, acting in
 * place of both the user and a window manager. A window is found by a depth-first search from the
 * root for a viewable window with the given title; waitForWindow polls that search, and
 * closeWindowTitled sends the found window a close request. Clicks, key presses and grabs raise
 * the window first and flush the connection, so the server acts on them at once. The constructor
 * installs an error handler, process-wide, that drops BadWindow errors.
 */
#include "X11Windows.h"

#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// A window can vanish between listing it and asking about it (the program's
// helper windows come and go): the query then simply fails, instead of Xlib's
// default handler ending the process.
XErrorHandler previousErrorHandler = nullptr;

int ignoreVanishedWindow(Display *display, XErrorEvent *error)
{
    // Other errors go to the handler that was in place before; when none was recorded they are
    // dropped as well.
    if (error->error_code == BadWindow || !previousErrorHandler)
        return 0;
    return previousErrorHandler(display, error);
}

} // namespace

X11Windows::X11Windows() : m_display(XOpenDisplay(nullptr))
{
    XErrorHandler replaced = XSetErrorHandler(ignoreVanishedWindow);
    // A later instance gets this same handler back from XSetErrorHandler; keeping the first
    // previous handler stops it from calling itself.
    if (replaced != ignoreVanishedWindow)
        previousErrorHandler = replaced;
}

X11Windows::~X11Windows()
{
    if (m_display)
        XCloseDisplay(m_display);
}

unsigned long X11Windows::findWindow(const QString &title) const
{
    return findBelow(DefaultRootWindow(m_display), title.toUtf8());
}

unsigned long X11Windows::findBelow(unsigned long parent, const QByteArray &title) const
{
    Window root = 0;
    Window parentOfParent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    // When a window vanished the query fails, and its subtree counts as holding no match.
    if (!XQueryTree(m_display, parent, &root, &parentOfParent, &children, &count))
        return 0;
    unsigned long found = 0;
    // Stops at the first match, taking children in the order XQueryTree lists them and searching a
    // non-matching child's subtree before its later siblings.
    for (unsigned int i = 0; i < count && !found; ++i)
        found = isShown(children[i]) && titleOf(children[i]) == title
                    ? children[i]
                    : findBelow(children[i], title);
    if (children)
        XFree(children);
    return found;
}

bool X11Windows::isShown(unsigned long window) const
{
    // Qt also names its unmapped helper windows after the application.
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

QByteArray X11Windows::titleOf(unsigned long window) const
{
    // Qt writes the title as UTF-8 into _NET_WM_NAME and into WM_NAME.
    for (Atom property : {XInternAtom(m_display, "_NET_WM_NAME", False), Atom(XA_WM_NAME)}) {
        Atom type = 0;
        int format = 0;
        unsigned long length = 0;
        unsigned long remaining = 0;
        unsigned char *data = nullptr;
        // Reads at most 1024 units of 32 bits; a longer title comes back cut off and then does not
        // match.
        if (XGetWindowProperty(m_display, window, property, 0, 1024, False, AnyPropertyType, &type,
                               &format, &length, &remaining, &data) == Success &&
            data) {
            const QByteArray title(reinterpret_cast<const char *>(data), int(length));
            XFree(data);
            // Only 8-bit data is taken as text; an empty property or one of another format falls
            // through to the next property.
            if (format == 8 && !title.isEmpty())
                return title;
        }
    }
    return {};
}

void X11Windows::requestClose(unsigned long window) const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // The first data slot names the protocol and the second carries the timestamp, as a
    // WM_DELETE_WINDOW message carries them.
    event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

unsigned long X11Windows::waitForWindow(const QString &title, int timeoutMs) const
{
    unsigned long window = 0;
    // The lambda keeps the last window found, which is returned when the wait succeeds.
    return QTest::qWaitFor([&] { return (window = findWindow(title)) != 0; }, timeoutMs) ? window
                                                                                         : 0;
}

bool X11Windows::closeWindowTitled(const QString &title, int timeoutMs) const
{
    const unsigned long window = waitForWindow(title, timeoutMs);
    if (window)
        requestClose(window);
    return window != 0;
}

void X11Windows::movePointer(unsigned long window, const QPoint &at) const
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // The fake motion event takes root coordinates, so the point relative to the window is
    // translated first.
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), at.x(), at.y(), &rootX,
                          &rootY, &child);
    XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
    XFlush(m_display);
}

void X11Windows::pressAndRelease(unsigned long window, const QPoint &at, int times) const
{
    // Without a window manager nothing raises a window on a click: raise it first,
    // so the click cannot land on a window that covers it.
    XRaiseWindow(m_display, window);
    movePointer(window, at);
    for (int i = 0; i < times; ++i) {
        // Press and release follow each other with no pause, so two rounds fall within one
        // double-click interval.
        XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    }
    XFlush(m_display);
}

void X11Windows::click(unsigned long window, const QPoint &at) const
{
    pressAndRelease(window, at, 1);
}

void X11Windows::doubleClick(unsigned long window, const QPoint &at) const
{
    pressAndRelease(window, at, 2);
}

unsigned long X11Windows::doubleClickUntil(unsigned long window, const QPoint &at,
                                           const QString &title, int timeoutMs) const
{
    // Each double click gets up to a second to open the window before it is repeated, until
    // timeoutMs runs out.
    constexpr int answerMs = 1000;
    unsigned long opened = 0;
    const bool found = QTest::qWaitFor(
        [&] {
            doubleClick(window, at);
            return (opened = waitForWindow(title, answerMs)) != 0;
        },
        timeoutMs);
    return found ? opened : 0;
}

void X11Windows::giveKeyboard(unsigned long window) const
{
    // Without a window manager nothing hands a window the keyboard by itself.
    XRaiseWindow(m_display, window);
    // RevertToParent passes the focus to the parent when this window goes away.
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XFlush(m_display);
}

void X11Windows::pressKey(unsigned long window, unsigned long keySym) const
{
    giveKeyboard(window);
    const KeyCode key = XKeysymToKeycode(m_display, keySym);
    XTestFakeKeyEvent(m_display, key, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key, False, CurrentTime);
    XFlush(m_display);
}

QImage X11Windows::grab(unsigned long window) const
{
    // Without a compositor the parts of a window that another covers read back
    // as whatever the screen shows there: raise it first, a later grab sees it whole.
    XRaiseWindow(m_display, window);
    // XSync waits until the server has handled the raise, so the image is read after it.
    XSync(m_display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return {};
    XImage *shot = XGetImage(m_display, window, 0, 0, unsigned(attributes.width),
                             unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!shot)
        return {};
    QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            image.setPixel(x, y, uint(XGetPixel(shot, x, y)) & 0xffffffu);
    XDestroyImage(shot);
    return image;
}
