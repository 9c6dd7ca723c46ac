/*
 * Passes each printf-style call on to ZTrace with its level, format and arguments still
 * unformatted.
 */
#include "stream/log/KsLog.h"

#include <cstdarg>

#include "stream/log/ZTrace.h"

namespace {

void WriteLevel(int level, const char* format, va_list arguments) { ZTrace::Write(level, format, arguments); }

}  // namespace

// A macro because va_start works only inside the variadic function itself; each use below defines
// one complete function.
#define KS_LOG_LEVEL(name, level)             \
    void name(const char* format, ...) {      \
        va_list arguments;                    \
        va_start(arguments, format);          \
        WriteLevel(level, format, arguments); \
        va_end(arguments);                    \
    }

KS_LOG_LEVEL(KsDebug, ZTRACE_DEBUG)
KS_LOG_LEVEL(KsTrace, ZTRACE_TRACE)
KS_LOG_LEVEL(KsWarning, ZTRACE_WARNING)
KS_LOG_LEVEL(KsError, ZTRACE_ERROR)
KS_LOG_LEVEL(KsPrivate, ZTRACE_PRIVATE)

void KsDetail(bool entering, const char* function, const char* file, int line) {
    ZTrace::Detail(entering, function, file, line);
}
