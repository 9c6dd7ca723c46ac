#pragma once
// The environment of a stream thread: messages of the RTSP core are formatted into a
// 1024-byte buffer and written to the standard error stream.
#include <memory>

#include "rtsp/UsageEnvironment.h"

class ZUsageEnvironment : public rtsp::UsageEnvironment {
public:
    static std::unique_ptr<ZUsageEnvironment> CreateNew(rtsp::TaskScheduler& scheduler);
    explicit ZUsageEnvironment(rtsp::TaskScheduler& scheduler) : rtsp::UsageEnvironment(scheduler) {}
    ~ZUsageEnvironment() override;

    rtsp::UsageEnvironment& operator<<(const char* text) override;
    rtsp::UsageEnvironment& operator<<(double value) override;
    rtsp::UsageEnvironment& operator<<(unsigned value) override;
    rtsp::UsageEnvironment& operator<<(int value) override;
    rtsp::UsageEnvironment& operator<<(const void* pointer) override;
    using rtsp::UsageEnvironment::operator<<;

private:
    template <typename Value>
    rtsp::UsageEnvironment& Print(const char* format, Value value);

    char m_buffer[1024] = {};
};
