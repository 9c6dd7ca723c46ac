#pragma once
// How long the user of the X session has not touched keyboard or mouse, from
// the X screen-saver extension. Any thread; opens its own display connection.
#include <cstdint>
#include <memory>

class CUserIdleTime {
public:
    CUserIdleTime();
    ~CUserIdleTime();
    CUserIdleTime(const CUserIdleTime&) = delete;
    CUserIdleTime& operator=(const CUserIdleTime&) = delete;

    // False when there is no X display or it lacks the extension.
    bool Read(uint32_t& idleMs);
    // Keeps the X screen saver (and the display's power saving it drives) from
    // starting while `awake` is true. False without the extension.
    bool KeepDisplayAwake(bool awake);

private:
    struct Display;
    std::unique_ptr<Display> m_display;
};
