/*
 * Decides whether two requests can share a live stream, the channel test building on the request
 * test, and rewrites a request for another stream level.
 */
#include "playwnd/PlayRequest.h"

#include "common/GuIdField.h"
#include "common/StringUtil.h"

namespace {

std::string Field(const char* field, size_t size) { return TextFromField(field, size); }

}  // namespace

bool IsSameLiveRequest(const ZPlayChannelInfo& a, const ZPlayChannelInfo& b) {
    // A recorded request never matches, not even an identical one.
    return a.connectMode == kConnectLive && b.connectMode == kConnectLive &&
           StrCompareNoCase(Field(a.url, sizeof a.url), Field(b.url, sizeof b.url)) == 0 &&
           StrCompareNoCase(Field(a.p2pId, sizeof a.p2pId), Field(b.p2pId, sizeof b.p2pId)) == 0;
}

bool IsSameLiveChannel(const ZPlayChannelInfo& a, const ZPlayChannelInfo& b) {
    return IsSameLiveRequest(a, b) &&
           StrCompareNoCase(Field(a.channelId, sizeof a.channelId), Field(b.channelId, sizeof b.channelId)) == 0;
}

bool RecordForLevel(const ZPlayChannelInfo& record, int level, ZPlayChannelInfo* out) {
    *out = record;
    std::string id = Field(record.channelId, sizeof record.channelId);
    std::string newId =
        GetGuIdField(id, kGuIdStreamBase) + "-" + std::to_string(level) + "-" + GetGuIdField(id, kGuIdChannelNo);
    std::string url = Field(record.url, sizeof record.url);
    size_t at = url.find("level=");
    // Exactly one character is replaced: "level=0&a" with level 2 becomes "level=2&a". A URL
    // ending right after "level=" stays unchanged.
    if (at != std::string::npos && at + 6 < url.size())
        url = url.substr(0, at + 6) + std::to_string(level) + url.substr(at + 7);
    // Equal sizes fail too, leaving room for the terminating zero: at most 31 id and 127 URL
    // characters. On false, out holds the unchanged record.
    if (newId.size() >= sizeof out->channelId || url.size() >= sizeof out->url) return false;
    CopyTextToField(out->channelId, sizeof out->channelId, newId.c_str());
    CopyTextToField(out->url, sizeof out->url, url.c_str());
    out->streamLevelMode = kStreamLevelAdaptive;
    return true;
}
