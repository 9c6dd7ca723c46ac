#pragma once
// Commands that the exports hand to a stream thread, and their records. Each
// record lives on the caller's stack while the caller waits for the result.
#include <cstdint>

#include "stream/KolStream.h"

enum SessionCommand : int32_t {
    SESSION_OPEN = 0x1002,
    SESSION_PLAY = 0x1003,
    SESSION_CLOSE = 0x1004,
    SESSION_MEDIA_INFO = 0x1006,
    SESSION_OPTION = 0x1007,
    SESSION_HEADER = 0x1008,  // buffer and length pointer
    SESSION_PAUSE = 0x1009,
    SESSION_KEY_FRAME = 0x100B,
    SESSION_HEADER_RECORD = 0x100C,  // ZStreamHeaderBuffer
};

struct OpenRecord {
    ZStreamHandle handle;
    const char* url;
    int32_t transport;
    ZStreamFrameCallback frameCallback;
    void* frameUser;
    ZStreamEventCallback eventCallback;
    void* eventUser;
};

struct PlayRecord {
    ZStreamHandle handle;
    uint32_t begin;
    uint32_t end;
};

struct HandleRecord {
    ZStreamHandle handle;
};

// Media information, session option and stream header (record form).
struct QueryRecord {
    ZStreamHandle handle;
    void* parameter;  // ZStreamMediaInfo* or ZStreamHeaderBuffer*
    void* user;
    int32_t value;  // the session option
};

struct HeaderRecord {
    ZStreamHandle handle;
    char* buffer;
    int32_t* length;
};
