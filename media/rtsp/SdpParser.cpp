/*
 * Turns the text of an SDP description into session fields and a list of media. ParseSdp walks the
 * lines once: each m= line starts a new medium through ParseMediaLine, and the c= and a= lines
 * after it apply to that medium, while those before the first m= line apply to the session. The
 * order matters, because rtpmap and fmtp lines are matched against the payload number that the m=
 * line has set. Size and syntax problems of a single medium only move it to the skipped list with
 * a reason, whereas broken global limits or a NUL byte fail the whole parse.
 */
#include "rtsp/SdpParser.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace rtsp {

namespace {

struct StaticPayload {
    uint8_t number;
    const char* codec;
    unsigned frequency;
    unsigned channels;
};

// The static RTP payload types of RFC 3551 that devices still send.
const StaticPayload kStaticPayloads[] = {
    {0, "PCMU", 8000, 1},  {3, "GSM", 8000, 1},    {4, "G723", 8000, 1},   {5, "DVI4", 8000, 1},
    {6, "DVI4", 16000, 1}, {7, "LPC", 8000, 1},    {8, "PCMA", 8000, 1},   {9, "G722", 8000, 1},
    {10, "L16", 44100, 2}, {11, "L16", 44100, 1},  {12, "QCELP", 8000, 1}, {14, "MPA", 90000, 1},
    {15, "G728", 8000, 1}, {18, "G729", 8000, 1},  {26, "JPEG", 90000, 1}, {31, "H261", 90000, 1},
    {32, "MPV", 90000, 1}, {33, "MP2T", 90000, 1}, {34, "H263", 90000, 1},
};

std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::string ToUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string ToLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Reads an unsigned decimal number of at most `maxDigits` digits at `pos`.
bool ReadNumber(const std::string& text, size_t& pos, unsigned long maxValue, unsigned long& value) {
    size_t start = pos;
    value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        value = value * 10 + static_cast<unsigned long>(text[pos] - '0');
        // Testing after every digit keeps the value at or below maxValue before the next
        // multiplication, so it cannot wrap: with a limit of 65535 the largest intermediate value
        // is 655359. On success `pos` stands on the first character after the digits.
        if (value > maxValue) return false;
        ++pos;
    }
    return pos > start;
}

// "npt=start-end" with decimal seconds; "now" and an empty end count as 0.
bool ParseRange(const std::string& value, double& start, double& end) {
    std::string text = Trim(value);
    if (strncasecmp(text.c_str(), "npt", 3) != 0) return false;
    size_t equals = text.find('=');
    if (equals == std::string::npos) return false;
    std::string range = text.substr(equals + 1);
    // The first dash separates the two times: "npt=0-30.5" gives 0 and 30.5, and "npt=now-" gives
    // 0 and 0. Without a dash the range is refused.
    size_t dash = range.find('-');
    if (dash == std::string::npos) return false;
    std::string first = Trim(range.substr(0, dash));
    std::string second = Trim(range.substr(dash + 1));
    auto toSeconds = [](const std::string& part, double& out) {
        if (part.empty() || part == "now") {
            out = 0;
            return true;
        }
        // Decimal seconds read by hand: strtod would follow the process's locale.
        if (part.size() > 32) return false;
        double value = 0;
        // Zero means that no decimal point has been seen; afterwards this is the weight of the
        // next digit. For "30.5" the value goes 3, 30, then 30 + 5 * 0.1 = 30.5. A second point
        // fails because the scale is no longer zero.
        double scale = 0;
        bool digits = false;
        for (char c : part) {
            if (c >= '0' && c <= '9') {
                digits = true;
                if (scale == 0)
                    value = value * 10 + (c - '0');
                else {
                    value += (c - '0') * scale;
                    scale /= 10;
                }
            } else if (c == '.' && scale == 0) {
                scale = 0.1;
            } else {
                return false;
            }
        }
        // Refuses a lone "." as well as absurdly large times.
        if (!digits || value >= 1e12) return false;
        out = value;
        return true;
    };
    // `start` may already be written when the second half fails, so callers must use the two
    // values only on true.
    return toSeconds(first, start) && toSeconds(second, end);
}

