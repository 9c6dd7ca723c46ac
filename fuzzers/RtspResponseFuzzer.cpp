// What an RTSP server sends on the connection: responses, its own requests and "$" frames.
#include <cstddef>
#include <cstdint>

#include "rtsp/RtspStreamParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t used = 0;
    while (used < size) {
        rtsp::RtspParseResult result = rtsp::ParseRtspStream(data + used, size - used);
        if (result.status == rtsp::RtspParseStatus::Error) break;
        if (result.status == rtsp::RtspParseStatus::Message) {
            unsigned cseq = 0;
            result.message.CSeq(cseq);
            result.message.Headers("WWW-Authenticate");
        }
        if (result.consumed == 0) break;
        used += result.consumed;
    }
    return 0;
}
