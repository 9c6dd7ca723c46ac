#pragma once
// The library's log, kolstream.log: one per process, written through the level
// functions. A message of level L is written when the threshold is at most L.
#include <cstdarg>
#include <string>

#include "stream/log/ZTrunk.h"

enum ZTraceLevel {
    ZTRACE_DETAIL = 0,    // entry and exit of functions
    ZTRACE_DEBUG = 1,     // packet-level messages
    ZTRACE_TRACE = 2,     // object life, commands, RTSP steps
    ZTRACE_WARNING = 3,   // time-outs, late answers, dropped frames
    ZTRACE_ERROR = 6,     // failures
    ZTRACE_PRIVATE = 100  // the version banner and selected lines: always written
};

class ZTrace : public ZTrunk {
public:
    // Creates the process's log on `path` (emptied); false when its writer cannot start
    // (the log is then not created). A second Open replaces the first.
    static bool Open(const std::string& path, long fileLimit = kDefaultFileLimit);
    // Writes out what is waiting and closes the log; the level functions then do nothing.
    static void Close();
    static bool IsOpen();
    static void SetThreshold(int level);
    static int Threshold();
    // Waits until everything logged so far is in the file.
    static void Flush();

    // "[time] " + the level's tag + the message (cut to 1023 characters).
    static void Write(int level, const char* format, va_list arguments);
    // "[time] ZPU-DETAIL: Entering|Exiting function\tfile:line\n".
    static void Detail(bool entering, const char* function, const char* file, int line);

    // The level's tag, e.g. "ZPU-TRACE: ".
    static const char* Tag(int level);
    // "[yyyy-mm-dd hh:mm:ss.uuuuuu] " in local time.
    static std::string TimeStamp();

private:
    using ZTrunk::ZTrunk;
    int m_threshold = ZTRACE_TRACE;
};
