// Session descriptions from a DESCRIBE answer, and the media session built from them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rtsp/MediaSession.h"
#include "rtsp/SdpParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rtsp::SdpDescription description;
    std::string error;
    rtsp::ParseSdp(reinterpret_cast<const char*>(data), size, description, error);
    // Static, so both are built once and serve each later input; the scheduler comes first because
    // env is constructed from it.
    static rtsp::TaskScheduler scheduler;
    static rtsp::UsageEnvironment env(scheduler);
    // The explicit size carries zero bytes of the input into the session instead of ending the
    // text there. This runs even when ParseSdp refused the same bytes.
    auto session = rtsp::MediaSession::CreateNew(env, std::string(reinterpret_cast<const char*>(data), size));
    if (session) {
        session->AggregateUrl("rtsp://127.0.0.1/test/");
        for (const auto& subsession : session->Subsessions()) {
            subsession->ControlUrl("rtsp://127.0.0.1/test/");
            subsession->FmtpParameter("sprop-parameter-sets");
        }
    }
    return 0;
}