// "m=<media> <port>[/<count>] <proto> <fmt> ..."
bool ParseMediaLine(const std::string& value, SdpMedia& media, std::string& error) {
    size_t pos = 0;
    size_t space = value.find(' ');
    if (space == std::string::npos || space == 0) {
        error = "malformed m= line";
        return false;
    }
    media.medium = value.substr(0, space);
    pos = space + 1;
    unsigned long port = 0;
    if (!ReadNumber(value, pos, 65535, port)) {
        error = "malformed port in m= line";
        return false;
    }
    media.port = static_cast<uint16_t>(port);
    // The port count is checked for syntax and then dropped: "49170/2" leaves just port 49170.
    if (pos < value.size() && value[pos] == '/') {
        ++pos;
        unsigned long count = 0;
        if (!ReadNumber(value, pos, 65535, count)) {
            error = "malformed port count in m= line";
            return false;
        }
    }
    if (pos >= value.size() || value[pos] != ' ') {
        error = "malformed m= line";
        return false;
    }
    ++pos;
    space = value.find(' ', pos);
    if (space == std::string::npos || space == pos) {
        error = "m= line without format";
        return false;
    }
    media.transport = value.substr(pos, space - pos);
    // Matching is done on an upper-case copy, so `transport` keeps the spelling of the sender.
    // "rtp/avp/tcp" becomes protocol "RTP"; an unknown transport is passed on under its own
    // upper-case name.
    std::string upper = ToUpper(media.transport);
    if (upper.compare(0, 4, "RTP/") == 0) {
        media.protocol = "RTP";
    } else if (upper == "UDP" || upper == "RAW/RAW/UDP" || upper == "MP2T/H2221/UDP") {
        media.protocol = "UDP";
    } else {
        media.protocol = upper;
    }
    pos = space + 1;
    unsigned long format = 0;
    size_t formatStart = pos;
    if (media.protocol == "RTP") {
        // Only the first format is used: "96 97" selects 96. The number has to end at a space or
        // at the end of the line, so "96x" is refused.
        if (!ReadNumber(value, pos, 127, format) || (pos < value.size() && value[pos] != ' ')) {
            error = "malformed payload format in m= line";
            return false;
        }
        media.payloadFormat = static_cast<uint8_t>(format);
        // Static payload numbers get their codec here because they may come without an rtpmap
        // line. A number outside the table, such as 96, leaves these fields alone until
        // ApplyRtpmap fills them.
        for (const StaticPayload& known : kStaticPayloads) {
            if (known.number == format) {
                media.codecName = known.codec;
                media.timestampFrequency = known.frequency;
                media.numChannels = known.channels;
            }
        }
    } else if (formatStart >= value.size()) {
        error = "m= line without format";
        return false;
    }
    return true;
}

// "a=rtpmap:<pt> <codec>/<rate>[/<channels>]"
void ApplyRtpmap(const std::string& value, SdpMedia& media) {
    size_t pos = 0;
    unsigned long format = 0;
    // Lines for the other formats listed in the m= line are ignored, as only the first one was
    // kept.
    if (!ReadNumber(value, pos, 127, format) || format != media.payloadFormat) return;
    while (pos < value.size() && value[pos] == ' ') ++pos;
    size_t slash = value.find('/', pos);
    std::string codec = Trim(value.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos));
    if (codec.empty() || codec.size() > 64) return;
    media.codecName = ToUpper(codec);
    // Values from the static table belong to the codec being replaced, so they are reset before
    // the new ones are read. "96 H264/90000" gives 90000 and one channel, "97 L16/48000/2" gives
    // 48000 and two; an unreadable rate leaves the frequency at 0.
    media.timestampFrequency = 0;
    media.numChannels = 1;
    if (slash == std::string::npos) return;
    pos = slash + 1;
    unsigned long rate = 0;
    if (ReadNumber(value, pos, 10000000, rate)) media.timestampFrequency = static_cast<unsigned>(rate);
    if (pos < value.size() && value[pos] == '/') {
        ++pos;
        unsigned long channels = 0;
        if (ReadNumber(value, pos, 255, channels) && channels > 0) media.numChannels = static_cast<unsigned>(channels);
    }
}

