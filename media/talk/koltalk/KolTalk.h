#pragma once
// koltalk: one TCP connection per talk to a device's talk port (or a talk
// proxy), a fixed talk request, then audio frames with a 16-byte header both
// ways. It moves opaque frames; the audio format is the caller's business.
//
// Callbacks run on the context's loop thread. The frame handed to the data
// callback is valid only during the call: the callee copies what it keeps. A
// callback must not close or unref its own handle.
#include <cstddef>
#include <cstdint>

#include "common/ZevoExport.h"

struct TalkClient;
struct TalkScheduler;
using kol_talk_handle = TalkClient*;
using kol_talk_context = TalkScheduler*;

#pragma pack(push, 1)
// What the caller tells about the talk; copied into the connection at open.
struct TalkMediaInfo {
    char pu_id[32];         // device id, NUL-terminated; must not be empty
    char adapter_name[32];  // decoder adapter name; selects the connection mode
    int32_t channel;
    uint8_t samples_per_sec;  // 0 = 8000 Hz, 1 = 16000 Hz
    uint8_t encode_type;
    uint8_t audio_channel;
    uint8_t audio_bits;
};

// The header before every audio frame's payload, in host order when handed over.
struct ZTalkFrameHeader {
    uint32_t magic;  // kTalkMagic
    uint32_t sequence;
    uint32_t time;    // milliseconds
    uint32_t length;  // payload bytes
};
#pragma pack(pop)
static_assert(sizeof(TalkMediaInfo) == 72, "travels into the talk request");
static_assert(sizeof(ZTalkFrameHeader) == 16, "the wire's frame header");

constexpr uint32_t kTalkMagic = 0x33222233;
// What a frame may carry: a device reads each frame into a 65,536-byte buffer,
// so a longer one is refused before it is sent.
constexpr size_t kTalkReceiveBuffer = 65536;
constexpr uint32_t kTalkMaxPayload = kTalkReceiveBuffer - sizeof(ZTalkFrameHeader);

// frame: a ZTalkFrameHeader (host order) followed by `length` payload bytes.
using kol_talk_data_cb = int (*)(kol_talk_handle handle, const uint8_t* frame, void* user);
using kol_talk_state_cb = int (*)(kol_talk_handle handle, void* user);

struct TalkCallbacks {
    kol_talk_data_cb on_data;        // once per complete frame
    kol_talk_state_cb on_connected;  // once, when the device accepted the talk
    kol_talk_state_cb on_error;      // once, when the connection fails
};

extern "C" {
ZEVO_EXPORT kol_talk_context kol_talk_cli_init(const TalkCallbacks* callbacks);
ZEVO_EXPORT kol_talk_context kol_talk_cli_init_ex();
ZEVO_EXPORT int kol_talk_cli_uninit(kol_talk_context context);
ZEVO_EXPORT kol_talk_handle kol_talk_cli_open(kol_talk_context context, const char* ip, uint16_t port, void* user,
                                              const TalkMediaInfo* media);
ZEVO_EXPORT kol_talk_handle kol_talk_cli_open_ex(kol_talk_context context, const char* ip, uint16_t port,
                                                 const TalkCallbacks* callbacks, void* user,
                                                 const TalkMediaInfo* media);
ZEVO_EXPORT int kol_talk_cli_close(kol_talk_handle handle);
// frame: header and payload. In proxy mode the header words are turned to
// network order in the caller's buffer.
ZEVO_EXPORT int kol_talk_cli_send(kol_talk_handle handle, uint8_t* frame);
ZEVO_EXPORT kol_talk_handle set_user_data(kol_talk_handle handle, void* value);
ZEVO_EXPORT void* get_user_data(kol_talk_handle handle);
ZEVO_EXPORT void talk_cli_ref(kol_talk_handle handle);
ZEVO_EXPORT void talk_cli_unref(kol_talk_handle handle);
}
