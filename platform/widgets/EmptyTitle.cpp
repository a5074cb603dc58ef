/*
 * Empties the name properties of a top-level window on the X server. It does so again at every
 * Show of a window whose Qt title is empty, through an event-filter object that is a child of the
 * window and is destroyed with it.
 */
#include "platform/widgets/EmptyTitle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    // No error object is asked for; on failure the reply is null, XCB_ATOM_NONE is returned, and
    // free(nullptr) does nothing.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

void clearTitle(QWidget* window) {
    // Checking the handle first means a window with no native window yet is left alone, since
    // winId() would create one.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    // Each name property that the server knows is replaced by zero bytes of UTF8_STRING.
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_VISIBLE_NAME", "WM_NAME"}) {
        const xcb_atom_t property = atom(connection, name);
        if (property != XCB_ATOM_NONE)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property,
                                atom(connection, "UTF8_STRING"), 8, 0, nullptr);
    }
    xcb_flush(connection);
}

class TitleKeeper : public QObject {
public:
    explicit TitleKeeper(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Shown again, the window may be a new one on the server, named by Qt again. A window
        // built on this one that gave itself a title (the waiting room's) keeps it.
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && window->windowTitle().isEmpty())
            clearTitle(window);
        // The Show event is never consumed.
        return false;
    }
};

} // namespace

void keepTitleEmpty(QWidget* window) {
    new TitleKeeper(window);
}
