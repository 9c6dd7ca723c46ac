#pragma once
// One subsession of a ZMediaSession: makes the RTP source for its codec and,
// for the back-connect transport, a TCP listener on its RTP port that takes
// the first connection from the RTSP server as the RTP stream.
#include "platform/UniqueFd.h"
#include "rtsp/MediaSubsession.h"
#include "rtsp/RtspClient.h"

class ZFramedRTPSource;
class ZMediaSession;

class ZMediaSubsession : public rtsp::MediaSubsession {
public:
    ZMediaSubsession(ZMediaSession& parent, const rtsp::SdpMedia& media);
    ~ZMediaSubsession() override;

    // True when the subsession has a source afterwards.
    bool InitiateWithTransport(rtsp::RtspTransport transport);
    // The source when it is kolstream's own (its sink takes frames with their
    // facts from it), else null.
    ZFramedRTPSource* FrameSource() const { return ReadSource() ? m_frameSource : nullptr; }

protected:
    bool CreateSourceObjects(int useSpecialRtpOffset) override;

private:
    bool InitiateBackConnect();
    void AcceptConnection();
    void CloseListener();

    ZMediaSession& m_session;
    UniqueFd m_listener;
    bool m_connected = false;
    ZFramedRTPSource* m_frameSource = nullptr;  // owned as the read source
};
