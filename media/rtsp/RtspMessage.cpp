/*
 * Looks up headers of a parsed RTSP message by scanning its list in order and comparing names
 * without case; the returned pointers refer into that list.
 */
#include "rtsp/RtspMessage.h"

#include <strings.h>

namespace rtsp {

const std::string* RtspMessage::Header(const char* name) const {
    for (const RtspHeader& header : headers) {
        if (strcasecmp(header.name.c_str(), name) == 0) return &header.value;
    }
    return nullptr;
}

std::vector<const std::string*> RtspMessage::Headers(const char* name) const {
    std::vector<const std::string*> found;
    for (const RtspHeader& header : headers) {
        if (strcasecmp(header.name.c_str(), name) == 0) found.push_back(&header.value);
    }
    return found;
}

bool RtspMessage::CSeq(unsigned& cseq) const {
    const std::string* value = Header("CSeq");
    // At most nine digits, so the largest value, 999999999, fits a 32-bit unsigned. On failure
    // cseq keeps its old value.
    if (!value || value->empty() || value->size() > 9) return false;
    unsigned number = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    cseq = number;
    return true;
}

}  // namespace rtsp
