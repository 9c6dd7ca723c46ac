/*
 * Formats the arguments into a string with StrFormatV and passes it to DebugOutput.
 */
#include "common/DebugPrintf.h"

#include "common/StringUtil.h"
#include "platform/DebugOutput.h"

#include <cstdarg>

void DebugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = StrFormatV(format, args);
    va_end(args);
    DebugOutput(text.c_str());
}
