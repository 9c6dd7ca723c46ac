#pragma once
// Which RTP interface receives the "$" frames of each channel of an RTSP connection.
// Shared between the RTSP client and its RTP interfaces, so either may go first.
#include <cstdint>
#include <map>

namespace rtsp {

class RtpInterface;

class InterleavedChannels {
public:
    void Register(uint8_t channel, RtpInterface* receiver) { m_receivers[channel] = receiver; }
    void Unregister(uint8_t channel, const RtpInterface* receiver) {
        auto found = m_receivers.find(channel);
        if (found != m_receivers.end() && found->second == receiver) m_receivers.erase(found);
    }
    RtpInterface* Find(uint8_t channel) const {
        auto found = m_receivers.find(channel);
        return found == m_receivers.end() ? nullptr : found->second;
    }

private:
    std::map<uint8_t, RtpInterface*> m_receivers;
};

}  // namespace rtsp
