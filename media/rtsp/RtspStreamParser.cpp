/*
 * Cuts the next complete item off the front of a receive buffer: either a binary frame marked by
 * '$' or a text message with headers and an optional body. ParseRtspStream chooses by the first
 * byte after stray line breaks, looks for the blank line that ends the headers, hands that block
 * to ParseRtspHeaderBlock and then takes the body length from Content-Length. No state is kept
 * between calls, so an incomplete item is parsed again from its start once more bytes are there.
 * Frame data points into the caller's buffer and lives only as long as those bytes do.
 */
#include "rtsp/RtspStreamParser.h"

#include <strings.h>

#include <cstring>

namespace rtsp {

namespace {

bool IsTokenChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

// A header name: the token characters of RFC 7230, section 3.2.6.
bool IsHeaderNameChar(char c) { return IsTokenChar(c) || (c != 0 && std::strchr("!#$%&'*+^`|~", c) != nullptr); }

std::string Trim(const char* begin, const char* end) {
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    return std::string(begin, end);
}

// Parses "RTSP/1.0 200 OK" or "METHOD uri RTSP/1.0".
bool ParseStartLine(const char* line, size_t length, RtspMessage& message, std::string& error) {
    std::string text(line, length);
    if (text.compare(0, 5, "RTSP/") == 0) {
        size_t space = text.find(' ');
        // Three characters must follow the space. In "RTSP/1.0 200 OK" the space is at 8, the
        // digits at 9 to 11, and index 12 must be a space or the end of the line, so "2000" is
        // refused while a missing reason phrase is accepted.
        if (space == std::string::npos || space + 4 > text.size()) {
            error = "malformed status line";
            return false;
        }
        int code = 0;
        for (size_t i = space + 1; i < space + 4; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                error = "malformed status code";
                return false;
            }
            code = code * 10 + (text[i] - '0');
        }
        if (space + 4 < text.size() && text[space + 4] != ' ') {
            error = "malformed status code";
            return false;
        }
        message.isResponse = true;
        message.statusCode = code;
        message.reasonPhrase = space + 5 <= text.size() ? Trim(text.data() + space + 4, text.data() + text.size()) : "";
        return true;
    }
    size_t first = text.find(' ');
    size_t last = text.rfind(' ');
    if (first == std::string::npos || first == 0 || last == first || text.compare(last + 1, 5, "RTSP/") != 0) {
        error = "malformed start line";
        return false;
    }
    for (size_t i = 0; i < first; ++i) {
        if (!IsTokenChar(text[i])) {
            error = "malformed request method";
            return false;
        }
    }
    message.isResponse = false;
    message.method = text.substr(0, first);
    message.uri = Trim(text.data() + first + 1, text.data() + last);
    return true;
}

// Finds the end of the header block (just after its blank line) within `limit` bytes;
// 0 when it is not complete yet.
size_t FindHeaderBlockEnd(const uint8_t* data, size_t size) {
    size_t lineStart = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n') continue;
        size_t lineLength = i - lineStart;
        // A line holding only '\r' counts as blank too, so both CRLF and bare LF endings work. The
        // returned size includes the final '\n'.
        if (lineLength == 0 || (lineLength == 1 && data[lineStart] == '\r')) return i + 1;
        lineStart = i + 1;
    }
    return 0;
}

}  // namespace

bool ParseRtspHeaderBlock(const char* data, size_t size, const RtspParseLimits& limits, RtspMessage& message,
                          std::string& error, size_t& errorOffset) {
    message = RtspMessage{};
    size_t lineStart = 0;
    bool first = true;
    bool continuable = false;  // the line before was a header we kept
    while (lineStart < size) {
        const char* newline = static_cast<const char*>(std::memchr(data + lineStart, '\n', size - lineStart));
        size_t lineEnd = newline ? static_cast<size_t>(newline - data) : size;
        size_t contentEnd = lineEnd;
        if (contentEnd > lineStart && data[contentEnd - 1] == '\r') --contentEnd;
        const char* line = data + lineStart;
        size_t length = contentEnd - lineStart;
        // Set for each line before it is checked, so a failure reports the start of the offending
        // line, relative to the block.
        errorOffset = lineStart;
        if (length == 0) break;  // the blank line that ends the block
        if (first) {
            if (std::memchr(line, '\0', length)) {
                error = "NUL byte in start line";
                return false;
            }
            if (!ParseStartLine(line, length, message, error)) return false;
            first = false;
        } else if (std::memchr(line, '\0', length)) {
            // Header lines we do not understand are skipped: real servers send odd ones,
            // and the connection stays usable after them.
            continuable = false;
        } else if (line[0] == ' ' || line[0] == '\t') {
            // The continuation of a skipped line has to be dropped as well, or its text would be
            // glued to an earlier, unrelated header. The flag is true only after a push_back,
            // which also guarantees that back() exists.
            if (continuable) {
                std::string& value = message.headers.back().value;
                value += ' ';
                value += Trim(line, line + length);
            }
        } else {
            const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
            // Only the first colon separates, so values may contain more of them. An empty name,
            // or one with a space before the colon, makes the line a skipped one instead of an
            // error.
            bool understood = colon && colon != line;
            for (const char* c = line; understood && c < colon; ++c) understood = IsHeaderNameChar(*c);
            if (understood) {
                if (message.headers.size() >= limits.maxHeaders) {
                    error = "more than " + std::to_string(limits.maxHeaders) + " headers";
                    return false;
                }
                message.headers.push_back(RtspHeader{std::string(line, colon), Trim(colon + 1, line + length)});
            }
            continuable = understood;
        }
        lineStart = lineEnd + 1;
    }
    if (first) {
        error = "empty message";
        return false;
    }
    return true;
}

