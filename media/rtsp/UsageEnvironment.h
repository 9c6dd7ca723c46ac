#pragma once
// The environment every object of the core runs in: its scheduler, the text of the
// last failure ("result message") and an output stream for messages.
#include <string>

#include "rtsp/TaskScheduler.h"

namespace rtsp {

class UsageEnvironment {
public:
    explicit UsageEnvironment(TaskScheduler& scheduler);
    virtual ~UsageEnvironment();
    UsageEnvironment(const UsageEnvironment&) = delete;
    UsageEnvironment& operator=(const UsageEnvironment&) = delete;

    TaskScheduler& Scheduler() { return m_scheduler; }

    // The result message is capped at 4096 bytes.
    const char* GetResultMsg() const { return m_resultMsg.c_str(); }
    void SetResultMsg(const std::string& message);
    void AppendToResultMsg(const std::string& message);
    // The message followed by the text of errno value `error`.
    void SetResultErrMsg(const std::string& message, int error);

    // Message output; the base writes to the standard error stream.
    virtual UsageEnvironment& operator<<(const char* text);
    virtual UsageEnvironment& operator<<(double value);
    virtual UsageEnvironment& operator<<(unsigned value);
    virtual UsageEnvironment& operator<<(int value);
    virtual UsageEnvironment& operator<<(const void* pointer);
    UsageEnvironment& operator<<(const std::string& text) { return *this << text.c_str(); }

private:
    TaskScheduler& m_scheduler;
    std::string m_resultMsg;
};

}  // namespace rtsp