// "a=fmtp:<pt> name=value;name=value"
bool ApplyFmtp(const std::string& value, SdpMedia& media, size_t maxParameters) {
    size_t pos = 0;
    unsigned long format = 0;
    // A line for another payload is no failure; false is reserved for too many parameters, which
    // makes ParseSdp leave out the medium.
    if (!ReadNumber(value, pos, 127, format) || format != media.payloadFormat) return true;
    std::string rest = value.substr(pos);
    size_t start = 0;
    while (start < rest.size()) {
        size_t semicolon = rest.find(';', start);
        std::string item =
            Trim(rest.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
        if (!item.empty()) {
            // Empty items, as from a trailing ';', were passed over above and do not count towards
            // the limit.
            if (media.fmtp.size() >= maxParameters) return false;
            // Only the first '=' splits, so padding at the end of a base64 value survives:
            // "config=ab==" gives "config" and "ab==". An item without '=' becomes a name with an
            // empty value.
            size_t equals = item.find('=');
            std::string name = ToLower(Trim(item.substr(0, equals)));
            std::string parameter = equals == std::string::npos ? "" : Trim(item.substr(equals + 1));
            media.fmtp.emplace_back(name, parameter);
        }
        if (semicolon == std::string::npos) break;
        start = semicolon + 1;
    }
    return true;
}

std::string ConnectionAddress(const std::string& value) {
    // "IN IP4 <address>[/ttl]"
    size_t last = value.rfind(' ');
    // The last word is the address, and whatever follows its '/' is cut off: "IN IP4 cam/127"
    // gives "cam".
    std::string address = Trim(last == std::string::npos ? value : value.substr(last + 1));
    size_t slash = address.find('/');
    return slash == std::string::npos ? address : address.substr(0, slash);
}

}  // namespace

// When a parameter is repeated, the first one wins. The pointer refers into `fmtp` and is valid
// only while that list is unchanged.
const std::string* SdpMedia::Fmtp(const char* name) const {
    for (const auto& [key, value] : fmtp) {
        if (strcasecmp(key.c_str(), name) == 0) return &value;
    }
    return nullptr;
}

