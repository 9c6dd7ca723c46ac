#include "platform/Clock.h"

#include <chrono>
#include <thread>

IClock::~IClock() = default;

namespace {

class SteadyClock : public IClock {
public:
    uint32_t TickMs() override {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        return static_cast<uint32_t>(ms);
    }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

IClock& SystemClock() {
    // Never destroyed: transport and stream workers may still read the time
    // while the process runs its exit handlers.
    static SteadyClock* const clock = new SteadyClock();
    return *clock;
}
