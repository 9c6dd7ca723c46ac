#pragma once
// Device search: sends search packets to a multicast group and hands every
// answer to our latest request to a callback.
#include <cstdint>

#include "common/TavUnknown.h"
#include "common/ZevoExport.h"

// Runs on the search object's receiver thread. For an answer without payload,
// `payload` is null and `length` carries the answer's error code instead.
using SearchReplyCallback = void (*)(const char* source, int msgId, const void* payload, int length, void* user);

class IQueryDevice : public ITavUnknown {
public:
    // Binds `localPort` (where answers come), joins `groupAddress` and sends
    // to it on `groupPort`; an open object is closed first. 1 opened, 0 failed.
    virtual int Open(int localPort, const char* groupAddress, int groupPort) = 0;
    // No callback runs once it returns.
    virtual void Close() = 0;
    virtual void SetCallback(SearchReplyCallback callback, void* user) = 0;
    // Sends a request (texts cut to 31 bytes; a null text is empty). 0 sent,
    // -1 when not open or the payload does not fit into one datagram.
    virtual int Send(const char* destination, const char* text1, const char* text2, int msgId, const void* payload,
                     int length, int args) = 0;

protected:
    virtual ~IQueryDevice() = default;
};

// A new search object (reference count 1, closed), or null.
ZEVO_EXTERN_C IQueryDevice* CreateQueryDev();
