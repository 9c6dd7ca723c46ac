/*
 * Translates between the program's structures and the bytes of the talk protocol. The adapter name
 * gives the mode, and the mode then decides the request's size and layout, how the answer is
 * checked and whether frame headers are byte-swapped. In proxy mode the outer fields and the frame
 * header words are big-endian; in direct mode they travel in the host's own order. No state is
 * kept between calls.
 */
#include "talk/koltalk/TalkWire.h"

#include <arpa/inet.h>
#include <strings.h>

#include <cstring>

#include "common/StringUtil.h"

namespace {

uint32_t ReadWord(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void FillBase(const TalkMediaInfo& media, const std::string& user, const std::string& password, HI_TALK_REQ_T* base) {
    CopyTextToField(base->user, sizeof base->user, user.c_str());
    CopyTextToField(base->password, sizeof base->password, password.c_str());
    // Copies four bytes starting at samples_per_sec, so the audio fields of TalkMediaInfo must
    // stay adjacent and in their order.
    std::memcpy(base->audio, &media.samples_per_sec, sizeof base->audio);
    base->result = 0;
}

}  // namespace

TalkMode TalkModeOfAdapter(const char* adapterName) {
    if (adapterName == nullptr) return TalkMode::Unsupported;
    // Characters after the fifteenth do not count: "zevoplayctrltav2" is Direct too, while
    // "ZevoPlayCtrlXMT" is Unsupported.
    if (strncasecmp(adapterName, "ZevoPlayCtrlTav", 15) == 0) return TalkMode::Direct;
    if (strncasecmp(adapterName, "ZevoPlayCtrlHIK", 15) == 0 || strncasecmp(adapterName, "ZevoPlayCtrlDAH", 15) == 0)
        return TalkMode::Proxy;
    return TalkMode::Unsupported;
}

size_t TalkRequestSize(TalkMode mode) {
    switch (mode) {
    case TalkMode::Direct:
        return sizeof(HI_TALK_REQ_T);
    case TalkMode::Proxy:
        return sizeof(proxy_talk_req_t);
    default:
        return 0;
    }
}

void BuildTalkRequest(TalkMode mode, const TalkMediaInfo& media, const std::string& user, const std::string& password,
                      uint8_t* out) {
    if (mode == TalkMode::Direct) {
        HI_TALK_REQ_T request{};
        request.magic = kTalkMagic;
        FillBase(media, user, password, &request);
        std::memcpy(out, &request, sizeof request);
    } else if (mode == TalkMode::Proxy) {
        proxy_talk_req_t request{};
        request.magic = htonl(kTalkMagic);
        std::memcpy(request.pu_id, media.pu_id, sizeof request.pu_id);
        request.channel = static_cast<int32_t>(htonl(static_cast<uint32_t>(media.channel)));
        FillBase(media, user, password, &request.base);  // its magic stays 0
        std::memcpy(out, &request, sizeof request);
    }
}

// The answer must hold TalkRequestSize(mode) bytes. A mode other than Direct is read as Proxy.
TalkAnswer CheckTalkAnswer(TalkMode mode, const uint8_t* answer, TalkAnswerDetail* detail) {
    TalkAnswerDetail unused;
    if (detail == nullptr) detail = &unused;
    if (mode == TalkMode::Direct) {
        HI_TALK_REQ_T reply;
        std::memcpy(&reply, answer, sizeof reply);
        detail->magic = reply.magic;
        if (reply.magic != kTalkMagic) return TalkAnswer::BadMagic;
        return reply.result == 0 ? TalkAnswer::Accepted : TalkAnswer::Refused;
    }
    proxy_talk_req_t reply;
    std::memcpy(&reply, answer, sizeof reply);
    detail->magic = ntohl(reply.magic);
    if (detail->magic != kTalkMagic) return TalkAnswer::BadMagic;
    detail->puId = TextFromField(reply.pu_id, sizeof reply.pu_id);
    detail->channel = static_cast<int32_t>(ntohl(static_cast<uint32_t>(reply.channel)));
    // The request sends this inner magic as 0, but the answer has to carry the real one, in
    // big-endian order.
    uint32_t baseMagic = ntohl(ReadWord(reinterpret_cast<const uint8_t*>(&reply.base.magic)));
    if (baseMagic != kTalkMagic) {
        detail->magic = baseMagic;
        return TalkAnswer::BadBaseMagic;
    }
    // The result is compared with 0 and nothing else, so its byte order does not matter.
    return reply.base.result == 0 ? TalkAnswer::Accepted : TalkAnswer::Refused;
}

// On a little-endian host a proxy frame's length of 320 (0x00000140) reads as 0x40010000 until it
// is swapped here.
void FrameHeaderToHost(TalkMode mode, ZTalkFrameHeader* header) {
    if (mode != TalkMode::Proxy) return;
    header->magic = ntohl(header->magic);
    header->sequence = ntohl(header->sequence);
    header->time = ntohl(header->time);
    header->length = ntohl(header->length);
}

void FrameHeaderToWire(TalkMode mode, ZTalkFrameHeader* header) {
    if (mode != TalkMode::Proxy) return;
    header->magic = htonl(header->magic);
    header->sequence = htonl(header->sequence);
    header->time = htonl(header->time);
    header->length = htonl(header->length);
}
