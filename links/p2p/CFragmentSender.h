#pragma once
// The sending side of the fragment carrier: one message at a time, its
// fragments and its status request, what a status answer says is missing,
// and the figures that size the next chunks (5200, 6500 or 7800 bytes by the
// measured rate and loss) and space the status requests.
#include "p2p/FragmentWire.h"

#include <cstdint>
#include <vector>

namespace p2p {

class CFragmentSender {
public:
    // Builds the fragments of a message of 1 to 10400 bytes; its fragment count.
    uint8_t Begin(uint16_t channel, uint16_t subChannel, const uint8_t* data, size_t length, bool confirmed,
                  uint64_t nowMicros);
    // The datagram of fragment `index` (the status request at index = count)
    // with its attempt count raised; null once it was sent 100 times.
    const uint8_t* Attempt(uint8_t index, size_t& length);
    // A status answer for this message: the fragments to send again; empty
    // (and Done) when nothing is missing. Answers for other messages change nothing.
    std::vector<uint8_t> OnStatus(const FragmentStatus& status, uint64_t nowMicros);

    bool Done() const { return m_done; }
    uint8_t Count() const { return m_count; }
    // Largest chunk `p2p_send` gives one message.
    uint32_t ChunkMax() const { return m_chunkMax; }
    // Spacing of status requests: count x wait base, 50 to 2000 ms.
    uint32_t StatusSpacingMs() const;

private:
    uint16_t m_number = 0;
    uint8_t m_count = 0;
    bool m_done = false;
    uint64_t m_startMicros = 0;
    std::vector<std::vector<uint8_t>> m_datagrams;  // fragments, then the status request

    uint32_t m_chunkMax = kFragmentMessageMax;
    double m_waitBaseMicros = 100000;
    double m_averageMicros = 50000;
    uint64_t m_sent = 0;
    uint64_t m_resent = 0;
    uint64_t m_totalMicros = 0;
};

}  // namespace p2p
