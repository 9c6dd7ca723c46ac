#pragma once
// The one contract of every recording writer: the Matroska writer of
// ZevoRecordMKV, the AVI writer and the raw stream writer (record/). A caller
// creates a writer, gives it the picture size, opens one file, hands it frames
// (a ZFrameHeader followed by its payload) and ends it with Release.
//
// Results: 0 or a byte count for success, 0 for a skipped frame, -1 for a
// failure (callers stop writing on a negative result). One object writes one
// file and is used by one thread at a time. Paths are narrow UTF-8.
#include <cstdint>

struct RecordWriterParam {
    int32_t width;
    int32_t height;
    float audioRate;  // samples per second
};
static_assert(sizeof(RecordWriterParam) == 12, "RecordWriterParam is 12 bytes");

class IZRecordMKV {
public:
    virtual void SetParam(const RecordWriterParam* param) = 0;
    virtual int Open(const char* path, const char* mode) = 0;
    virtual int WriteHeader(const uint8_t* data, int length) = 0;
    // `length` is the header plus payload handed over; a header whose payload
    // length does not fit in it is refused (-1) and nothing is stored.
    virtual int WriteFrame(const uint8_t* frame, int length) = 0;
    virtual int Close() = 0;
    // Close, then destroy the object (in the heap of the library that made it).
    virtual void Release() = 0;
    virtual ~IZRecordMKV() = default;
};

// The export of ZevoRecordMKV.
using ZCreateRecordMKVFunction = IZRecordMKV* (*)();
constexpr const char* kZCreateRecordMKVName = "ZCreateRecordMKV";
