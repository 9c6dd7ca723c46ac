/*
 * Keeps one log object for the process behind a mutex that each operation on it takes first. Write
 * and Detail filter by level, build the text and hand it as pieces to the base class's ring, whose
 * own lock is taken inside this one. Open and Close only swap the pointer under the mutex.
 */
#include "stream/log/ZTrace.h"

#include <sys/time.h>

#include <ctime>
#include <memory>
#include <mutex>

namespace {

// The process's log; held under its lock while a line is copied in, so closing never
// pulls the log away from a writer.
std::mutex g_traceLock;
std::unique_ptr<ZTrace> g_trace;

}  // namespace

bool ZTrace::Open(const std::string& path, long fileLimit) {
    std::unique_ptr<ZTrace> trace(new ZTrace(path, fileLimit));
    // A failed start returns before the swap, so a log that is already installed stays in place.
    if (!trace->StartThread()) return false;
    // Declared outside the locked block so that the old log is destroyed after the lock is
    // released; its destructor joins the writer thread, and logging callers would otherwise wait
    // for that.
    std::unique_ptr<ZTrace> old;
    {
        std::lock_guard<std::mutex> guard(g_traceLock);
        old = std::move(g_trace);
        g_trace = std::move(trace);
    }
    return true;
}

void ZTrace::Close() {
    std::unique_ptr<ZTrace> old;
    {
        std::lock_guard<std::mutex> guard(g_traceLock);
        old = std::move(g_trace);
    }
}

bool ZTrace::IsOpen() {
    std::lock_guard<std::mutex> guard(g_traceLock);
    return g_trace != nullptr;
}

void ZTrace::SetThreshold(int level) {
    std::lock_guard<std::mutex> guard(g_traceLock);
    // The threshold lives in the log object: without a log the value is discarded, and a newly
    // opened log starts at ZTRACE_TRACE.
    if (g_trace) g_trace->m_threshold = level;
}

int ZTrace::Threshold() {
    std::lock_guard<std::mutex> guard(g_traceLock);
    return g_trace ? g_trace->m_threshold : ZTRACE_TRACE;
}

void ZTrace::Flush() {
    std::lock_guard<std::mutex> guard(g_traceLock);
    // The lock is held for the whole wait, so Close cannot destroy the log meanwhile and other
    // threads' lines wait too.
    if (g_trace) g_trace->Drain();
}

const char* ZTrace::Tag(int level) {
    switch (level) {
    case ZTRACE_DETAIL:
        return "ZPU-DETAIL: ";
    case ZTRACE_DEBUG:
        return "ZPU-DEBUG: ";
    case ZTRACE_TRACE:
        return "ZPU-TRACE: ";
    case ZTRACE_WARNING:
        return "ZPU-WARNING: ";
    case ZTRACE_ERROR:
        return "ZPU-ERROR: ";
    // Levels without a case, such as 4, share this tag with ZTRACE_PRIVATE.
    default:
        return "ZPU-PRIVATE: ";
    }
}

std::string ZTrace::TimeStamp() {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as 2024-03.
    std::snprintf(text, sizeof text, "[%04d-%02d-%02d %02d:%02d:%02d.%06d] ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec));
    return text;
}

void ZTrace::Write(int level, const char* format, va_list arguments) {
    std::lock_guard<std::mutex> guard(g_traceLock);
    if (!g_trace || level < g_trace->m_threshold) return;
    std::string stamp = TimeStamp();
    std::string message = Format(format, arguments);
    // These pointers borrow from the two strings, which must live until WritePieces has copied
    // them.
    const char* pieces[] = {stamp.c_str(), Tag(level), message.c_str()};
    g_trace->WritePieces(pieces, 3);
}

void ZTrace::Detail(bool entering, const char* function, const char* file, int line) {
    std::lock_guard<std::mutex> guard(g_traceLock);
    if (!g_trace || ZTRACE_DETAIL < g_trace->m_threshold) return;
    std::string stamp = TimeStamp();
    char text[ZLogRing::kMaxReservation];
    std::snprintf(text, sizeof text, entering ? "ZPU-DETAIL: Entering %s\t%s:%d\n" : "ZPU-DETAIL: Exiting %s\t%s:%d\n",
                  function, file, line);
    const char* pieces[] = {stamp.c_str(), text};
    g_trace->WritePieces(pieces, 2);
}
