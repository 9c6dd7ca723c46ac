#pragma once
// One datagram socket (normally a multicast group member) as a socket stream:
// each receive takes one datagram into the receive ring as a frame (its length,
// kDatagramLengthBytes in host order, then its bytes), so the stream above
// keeps the boundaries; an empty datagram is skipped. Each send sends what it
// fetched from the send ring as one datagram to the attached destination.
#include <netinet/in.h>

#include "common/TavUnknown.h"
#include "net/CZevoSocketStream.h"

class CZevoUdpStream : public CZevoSocketStream, public ITavUnknown {
public:
    static constexpr int kDatagramLengthBytes = 4;

    explicit CZevoUdpStream(IClock& clock = SystemClock());

    int32_t AddRef() override { return CZevoSocketStream::AddRef(); }
    int32_t Release() override { return CZevoSocketStream::Release(); }

    // socketOrRecord points at a ZevoUdpAttach.
    int Attach(intptr_t socketOrRecord) override;
    int IsActive(int direction, uint32_t ms) override;
    int GetPollInterval(int direction, int rate) override;

protected:
    long ReceiveCall(int socket, void* buffer, size_t length) override;
    long SendCall(int socket, const void* data, size_t length) override;
    int MaxSendFetch() const override;
    bool EmptyReceiveEndsStream() const override { return false; }
    void OnCallFailed(int direction, int error) override;

private:
    sockaddr_in m_destination{};
    sockaddr_in m_lastSource{};
};