RtspParseResult ParseRtspStream(const uint8_t* data, size_t size, const RtspParseLimits& limits) {
    RtspParseResult result;
    // Blank lines between messages are tolerated and skipped.
    size_t start = 0;
    while (start < size && (data[start] == '\r' || data[start] == '\n')) ++start;
    // Nothing but line breaks: they are reported as consumed although the status stays NeedMore.
    // The other NeedMore returns leave consumed at 0, so the caller must keep the whole buffer.
    if (start == size) {
        result.consumed = start;
        return result;
    }
    if (data[start] == '$') {
        if (size - start < 4) return result;
        // The length is big-endian and excludes the four-byte prefix: bytes 0x24 0x00 0x01 0x2C
        // mean channel 0 with 300 bytes of data, so 304 bytes are consumed beyond any skipped line
        // breaks.
        size_t length = (static_cast<size_t>(data[start + 2]) << 8) | data[start + 3];
        if (size - start - 4 < length) return result;
        result.status = RtspParseStatus::Frame;
        result.frameChannel = data[start + 1];
        result.frameData = data + start + 4;
        result.frameSize = length;
        result.consumed = start + 4 + length;
        return result;
    }
    // Both "RTSP/" and a request method begin with a token character, so other bytes fail at once
    // instead of being buffered until the header limit is reached.
    if (!IsTokenChar(static_cast<char>(data[start]))) {
        result.status = RtspParseStatus::Error;
        char text[64];
        std::snprintf(text, sizeof text, "unexpected byte 0x%02x", data[start]);
        result.error = text;
        result.errorOffset = start;
        return result;
    }
    size_t available = size - start;
    size_t window = available < limits.maxHeaderBytes ? available : limits.maxHeaderBytes;
    size_t headerEnd = FindHeaderBlockEnd(data + start, window);
    if (headerEnd == 0) {
        // The search covered the first maxHeaderBytes only. Once that many bytes are present
        // without a blank line, further reading cannot help; with fewer, the result stays
        // NeedMore. A block of exactly the maximum size still passes.
        if (available >= limits.maxHeaderBytes) {
            result.status = RtspParseStatus::Error;
            result.error = "header block longer than " + std::to_string(limits.maxHeaderBytes) + " bytes";
            result.errorOffset = start + limits.maxHeaderBytes;
        }
        return result;
    }
    size_t errorOffset = 0;
    if (!ParseRtspHeaderBlock(reinterpret_cast<const char*>(data + start), headerEnd, limits, result.message,
                              result.error, errorOffset)) {
        result.status = RtspParseStatus::Error;
        result.errorOffset = start + errorOffset;
        return result;
    }
    size_t bodyLength = 0;
    if (const std::string* lengthText = result.message.Header("Content-Length")) {
        // Nine digits cannot overflow a 32-bit size_t in the sum below, so the comparison with
        // maxBodyBytes sees the true number. Without this header the body is empty.
        if (lengthText->empty() || lengthText->size() > 9) {
            result.status = RtspParseStatus::Error;
            result.error = "bad Content-Length";
            result.errorOffset = start;
            return result;
        }
        for (char c : *lengthText) {
            if (c < '0' || c > '9') {
                result.status = RtspParseStatus::Error;
                result.error = "bad Content-Length";
                result.errorOffset = start;
                return result;
            }
            bodyLength = bodyLength * 10 + static_cast<size_t>(c - '0');
        }
        if (bodyLength > limits.maxBodyBytes) {
            result.status = RtspParseStatus::Error;
            result.error =
                "body of " + std::to_string(bodyLength) + " bytes exceeds " + std::to_string(limits.maxBodyBytes);
            result.errorOffset = start;
            return result;
        }
    }
    // The subtraction cannot wrap, because headerEnd lies within the available bytes. The parsed
    // headers are discarded so that a NeedMore result carries no half-filled message; the next
    // call parses them again.
    if (available - headerEnd < bodyLength) {
        result.message = RtspMessage{};
        return result;  // the body is still coming
    }
    result.message.body.assign(reinterpret_cast<const char*>(data + start + headerEnd), bodyLength);
    result.status = RtspParseStatus::Message;
    result.consumed = start + headerEnd + bodyLength;
    return result;
}

}  // namespace rtsp
