#include "rtsp/UsageEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rtsp {

namespace {
constexpr size_t kMaxResultMsg = 4096;
}

UsageEnvironment::UsageEnvironment(TaskScheduler& scheduler) : m_scheduler(scheduler) {}

UsageEnvironment::~UsageEnvironment() = default;

void UsageEnvironment::SetResultMsg(const std::string& message) {
    m_resultMsg.clear();
    AppendToResultMsg(message);
}

void UsageEnvironment::AppendToResultMsg(const std::string& message) {
    size_t room = kMaxResultMsg - std::min(kMaxResultMsg, m_resultMsg.size());
    m_resultMsg.append(message, 0, std::min(room, message.size()));
}

void UsageEnvironment::SetResultErrMsg(const std::string& message, int error) {
    SetResultMsg(message + std::strerror(error));
}

UsageEnvironment& UsageEnvironment::operator<<(const char* text) {
    std::fputs(text ? text : "(NULL)", stderr);
    return *this;
}

UsageEnvironment& UsageEnvironment::operator<<(double value) {
    std::fprintf(stderr, "%f", value);
    return *this;
}

UsageEnvironment& UsageEnvironment::operator<<(unsigned value) {
    std::fprintf(stderr, "%u", value);
    return *this;
}

UsageEnvironment& UsageEnvironment::operator<<(int value) {
    std::fprintf(stderr, "%d", value);
    return *this;
}

UsageEnvironment& UsageEnvironment::operator<<(const void* pointer) {
    std::fprintf(stderr, "%p", pointer);
    return *this;
}

}  // namespace rtsp
