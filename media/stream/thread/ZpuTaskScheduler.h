#pragma once
// The scheduler every stream thread runs: its loop steps at least every 10 ms, so a
// stop flag set by another thread is seen even when no socket or timer is active.
#include "rtsp/TaskScheduler.h"

class ZpuTaskScheduler : public rtsp::TaskScheduler {
public:
    static constexpr unsigned kMaxStepMicroseconds = 10000;

    explicit ZpuTaskScheduler(IClock& clock = SystemClock()) : rtsp::TaskScheduler(clock) {}

    void DoEventLoop(const std::atomic<bool>* watch = nullptr) override;
    void SingleStep(unsigned maxDelayMicroseconds = 0) override;
};
