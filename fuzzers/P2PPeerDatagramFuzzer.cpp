// What a P2P peer (or the server on its behalf) sends to a connection: the
// connect and relay messages, probes, keep-alives, fragments and their status
// and the tunnel's open notice on arbitrary bytes, and the block stream cut
// at an arbitrary point.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "p2p/CBlockReader.h"
#include "p2p/CFragmentAssembler.h"
#include "p2p/FragmentWire.h"
#include "p2p/PeerWire.h"
#include "p2p/TunnelControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace p2p;
    ConnectMessage message;
    if (ParseConnectMessage(data, size, message)) {
        if (message.clientId.size() > 99 || message.mappedAddress.size() > 15 || message.passwordDigest.size() > 35) {
            __builtin_trap();
        }
    }
    Probe probe;
    if (ParseProbe(data, size, probe) && probe.clientId.size() > 99) __builtin_trap();
    uint32_t value = 0;
    int32_t state = 0;
    ParsePeerKeepAlive(data, size, value);
    ParseConnectResult(data, size, value, state);
    RelayMessage relay;
    if (ParseRelayMessage(data, size, relay) && (relay.clientId.size() > 99 || relay.peerId.size() > 99)) {
        __builtin_trap();
    }
    uint16_t streamId = 0;
    uint16_t targetPort = 0;
    std::string target;
    if (ParseTunnelOpen(data, size, streamId, target, targetPort) && target.size() > 19) __builtin_trap();
    FragmentStatus status;
    ParseFragmentStatus(data, size, status);

    std::vector<uint8_t> copy(data, data + size);
    CFragmentAssembler assembler;
    CFragmentAssembler::Action action = assembler.OnDatagram(copy.data(), copy.size());
    if (action.deliver && assembler.Length() > kFragmentMessageMax) __builtin_trap();

    // The stream: the first byte says where the reads end.
    CBlockReader reader;
    std::vector<BlockPiece> pieces;
    size_t cut = size ? data[0] % (size + 1) : 0;
    size_t delivered = 0;
    if (reader.Feed(data, cut, pieces)) reader.Feed(data + cut, size - cut, pieces);
    for (const BlockPiece& piece : pieces) delivered += piece.data.size();
    if (delivered > size) __builtin_trap();
    return 0;
}
