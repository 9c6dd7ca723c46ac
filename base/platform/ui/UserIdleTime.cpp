/*
 * Opens a private X connection and asks the screen-saver extension for idle time through it. The
 * constructor goes step by step and stops at the first failure, so usable is true only when
 * connection and info both exist; Read and KeepDisplayAwake test that one flag.
 */
#include "platform/ui/UserIdleTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

struct CUserIdleTime::Display {
    ::Display* connection = nullptr;
    XScreenSaverInfo* info = nullptr;
    bool usable = false;
    ~Display() {
        // Either pointer may still be null here, because the constructor can stop early.
        if (info) XFree(info);
        if (connection) XCloseDisplay(connection);
    }
};

CUserIdleTime::CUserIdleTime() : m_display(std::make_unique<Display>()) {
    // A display named by $DISPLAY only; without one (headless) nothing is read.
    m_display->connection = XOpenDisplay(nullptr);
    if (!m_display->connection) return;
    int eventBase = 0, errorBase = 0;
    if (!XScreenSaverQueryExtension(m_display->connection, &eventBase, &errorBase)) return;
    m_display->info = XScreenSaverAllocInfo();
    m_display->usable = m_display->info != nullptr;
}

CUserIdleTime::~CUserIdleTime() = default;

bool CUserIdleTime::Read(uint32_t& idleMs) {
    if (!m_display->usable) return false;
    if (!XScreenSaverQueryInfo(m_display->connection, DefaultRootWindow(m_display->connection), m_display->info)) {
        return false;
    }
    idleMs = static_cast<uint32_t>(m_display->info->idle);
    return true;
}

bool CUserIdleTime::KeepDisplayAwake(bool awake) {
    if (!m_display->usable) return false;
    XScreenSaverSuspend(m_display->connection, awake ? True : False);
    // Suspend has no reply to wait for, so without the flush the request could sit in Xlib's
    // output buffer.
    XFlush(m_display->connection);
    return true;
}
