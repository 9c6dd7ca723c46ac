/*
 * Appends the recording query to a stream URL once both times and the property have passed the
 * character check; a missing required pointer or a refused text gives nullopt.
 */
#include "device/RecordUrl.h"

#include "common/StringUtil.h"

namespace {

bool SafeQueryValue(const std::string& text) {
    // Unsigned, because a signed char above 0x7F would be negative and fail the c < 0x20 test.
    for (unsigned char c : text) {
        if (c == '&' || c == '?' || c == '#' || c == '/' || c == ' ' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> BuildRecordUrl(const char* url, int recordType, const char* startTime, const char* endTime,
                                          const char* property) {
    if (!url || !startTime || !endTime) return std::nullopt;
    std::string begin = startTime, end = endTime, extra = TextOrEmpty(property);
    if (!SafeQueryValue(begin) || !SafeQueryValue(end) || !SafeQueryValue(extra)) return std::nullopt;
    std::string result =
        std::string(url) + "/recordType=" + IntToStr(recordType) + "&startTime=" + begin + "&endTime=" + end;
    if (!extra.empty()) result += "&property=" + extra;
    return result;
}
