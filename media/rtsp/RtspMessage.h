#pragma once
// One RTSP message (a response, or a request sent by the server) as read from the wire.
#include <string>
#include <vector>

namespace rtsp {

struct RtspHeader {
    std::string name;
    std::string value;
};

struct RtspMessage {
    bool isResponse = true;
    int statusCode = 0;        // responses
    std::string reasonPhrase;  // responses
    std::string method;        // requests
    std::string uri;           // requests
    std::vector<RtspHeader> headers;
    std::string body;

    // The first header of that name (case-insensitive), or null.
    const std::string* Header(const char* name) const;
    // All headers of that name, in order.
    std::vector<const std::string*> Headers(const char* name) const;
    // The CSeq header as a number; false when missing or not a number.
    bool CSeq(unsigned& cseq) const;
};

}  // namespace rtsp
