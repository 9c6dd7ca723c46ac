#pragma once
// The sink of a network stream, implemented by its users.
//
// Hand-off: BegStreamCB comes once per open before the first frame, with the
// stream header or null and 0. StreamCB gets one frame: a 32-byte ZFrameHeader
// and its payload, `length` counting both, flag 1. The block belongs to the
// stream and is valid only during the call; the calls run on the stream
// library's session thread, one at a time per stream.
#include "common/TavUnknown.h"

class IStreamCB : public ITavUnknown {
public:
    virtual int32_t BegStreamCB(const void* header, int length) = 0;
    virtual int32_t StreamCB(const void* frame, int length, int flag) = 0;
    // End of the data of a transfer.
    virtual int32_t EndStreamCB() = 0;
    // Never called by the device-access library; sinks return 0 or -1.
    virtual int32_t Reserved1(int, int) = 0;
    virtual int32_t Reserved2(int, int) = 0;

protected:
    virtual ~IStreamCB() = default;
};
