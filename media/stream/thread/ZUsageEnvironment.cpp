/*
 * Formats each value with the printf format for its type and writes it to stderr, returning the
 * environment so that calls can be chained.
 */
#include "stream/thread/ZUsageEnvironment.h"

#include <cstdio>

std::unique_ptr<ZUsageEnvironment> ZUsageEnvironment::CreateNew(rtsp::TaskScheduler& scheduler) {
    return std::make_unique<ZUsageEnvironment>(scheduler);
}

ZUsageEnvironment::~ZUsageEnvironment() = default;

template <typename Value>
rtsp::UsageEnvironment& ZUsageEnvironment::Print(const char* format, Value value) {
    // A text over 1023 characters is cut to fit the buffer and still printed; only a negative
    // length, meaning that formatting failed, selects the fixed message.
    int length = std::snprintf(m_buffer, sizeof m_buffer, format, value);
    std::fputs(length < 0 ? "Error!!! Cann't print message. \n" : m_buffer, stderr);
    return *this;
}

rtsp::UsageEnvironment& ZUsageEnvironment::operator<<(const char* text) { return Print("%s", text ? text : "(NULL)"); }
rtsp::UsageEnvironment& ZUsageEnvironment::operator<<(double value) { return Print("%f", value); }
rtsp::UsageEnvironment& ZUsageEnvironment::operator<<(unsigned value) { return Print("%u", value); }
rtsp::UsageEnvironment& ZUsageEnvironment::operator<<(int value) { return Print("%d", value); }
rtsp::UsageEnvironment& ZUsageEnvironment::operator<<(const void* pointer) { return Print("%p", pointer); }
