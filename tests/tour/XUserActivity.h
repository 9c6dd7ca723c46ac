#pragma once
// The tour's input goes straight to the controls, so the X server never sees
// a user touch anything and its idle time keeps growing; past the client's
// idle limit the client locks itself in the middle of the walk. Each stop
// tells the X server a user is active, as a user's key or click would.
// One thread only (owns its own display connection).
#include <memory>

class XUserActivity {
public:
    XUserActivity();  // without a display (headless) Touch does nothing
    ~XUserActivity();
    XUserActivity(const XUserActivity&) = delete;
    XUserActivity& operator=(const XUserActivity&) = delete;

    void Touch();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
