#pragma once
// The playback URL of a recording: the stream URL followed by
// "/recordType=<type>&startTime=<begin>&endTime=<end>" and, with a property,
// "&property=<property>". A time or property text that holds '&', '?', '#',
// '/', white space or a control character would change the URL's meaning
// and is refused.
#include <cstdint>
#include <optional>
#include <string>

// How a stream opens such a URL: the default transport, session option 1.
constexpr int32_t kRecordTransport = 0;
constexpr int kRecordSessionOption = 1;

std::optional<std::string> BuildRecordUrl(const char* url, int recordType, const char* startTime, const char* endTime,
                                          const char* property);
