#pragma once
// A network video stream: an RTSP URL turned into frames for an IStreamCB sink.
#include "common/TavUnknown.h"

class IStreamCB;

// Vendor stream kinds that decide how frames are converted.
enum ZStreamKind : int32_t {
    ZSTREAM_KIND_OTHER = 0,
    ZSTREAM_KIND_MAKER = 1,  // already ZFrameHeader frames
    ZSTREAM_KIND_HIK = 2,
    ZSTREAM_KIND_DAH = 3,
    ZSTREAM_KIND_HBN = 4,  // "MSV2"/"HBMS" vendor blocks
    ZSTREAM_KIND_BSM = 6,  // 16-byte vendor headers, "HXAF" audio
    ZSTREAM_KIND_RWK = 7,  // vendor record layout
    ZSTREAM_KIND_XMT = 8,
    ZSTREAM_KIND_TPS = 9,
};

class IVideoStream : public ITavUnknown {
public:
    // 0; -8001 without URL or sink; -8003 when the stream cannot be opened.
    virtual int32_t Open(const char* url, IStreamCB* sink, int transport, int sessionOption) = 0;
    // Playback of a recording: the URL with its playback query. 0, -8001, -8004.
    virtual int32_t OpenRecord(const char* url, int recordType, const char* startTime, const char* endTime,
                               IStreamCB* sink, const char* property) = 0;
    virtual int32_t Close() = 0;
    virtual int32_t CancelOpen(int flag) = 0;
    // A stream library command on the open session: 0, or -8061 when refused.
    virtual int32_t Control(int command, void* argument) = 0;
    virtual int32_t Reserved(int) = 0;
    virtual int32_t SetStreamKind(int kind) = 0;

protected:
    virtual ~IVideoStream() = default;
};
