/*
 * Joins an RTP interface to the frame reassembly and chooses where finished frames go. A request
 * arrives through GetFrames, which names a target of its own, or as a plain frame request, for
 * which this object is the target. DoGetNextFrame gives that choice to the assembler; each packet
 * then passes through OnRtpPacket into the assembler, which writes into the target and calls its
 * OnFrame. Stopping clears the target in both places.
 */
#include "stream/rtp/ZFramedRTPSource.h"

#include "stream/log/KsLog.h"
#include "stream/rtp/G711PayloadRules.h"
#include "stream/rtp/GenericPayloadRules.h"
#include "stream/rtp/H264PayloadRules.h"

// m_rules must stay declared before m_assembler: the assembler keeps a reference to the rules, so
// they have to be built first and destroyed last. The base gets 15001 bytes, one more than the
// limit, so that a packet that is too long can be told from one of exactly 15000.
ZFramedRTPSource::ZFramedRTPSource(rtsp::UsageEnvironment& env, rtsp::UdpSocket* rtpSocket, uint8_t payloadFormat,
                                   unsigned clockRate, std::unique_ptr<RtpPayloadRules> rules, std::string mimeType)
    : rtsp::RtpSource(env, rtpSocket, payloadFormat, clockRate, kPacketBufferSize + 1),
      m_rules(std::move(rules)),
      m_assembler(*m_rules, payloadFormat, clockRate),
      m_mimeType(std::move(mimeType)) {}

// Reading stops here, while this class's members still exist; from a base destructor a virtual
// call would no longer reach DoStopGettingFrames.
ZFramedRTPSource::~ZFramedRTPSource() { StopReading(); }

std::unique_ptr<ZFramedRTPSource> ZFramedRTPSource::CreateH264(rtsp::UsageEnvironment& env, rtsp::UdpSocket* rtpSocket,
                                                               uint8_t payloadFormat, unsigned clockRate,
                                                               const int32_t* framingOption) {
    // The three factories differ just in the payload rules and the MIME type they pass on.
    auto source = std::make_unique<ZFramedRTPSource>(env, rtpSocket, payloadFormat, clockRate,
                                                     std::make_unique<H264PayloadRules>(framingOption), "video/H264");
    KsTrace("Created ZH264VideoRTPSource: %p\n", static_cast<void*>(source.get()));
    return source;
}

std::unique_ptr<ZFramedRTPSource> ZFramedRTPSource::CreateGeneric(rtsp::UsageEnvironment& env,
                                                                  rtsp::UdpSocket* rtpSocket, uint8_t payloadFormat,
                                                                  unsigned clockRate) {
    auto source = std::make_unique<ZFramedRTPSource>(env, rtpSocket, payloadFormat, clockRate,
                                                     std::make_unique<GenericPayloadRules>(), "stream/zpf-generic");
    KsTrace("Created ZGenericFramedRTPSource: %p\n", static_cast<void*>(source.get()));
    return source;
}

std::unique_ptr<ZFramedRTPSource> ZFramedRTPSource::CreateG711(rtsp::UsageEnvironment& env, rtsp::UdpSocket* rtpSocket,
                                                               uint8_t payloadFormat, unsigned clockRate,
                                                               const std::string& mimeType) {
    // The MIME type comes from the caller because both G.711 codecs share one set of rules.
    auto source = std::make_unique<ZFramedRTPSource>(env, rtpSocket, payloadFormat, clockRate,
                                                     std::make_unique<G711PayloadRules>(), mimeType);
    KsTrace("Created ZG711AudioRTPSource: %p\n", static_cast<void*>(source.get()));
    return source;
}

bool ZFramedRTPSource::GetFrames(IRtpFrameTarget& target, OnCloseFunc onClose) {
    // A refused call returns before m_frameTarget changes, so the running request keeps its
    // target.
    if (IsCurrentlyAwaitingData()) {
        Env().SetResultMsg("ZFramedRTPSource::GetFrames(): a frame request is already outstanding");
        return false;
    }
    // DoGetNextFrame reads this member to pick the target, so it must be set before the request is
    // opened.
    m_frameTarget = &target;
    // The frames go to the target, never to this request's callback.
    return GetNextFrame(
        target.PayloadArea(), static_cast<unsigned>(target.PayloadCapacity()),
        [](unsigned, unsigned, timeval, unsigned) {}, std::move(onClose));
}

void ZFramedRTPSource::DoGetNextFrame() {
    // Without a GetFrames target the frame goes into the plain request's own buffer, through the
    // private IRtpFrameTarget methods of this class.
    m_assembler.SetTarget(m_frameTarget ? m_frameTarget : this);
    if (!Interface().IsReading()) KsDebug("Start to listen network IO for RTP interface.\r\n");
    ServeFrameRequest();
}

void ZFramedRTPSource::DoStopGettingFrames() {
    m_assembler.SetTarget(nullptr);
    // Forgetting the target lets a later plain request fall back to this object instead of writing
    // into the old sink.
    m_frameTarget = nullptr;
    Interface().StopNetworkReading();
}

void ZFramedRTPSource::OnReadFailed() {
    KsWarning("Failed to read data from RTP interface.(%p), idle buffer: %u err = %d.\r\n", static_cast<void*>(this),
              kPacketBufferSize, errno);
}

void ZFramedRTPSource::OnRtpPacket(uint8_t* packet, unsigned size) {
    // The assembler never sees the skipped packet's sequence number, so the loss shows there as a
    // gap when the next packet comes.
    if (size > kPacketBufferSize) {
        // Longer than the packet buffer: skipped whole, never cut into a frame.
        KsWarning("RTP packet longer than %u bytes skipped.\r\n", kPacketBufferSize);
        return;
    }
    m_assembler.HandlePacket(packet, size);
}

// Reached for plain requests alone. The payload is already in the request's buffer, since
// PayloadArea returned it, so just the facts are filled in; they must be set before AfterGetting
// ends the request.
void ZFramedRTPSource::OnFrame(const RtpFrame& frame) {
    m_frameSize = static_cast<unsigned>(frame.size);
    m_numTruncatedBytes = static_cast<unsigned>(frame.truncated);
    m_presentationTime.tv_sec = frame.seconds;
    m_presentationTime.tv_usec = frame.microseconds;
    m_durationInMicroseconds = 0;
    AfterGetting();
}
