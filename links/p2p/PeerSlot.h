#pragma once
// One slot of the peer connection table: its two sockets, what the server
// told of the peer, and where the connect exchange and the probing stand.
// Only the connection table's loop touches it, under the table's lock.
#include "p2p/CBlockReader.h"
#include "p2p/CFragmentAssembler.h"
#include "p2p/CFragmentSender.h"
#include "p2p/PeerWire.h"
#include "platform/UniqueFd.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>

namespace p2p {

enum PeerSocket { kDirectSocket = 0, kRelaySocket = 1 };

struct PeerSlot {
    bool inUse = false;
    bool initiator = false;
    uint32_t connectionId = 0;
    UniqueFd sockets[2];
    uint16_t directPort = 0;
    std::string ownMappedAddress;
    uint16_t ownMappedPort = 0;

    int32_t state = 0;  // 0 asking, above 0 answered, below 0 refused
    uint32_t requests = 0;
    uint32_t retries = 0;
    uint32_t lastRequestMs = 0;
    uint32_t answeredMs = 0;
    uint32_t probePasses = 0;
    uint32_t lastPassMs = 0;

    bool connected = false;
    bool relayed = false;
    uint32_t keepAliveCounter = 0;
    uint32_t lastKeepAliveMs = 0;
    uint32_t unansweredKeepAlives = 0;

    std::string peerId;
    uint32_t peerConnectionId = 0;
    ConnectMessage peer;  // what the server's answer said of the peer
    // Where a valid probe or answer of the peer came from: before the
    // connection is up, keep-alives and closes are taken only from there.
    sockaddr_in candidate{};
    sockaddr_in peerAddress{};
    bool relayReady = false;
    uint32_t lastRelayRequestMs = 0;
    bool relayRequested = false;
    uint8_t mode = 0;
    std::string passwordDigest;

    int stream = 0;  // stream transport handle once the stream carries the connection
    CBlockReader blocks;
    // Pieces read from the stream and not yet taken; nothing more is read while
    // any wait, so the stream's window holds the sender back.
    std::deque<BlockPiece> undelivered;
    // The fragment carrier, for a peer too old for the stream.
    std::unique_ptr<CFragmentAssembler> assembler;
    std::unique_ptr<CFragmentSender> sender;
    // Serialises sends on this connection; shared so a send may outlive the slot's reuse.
    std::shared_ptr<std::mutex> sendLock = std::make_shared<std::mutex>();
};

}  // namespace p2p