bool ParseSdp(const char* text, size_t size, SdpDescription& out, std::string& error, const SdpLimits& limits) {
    out = SdpDescription{};
    if (size > limits.maxBytes) {
        error = "SDP of " + std::to_string(size) + " bytes exceeds " + std::to_string(limits.maxBytes);
        return false;
    }
    size_t lineStart = 0;
    bool skippingMedium = false;  // the lines of a medium that was left out
    while (lineStart < size) {
        const char* newline = static_cast<const char*>(std::memchr(text + lineStart, '\n', size - lineStart));
        size_t lineEnd = newline ? static_cast<size_t>(newline - text) : size;
        size_t contentEnd = lineEnd;
        // Devices end lines with a tab or spaces before the line break.
        while (contentEnd > lineStart &&
               (text[contentEnd - 1] == '\r' || text[contentEnd - 1] == ' ' || text[contentEnd - 1] == '\t')) {
            --contentEnd;
        }
        size_t offset = lineStart;
        // Advanced before any of the `continue` statements below, so a skipped line cannot stall
        // the loop. `offset` keeps the start of the current line for the messages.
        lineStart = lineEnd + 1;
        size_t length = contentEnd - offset;
        if (length == 0) continue;
        auto fail = [&](const std::string& reason) {
            error = reason + " at byte " + std::to_string(offset);
            return false;
        };
        // A malformed line of a medium leaves out that medium only.
        auto skipMedium = [&](const std::string& reason) {
            out.skippedMedia.push_back(reason + " at byte " + std::to_string(offset));
            // Drops the medium being filled, but only once: with the flag already set, the last
            // entry would be an earlier, intact medium. This leaves the `media` pointer and the
            // `list` reference of the current line dangling, so the code must leave the switch
            // right after calling it.
            if (!skippingMedium && !out.media.empty()) out.media.pop_back();
            skippingMedium = true;
        };
        if (length > limits.maxLineBytes) return fail("SDP line too long");
        const char* line = text + offset;
        if (std::memchr(line, '\0', length)) return fail("NUL byte in SDP");
        if (length < 2 || line[1] != '=') continue;  // not a "x=" line: ignored
        char type = line[0];
        std::string value(line + 2, length - 2);
        if (type == 'm') {
            skippingMedium = false;
            // Kept and skipped media count together. Skipping one moves it from the first list to
            // the second, so the sum equals the number of m= lines so far and bounds both lists.
            if (out.media.size() + out.skippedMedia.size() >= limits.maxMedia) {
                return fail("more than " + std::to_string(limits.maxMedia) + " media");
            }
            SdpMedia next;
            std::string reason;
            if (!ParseMediaLine(value, next, reason)) {
                out.skippedMedia.push_back(reason + " at byte " + std::to_string(offset));
                skippingMedium = true;
                continue;
            }
            // A c= line of the session serves as the default; one that follows this m= line
            // replaces it for this medium only.
            next.connectionAddress = out.connectionAddress;
            out.media.push_back(std::move(next));
            continue;
        }
        // Without this, the remaining lines of a skipped medium would be applied to the medium
        // before it, or to the session.
        if (skippingMedium) continue;
        // Fetched anew for every line, because adding or removing a medium can invalidate a
        // pointer into the vector.
        SdpMedia* media = out.media.empty() ? nullptr : &out.media.back();
        switch (type) {
        case 's':
            if (!media) out.sessionName = value;
            break;
        case 'c':
            if (media)
                media->connectionAddress = ConnectionAddress(value);
            else
                out.connectionAddress = ConnectionAddress(value);
            break;
        case 'a': {
            size_t colon = value.find(':');
            // A flag such as "recvonly" has no colon: the whole value becomes the name and the
            // attribute stays empty.
            std::string name = value.substr(0, colon);
            std::string attribute = colon == std::string::npos ? "" : value.substr(colon + 1);
            SdpAttributes& list = media ? media->attributes : out.attributes;
            // At session level there is no medium to leave out, so reaching the limit there fails
            // the whole description.
            if (list.size() >= limits.maxAttributes) {
                if (!media) return fail("too many a= lines");
                skipMedium("too many a= lines");
                break;
            }
            list.emplace_back(name, attribute);
            if (name == "control") {
                (media ? media->controlPath : out.controlPath) = Trim(attribute);
            } else if (name == "range") {
                double start = 0;
                double end = 0;
                // An unreadable range is not an error; the attribute stays in the list and the
                // range fields keep their former values.
                if (ParseRange(attribute, start, end)) {
                    if (media) {
                        media->hasRange = true;
                        media->rangeStart = start;
                        media->rangeEnd = end;
                    } else {
                        out.hasRange = true;
                        out.rangeStart = start;
                        out.rangeEnd = end;
                    }
                }
            } else if (media && name == "rtpmap") {
                ApplyRtpmap(attribute, *media);
            } else if (media && name == "fmtp") {
                if (!ApplyFmtp(attribute, *media, limits.maxAttributes)) skipMedium("too many fmtp parameters");
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

}  // namespace rtsp
