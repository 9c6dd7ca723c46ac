#pragma once
// An upgrade handle of kol_net_api: the sink of a firmware transfer that sends
// every piece unchanged to the device's upgrade receiver over TCP. A piece
// that cannot be sent whole marks the transfer failed.
#include <string>

#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "device/IStreamCB.h"

class CZDevice;

class CUpdateStream : public TavUnknownImpl<IStreamCB> {
public:
    // Holds a reference on the device for its life.
    explicit CUpdateStream(CZDevice* device);

    // Connects to host:port within `timeoutMs`; false when it cannot.
    bool Connect(const std::string& host, int port, int timeoutMs);
    bool Failed() const { return m_failed; }

    // How long one piece may wait for the receiver.
    static constexpr int kSendTimeoutSeconds = 10;

    int32_t BegStreamCB(const void* header, int length) override { return Send(header, length); }
    int32_t StreamCB(const void* frame, int length, int) override { return Send(frame, length); }
    int32_t EndStreamCB() override { return 0; }
    int32_t Reserved1(int, int) override { return -1; }
    int32_t Reserved2(int, int) override { return -1; }

private:
    ~CUpdateStream() override;
    int32_t Send(const void* data, int length);

    CZDevice* m_device;
    int m_socket = -1;
    bool m_failed = false;
};
