#pragma once
// Events with timed waits: manual-reset events stay signalled until reset,
// automatic ones release one waiter and clear themselves.
#include <cstdint>
#include <memory>
#include <string>

class Event {
public:
    virtual ~Event();
    virtual void Set() = 0;
    virtual void Reset() = 0;
    // True when the event was signalled within `ms` (kWaitForever waits without limit).
    virtual bool Wait(uint32_t ms) = 0;
};

// An event private to this process.
std::unique_ptr<Event> CreateLocalEvent(bool manualReset);

// An event shared by the processes of this user that open the same name; it is
// never open to other users. The first opener fixes its reset kind. Null on failure.
std::unique_ptr<Event> OpenNamedEvent(const std::string& name, bool manualReset);
