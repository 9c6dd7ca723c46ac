#pragma once
// What the PTZ dialog's pages and the preset window share: the selected
// play window's channel, and one request through the PTZ interface of a
// device-configuration object made for that request. Runs on the
// user-interface thread; the request waits for the CMS, and the page that
// asked may close meanwhile: the request's object is its own, and the page
// keeps what the request brings in locals until it knows it still stands.
#include <functional>
#include <string>

#include "playwnd/ZPlayChannelInfo.h"

class IPTZCfg;
class IVideoPlayWnd;
class IZevoCommand;

// Where a request could not be made (no selected window, no channel, no PTZ interface).
constexpr int kPtzNotSent = -1;

struct PtzSession {
    IZevoCommand* command = nullptr;
    std::string sessionId;
};

// The same camera channel: equal device part (first 19 characters) and channel
// number (last 2 characters), ignoring case; the stream-level digit between
// them does not count.
bool IsSameCameraChannel(const char* a, const char* b);

class CPtzRequester {
public:
    using Request = std::function<int(IPTZCfg& ptz, const ZPlayChannelInfo& selected)>;

    CPtzRequester(IVideoPlayWnd* playWnd, PtzSession session);
    CPtzRequester(const CPtzRequester&) = delete;
    CPtzRequester& operator=(const CPtzRequester&) = delete;

    void SetSession(PtzSession session) { m_session = std::move(session); }
    // The channel of the selected window (false when none is selected or it has none).
    bool SelectedChannel(ZPlayChannelInfo* out) const;
    // Selected window, its channel, the request's own object, PTZ interface,
    // the request. The request's result, or kPtzNotSent. Touches no member
    // after the request: its owner may be gone by then.
    int Run(const Request& request);

private:
    IVideoPlayWnd* m_playWnd;
    PtzSession m_session;
};
