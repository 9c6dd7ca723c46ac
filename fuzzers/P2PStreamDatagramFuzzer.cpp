// A datagram of the P2P stream transport, on arbitrary bytes: every parser
// of its types must stay inside what arrived and keep its counts within what
// a segment and an acknowledgement hold.
#include <cstddef>
#include <cstdint>

#include "p2p/StreamWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace p2p;
    SyncMessage sync;
    ParseSync(data, size, sync);
    DataHeader header;
    if (ParseData(data, size, header)) {
        if (header.payloadLength > kSegmentPayloadMax || kStreamHeaderBytes + header.payloadLength > size) {
            __builtin_trap();
        }
    }
    AckMessage ack;
    if (ParseAck(data, size, ack)) {
        if (ack.missing.size() > kAckMissingMax || 16 + 4 * ack.missing.size() > size) __builtin_trap();
    }
    uint32_t newest = 0;
    ParseAckRequest(data, size, newest);
    uint16_t probeSize = 0;
    ParseMtuSize(data, size, probeSize);
    StreamTypeOf(data, size);
    return 0;
}
