#include "talk/koltalk/TalkLog.h"

#include <cstdarg>
#include <mutex>
#include <string>

#include "common/LogWrite.h"
#include "common/StringUtil.h"

namespace {

std::string Formatted(const char* format, va_list args) {
    std::string text = StrFormatV(format, args);
    // The entries carry their own line ends; the log starts each entry on a line of its own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

void TalkLog(const char* format, ...) {
    static std::once_flag named;
    std::call_once(named, [] { LogSetModuleName("kol_talk"); });
    va_list args;
    va_start(args, format);
    std::string text = Formatted(format, args);
    va_end(args);
    LogWrite("%s", text.c_str());
}
