// Feeds RTP packet sequences to kolstream's frame reassembly and to the reception
// figures of the receiver reports, and SDP text to its stream-header parsers. Input: a selector byte, then packets,
// each a 16-bit big-endian length and its bytes (selector 3: the rest is SDP text).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtsp/RtcpReceiverReport.h"
#include "stream/rtp/G711PayloadRules.h"
#include "stream/rtp/GenericPayloadRules.h"
#include "stream/rtp/H264PayloadRules.h"
#include "stream/rtp/RtpFrameAssembler.h"
#include "stream/rtp/RtpFrameTarget.h"
#include "stream/session/StreamHeader.h"

namespace {
class Target : public IRtpFrameTarget {
public:
    explicit Target(size_t size) : m_area(size) {}
    uint8_t* PayloadArea() override { return m_area.data(); }
    size_t PayloadCapacity() const override { return m_area.size(); }
    bool GrowPayload(size_t size) override {
        if (size > 65536) return false;
        m_area.resize(size);
        return true;
    }
    void OnFrame(const RtpFrame& frame) override {
        // Touch every byte handed on, so a frame beyond the area is caught.
        for (size_t i = 0; i < frame.size; ++i) m_sum += m_area[i];
    }

private:
    std::vector<uint8_t> m_area;
    unsigned m_sum = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0] % 5;
    if (selector == 3) {
        std::string sdp(reinterpret_cast<const char*>(data + 1), size - 1);
        std::vector<char> out(512);
        ZStreamHeaderBuffer buffer{out.data(), static_cast<int32_t>(out.size())};
        CopyDecodeHeader(sdp, buffer);
        ZStreamMediaInfo info{};
        PictureSizeFromSprop(sdp, info);
        return 0;
    }
    int32_t option = selector == 4 ? 0 : 1;
    H264PayloadRules h264(&option);
    G711PayloadRules g711;
    GenericPayloadRules generic;
    RtpPayloadRules* rules = selector == 1   ? static_cast<RtpPayloadRules*>(&g711)
                             : selector == 2 ? static_cast<RtpPayloadRules*>(&generic)
                                             : static_cast<RtpPayloadRules*>(&h264);
    RtpFrameAssembler assembler(*rules, 96, 90000);
    Target target(1500);
    assembler.SetTarget(&target);
    rtsp::RtpReceptionStats stats;
    uint64_t arrivalMs = 0;
    size_t pos = 1;
    while (size - pos >= 2) {
        size_t length = static_cast<size_t>(data[pos] << 8 | data[pos + 1]);
        pos += 2;
        if (length > size - pos) length = size - pos;
        std::vector<uint8_t> packet(data + pos, data + pos + length);
        stats.OnRtpPacket(packet.data(), packet.size(), arrivalMs += 40, 90000);
        assembler.HandlePacket(packet.data(), packet.size());
        pos += length;
    }
    stats.BuildReport(1, "zevo@fuzz");
    return 0;
}
