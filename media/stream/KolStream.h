#pragma once
// kolstream: turns an RTSP URL into a stream of frames, each a ZFrameHeader
// followed by its payload. Call KolStreamInit once before anything else and
// KolStreamUninit at the end.
#include <cstdint>

#include "common/ZevoExport.h"

using ZStreamHandle = int32_t;

// One delivered frame: ZFrameHeader and payload, `length` = 32 + payload length.
// The block belongs to the library and is reused after the call; it comes on
// the stream's thread (the hand-off contract: stream/rtp/RtpFrameTarget.h).
using ZStreamFrameCallback = void (*)(ZStreamHandle handle, const void* frame, uint32_t length, void* user);
// An RTSP outcome: 0xFFFF0000 + kind (0x0000 failure, 0x1000 time-out, 0x2000
// success) + RTSP command number. `text` may be null; valid during the call.
using ZStreamEventCallback = void (*)(ZStreamHandle handle, int32_t event, const char* text, void* user);
// A queued control command of a non-blocking stream has been carried out.
using ZStreamControlCallback = void (*)(ZStreamHandle handle, int32_t command, int32_t result, void* parameter,
                                        void* user);

struct ZStreamPlayRange {
    uint32_t begin;  // seconds
    uint32_t end;
};

struct ZStreamHeaderBuffer {
    char* buffer;
    int32_t length;  // in: capacity; out: bytes of the stream header
};

struct ZStreamMediaInfo {
    int32_t codec;  // 11 H.264, 12 MPEG-4, 13 Motion JPEG, 0 other
    uint16_t width;
    uint16_t height;
};

// Transports of the open calls.
enum ZStreamTransport : int32_t {
    ZSTREAM_TRANSPORT_INTERLEAVED = 0,  // RTP and RTCP on the RTSP connection
    ZSTREAM_TRANSPORT_UDP = 1,
    ZSTREAM_TRANSPORT_BACK_CONNECT = 2,  // the server opens a TCP connection to our RTP port
};

// Control commands.
enum ZStreamCommand : int32_t {
    ZSTREAM_PLAY = 1,  // ZStreamPlayRange* or null
    ZSTREAM_PAUSE = 2,
    ZSTREAM_HEADER = 3,      // ZStreamHeaderBuffer*
    ZSTREAM_MEDIA_INFO = 4,  // ZStreamMediaInfo*
    ZSTREAM_OPTION = 6,      // int32_t*: 1 start codes before H.264 units, else 4-byte lengths
    ZSTREAM_KEY_FRAME = 8,
};

// Error codes.
enum ZStreamError : int32_t {
    ZSTREAM_ERR_GENERAL = -1,
    ZSTREAM_ERR_THREAD = -2,
    ZSTREAM_ERR_TABLE_OR_BUFFER = -3,
    ZSTREAM_ERR_MODE = -4,
    ZSTREAM_ERR_TRANSPORT = -6,
    ZSTREAM_ERR_SETUP = -7,
    ZSTREAM_ERR_PAUSE = -12,
    ZSTREAM_ERR_PLAY = -13,
    ZSTREAM_ERR_SEND_SOCKET = -19,
    ZSTREAM_ERR_WAKE_UP = -21,
    ZSTREAM_ERR_WAKE_UP_READ = -22,
    ZSTREAM_ERR_NULL_URL = -23,
};

extern "C" {
ZEVO_EXPORT void ZStreamClose(ZStreamHandle handle);
ZEVO_EXPORT int32_t ZStreamControl2(ZStreamHandle handle, int32_t command, ZStreamControlCallback callback,
                                    void* parameter, void* user);
ZEVO_EXPORT int32_t ZStreamControl(ZStreamHandle handle, int32_t command, void* parameter);
ZEVO_EXPORT ZStreamHandle ZStreamOpen(const char* url, int32_t transport, ZStreamFrameCallback frameCallback,
                                      void* frameUser);
ZEVO_EXPORT ZStreamHandle ZStreamOpenEx(const char* url, int32_t transport, ZStreamFrameCallback frameCallback,
                                        void* frameUser, ZStreamEventCallback eventCallback, void* eventUser);
ZEVO_EXPORT ZStreamHandle ZStreamOpenNoBlock(const char* url, int32_t transport, ZStreamFrameCallback frameCallback,
                                             void* frameUser, ZStreamEventCallback eventCallback, void* eventUser);
ZEVO_EXPORT void KolStreamGetVersion(char* buffer, int32_t length);
// mode 0: one pool thread for all streams; mode 1: one thread per stream.
ZEVO_EXPORT int32_t KolStreamInit(int32_t mode, int32_t reserved);
ZEVO_EXPORT void KolStreamUninit();
}
