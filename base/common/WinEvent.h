#pragma once
// An event: manual reset (stays signalled until Reset) or automatic (releases
// one waiter). A named one is shared by the processes of this user that open
// the same name, never by other users.
#include <cstdint>
#include <memory>

class Event;

class CWinEvent {
public:
    CWinEvent();
    virtual ~CWinEvent();
    CWinEvent(const CWinEvent&) = delete;
    CWinEvent& operator=(const CWinEvent&) = delete;

    // Creates the event, not signalled (replacing an earlier one). Always 0; a failed
    // named event leaves the wrapper without an event.
    int Create(const char* name = nullptr, int manualReset = 1);
    void Set();
    void Reset();
    // 1 when the event is signalled within `ms` (INFINITE: without limit), else 0.
    int Wait(uint32_t ms);
    bool IsCreated() const { return m_event != nullptr; }

private:
    std::unique_ptr<Event> m_event;
    int m_manualReset = 1;
};
