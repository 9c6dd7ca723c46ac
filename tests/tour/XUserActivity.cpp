#include "tests/tour/XUserActivity.h"

#include <X11/Xlib.h>

struct XUserActivity::Connection {
    ::Display* display = XOpenDisplay(nullptr);
    ~Connection() {
        if (display) XCloseDisplay(display);
    }
};

XUserActivity::XUserActivity() : m_connection(std::make_unique<Connection>()) {}

XUserActivity::~XUserActivity() = default;

void XUserActivity::Touch() {
    if (!m_connection->display) return;
    // Resets the server's idle time (what the screen-saver extension reports)
    // without moving the pointer or sending a key to any window.
    XForceScreenSaver(m_connection->display, ScreenSaverReset);
    XSync(m_connection->display, False);
}
