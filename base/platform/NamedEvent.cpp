/*
 * Builds an event that processes share by name from a flag and a condition variable in a shared
 * memory region. OpenNamedEvent opens the region, InitEvent prepares a new one, and NamedEvent
 * works on it. Set, Reset and Wait touch the flag only under the region's guard, which Wait gives
 * up while it sleeps.
 */
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/SharedRegion.h"

#include <cerrno>
#include <ctime>

namespace {

struct SharedEventState {
    pthread_cond_t changed;
    int32_t signalled;
    int32_t manualReset;
    int32_t reserved[2];
};

void InitEvent(void* payload, bool manualReset) {
    auto* state = static_cast<SharedEventState*>(payload);
    // The signalled flag needs no write, since a new region is zero-filled. Later openers do not
    // run this, so the creator's manualReset stays in force.
    state->manualReset = manualReset ? 1 : 0;
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    // Must match the clock of DeadlineAfter, or timed waits would end at the wrong moment.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&state->changed, &attr);
    pthread_condattr_destroy(&attr);
}

class NamedEvent : public Event {
public:
    explicit NamedEvent(std::unique_ptr<SharedRegion> region) : m_region(std::move(region)) {}

    void Set() override {
        if (!m_region->Lock(kWaitForever)) return;
        State().signalled = 1;
        // Every waiter wakes, but with manualReset 0 the first to regain the guard clears the flag
        // and the others wait on.
        pthread_cond_broadcast(&State().changed);
        m_region->Unlock();
    }

    void Reset() override {
        if (!m_region->Lock(kWaitForever)) return;
        State().signalled = 0;
        m_region->Unlock();
    }

    bool Wait(uint32_t ms) override {
        // Taken before the lock, so time spent waiting for the guard counts against ms.
        timespec deadline = DeadlineAfter(ms == kWaitForever ? 0 : ms);
        if (!m_region->Lock(ms == kWaitForever ? kWaitForever : ms)) return false;
        int rc = 0;
        while (State().signalled == 0 && rc != ETIMEDOUT) {
            if (ms == kWaitForever)
                rc = pthread_cond_wait(&State().changed, m_region->Guard());
            else
                rc = pthread_cond_timedwait(&State().changed, m_region->Guard(), &deadline);
            // The wait returns EOWNERDEAD with the guard held; unless it is marked consistent, the
            // next unlock makes it unusable for good.
            if (rc == EOWNERDEAD) pthread_mutex_consistent(m_region->Guard());
        }
        bool signalled = State().signalled != 0;
        if (signalled && State().manualReset == 0) State().signalled = 0;
        m_region->Unlock();
        return signalled;
    }

    SharedEventState& State() { return *static_cast<SharedEventState*>(m_region->Payload()); }

private:
    std::unique_ptr<SharedRegion> m_region;
};

}  // namespace

std::unique_ptr<Event> OpenNamedEvent(const std::string& name, bool manualReset) {
    auto init = [manualReset](void* payload) { InitEvent(payload, manualReset); };
    auto region = SharedRegion::Open("event", name, sizeof(SharedEventState), init);
    if (!region) return nullptr;
    return std::make_unique<NamedEvent>(std::move(region));
}
