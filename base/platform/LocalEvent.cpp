/*
 * Implements the in-process event as a flag guarded by a mutex, with a condition variable to wake
 * the threads blocked in Wait.
 */
#include "platform/Clock.h"
#include "platform/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

Event::~Event() = default;

namespace {

class LocalEvent : public Event {
public:
    explicit LocalEvent(bool manualReset) : m_manualReset(manualReset) {}

    void Set() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
        if (m_manualReset)
            m_changed.notify_all();
        else
            m_changed.notify_one();
    }

    void Reset() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = false;
    }

    bool Wait(uint32_t ms) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Testing the flag covers spurious wake-ups and a Set that came before the Wait.
        auto signalled = [this] { return m_signalled; };
        if (ms == kWaitForever)
            m_changed.wait(lock, signalled);
        else if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms), signalled))
            return false;
        // Cleared while the lock is still held, so one Set lets at most one waiter through; two
        // Sets with no Wait between them also release just one.
        if (!m_manualReset) m_signalled = false;
        return true;
    }

private:
    const bool m_manualReset;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
};

}  // namespace

std::unique_ptr<Event> CreateLocalEvent(bool manualReset) { return std::make_unique<LocalEvent>(manualReset); }
