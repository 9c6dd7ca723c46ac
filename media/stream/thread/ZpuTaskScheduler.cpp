#include "stream/thread/ZpuTaskScheduler.h"

void ZpuTaskScheduler::DoEventLoop(const std::atomic<bool>* watch) {
    while (!watch || !watch->load()) SingleStep(kMaxStepMicroseconds);
}

void ZpuTaskScheduler::SingleStep(unsigned maxDelayMicroseconds) {
    if (maxDelayMicroseconds == 0 || maxDelayMicroseconds > kMaxStepMicroseconds) {
        maxDelayMicroseconds = kMaxStepMicroseconds;
    }
    // The socket handlers are looked at only when a socket is ready; then one of them is
    // served (round-robin), one pending event trigger, and the first delayed task if due.
    rtsp::TaskScheduler::SingleStep(maxDelayMicroseconds);
}
