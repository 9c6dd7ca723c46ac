#pragma once
// The talk protocol's records on the wire: the request and its answer, and the
// byte order of the frame header in each connection mode.
#include <cstddef>
#include <cstdint>
#include <string>

#include "talk/koltalk/KolTalk.h"

enum class TalkMode { Direct = 1, Proxy = 2, Unsupported = 3 };

#pragma pack(push, 1)
struct HI_TALK_REQ_T {
    uint32_t magic;
    char user[64];
    char password[64];
    uint8_t audio[4];  // bytes 68-71 of TalkMediaInfo, unchanged
    int32_t result;    // in the answer: 0 accepted
};

struct proxy_talk_req_t {
    uint32_t magic;  // big-endian
    char pu_id[32];
    int32_t channel;  // big-endian
    HI_TALK_REQ_T base;
};
#pragma pack(pop)
static_assert(sizeof(HI_TALK_REQ_T) == 140, "the direct request");
static_assert(sizeof(proxy_talk_req_t) == 180, "the proxy request");

// The connection mode for a decoder adapter name (its first 15 characters,
// without regard to case: the one rule ZevoTalk follows too).
TalkMode TalkModeOfAdapter(const char* adapterName);
// Bytes of the request and of the answer in `mode` (0 when unsupported).
size_t TalkRequestSize(TalkMode mode);

// Writes the request for `mode` into `out` (TalkRequestSize bytes).
void BuildTalkRequest(TalkMode mode, const TalkMediaInfo& media, const std::string& user, const std::string& password,
                      uint8_t* out);

enum class TalkAnswer { Accepted, BadMagic, BadBaseMagic, Refused };
// Checks a complete answer; `detail` gets the offending magic, and in proxy
// mode the device id and channel the answer names.
struct TalkAnswerDetail {
    uint32_t magic = 0;
    std::string puId;
    int32_t channel = 0;
};
TalkAnswer CheckTalkAnswer(TalkMode mode, const uint8_t* answer, TalkAnswerDetail* detail);

// The frame header's words between wire order and host order.
void FrameHeaderToHost(TalkMode mode, ZTalkFrameHeader* header);
void FrameHeaderToWire(TalkMode mode, ZTalkFrameHeader* header);
