/*
 * Answers header and picture-size queries from SDP text. The two copy functions use the buffer's
 * length in both directions: capacity on entry, bytes delivered on success, unchanged on failure.
 * Comma-separated lists go through SplitCommas and their items through Base64 before the binary
 * content is read.
 */
#include "stream/session/StreamHeader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codec/H264Sps.h"
#include "common/Base64.h"
#include "stream/rtp/ByteOrder.h"

namespace {
// Keeps empty items, and the result has at least one item even for empty text, which
// CopyDecodeHeader relies on when it calls front().
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    // The equal case matters for a trailing comma: "a," sets start to 2, the text size, and one
    // more pass adds the empty last item.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}
}  // namespace

int32_t CopySdpHeader(const std::string& sdp, ZStreamHeaderBuffer& buffer) {
    if (!buffer.buffer) return ZSTREAM_ERR_GENERAL;
    // The terminating zero needs room too: 100 characters need a length of at least 101, and 100
    // is reported back.
    if (buffer.length <= 0 || sdp.size() >= static_cast<size_t>(buffer.length)) return ZSTREAM_ERR_TABLE_OR_BUFFER;
    memcpy(buffer.buffer, sdp.c_str(), sdp.size() + 1);
    buffer.length = static_cast<int32_t>(sdp.size());
    return 0;
}

int32_t CopyDecodeHeader(const std::string& sdp, ZStreamHeaderBuffer& buffer) {
    if (!buffer.buffer || sdp.empty()) return ZSTREAM_ERR_GENERAL;
    if (buffer.length <= 0 || sdp.size() >= static_cast<size_t>(buffer.length)) return ZSTREAM_ERR_TABLE_OR_BUFFER;
    static const char kKey[] = "decode-header=";
    size_t start = sdp.find(kKey);
    if (start == std::string::npos) return ZSTREAM_ERR_GENERAL;
    // sizeof counts the terminating zero, so 14 characters are skipped.
    start += sizeof kKey - 1;
    size_t end = sdp.find_first_of("\r\n", start);
    const std::string value = sdp.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<uint8_t> decoded;
    const std::string first = SplitCommas(value).front();
    if (first.empty() || !Base64DecodeText(first, decoded)) return ZSTREAM_ERR_GENERAL;
    // A 4-byte length must come first; the copy never reads past what was decoded.
    if (decoded.size() < 4) return ZSTREAM_ERR_GENERAL;
    const size_t declared = ReadBe32(decoded.data());
    // The smallest of three limits wins: with 40 declared, 36 bytes decoded and a buffer of 4096,
    // the count is 36 - 4 = 32.
    const size_t count = std::min({declared, decoded.size() - 4, static_cast<size_t>(buffer.length)});
    memset(buffer.buffer, 0, static_cast<size_t>(buffer.length));
    memcpy(buffer.buffer, decoded.data() + 4, count);
    buffer.length = static_cast<int32_t>(count);
    return 0;
}

bool PictureSizeFromSprop(const std::string& spropParameterSets, ZStreamMediaInfo& info) {
    for (const std::string& item : SplitCommas(spropParameterSets)) {
        std::vector<uint8_t> nal;
        // An item that is empty or does not decode is passed over, and the search goes on.
        if (item.empty() || !Base64DecodeText(item, nal) || nal.empty()) continue;
        // The low five bits of the first byte are the NAL unit type, and 7 is a sequence parameter
        // set: 0x67 gives 7, while 0x68 gives 8 and is skipped.
        if ((nal[0] & 0x1F) != 7) continue;
        // The SDP carries the bare unit, so a start code is put in front for the parser.
        std::vector<uint8_t> annexB = {0, 0, 0, 1};
        annexB.insert(annexB.end(), nal.begin(), nal.end());
        int width = 0;
        int height = 0;
        // A parameter set that cannot be parsed ends the search, and info stays untouched.
        if (!ParseH264SpsSize(annexB.data(), static_cast<int>(annexB.size()), &width, &height)) return false;
        info.width = static_cast<uint16_t>(width);
        info.height = static_cast<uint16_t>(height);
        return true;
    }
    return false;
}
