#pragma once
// Which RTP interface receives the "$" frames of each channel of an RTSP connection.
// Shared between the RTSP client and its RTP interfaces, so either may go first.
#include <cstddef>
#include <cstdint>
#include <functional>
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

    // What we send on a channel (RTCP reports) goes through the connection's writer.
    using Writer = std::function<bool(uint8_t channel, const uint8_t* data, size_t size)>;
    void SetWriter(Writer writer) { m_writer = std::move(writer); }
    bool Write(uint8_t channel, const uint8_t* data, size_t size) const {
        return m_writer && m_writer(channel, data, size);
    }

private:
    std::map<uint8_t, RtpInterface*> m_receivers;
    Writer m_writer;
};

}  // namespace rtsp
