#pragma once
// Puts the fragments of one message back together on the receiving side of
// the fragment carrier. A new message number starts a new message; fragments
// that disagree with the message's count, total or channel are dropped.
#include "p2p/FragmentWire.h"

#include <array>
#include <cstdint>
#include <vector>

namespace p2p {

class CFragmentAssembler {
public:
    struct Action {
        bool deliver = false;       // the message is complete and not yet taken: offer it
        bool answerStatus = false;  // a status request: answer with Status() (unless the offer was refused)
    };

    // Takes one 2005 datagram (deciphered in place when marked so).
    Action OnDatagram(uint8_t* data, size_t length);
    // After an offer was taken.
    void MarkDelivered() { m_delivered = true; }

    FragmentStatus Status(uint8_t attempt) const;
    uint16_t Channel() const { return m_channel; }
    uint16_t SubChannel() const { return m_subChannel; }
    // The complete message (valid while deliver is reported).
    const uint8_t* Data() const { return m_data.data(); }
    size_t Length() const { return m_total; }

private:
    bool Complete() const;

    bool m_started = false;
    uint16_t m_number = 0;
    uint8_t m_count = 0;
    uint16_t m_channel = 0;
    uint16_t m_subChannel = 0;
    uint32_t m_total = 0;
    bool m_delivered = false;
    uint8_t m_bitmap = 0;
    std::array<uint8_t, kFragmentMessageMax> m_data{};
};

}  // namespace p2p
