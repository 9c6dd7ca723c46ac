#pragma once
// A stream handle of kol_net_api: the sink of one device stream that hands
// every frame to the caller's stream record until delivery stops.
#include <mutex>
#include <vector>

#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "device/IStreamCB.h"
#include "netapi/KolNetApi.h"

class IVideoStream;

class CStreamData : public TavUnknownImpl<IStreamCB> {
public:
    explicit CStreamData(const KolNetStreamRecord* record);

    // Takes over the caller's reference on the stream.
    void SetStream(IVideoStream* stream) { m_stream = stream; }
    IVideoStream* Stream() const { return m_stream; }
    // No callback comes once this returns; then closes and releases the stream.
    void Close();

    int32_t BegStreamCB(const void* header, int length) override;
    int32_t StreamCB(const void* frame, int length, int flag) override;
    int32_t EndStreamCB() override;
    int32_t Reserved1(int, int) override { return -1; }
    int32_t Reserved2(int, int) override { return -1; }

private:
    ~CStreamData() override;

    KolNetStreamRecord m_record{};
    IVideoStream* m_stream = nullptr;
    std::mutex m_deliveryMutex;  // held while a frame is handed over
    bool m_delivering = true;
    std::vector<uint8_t> m_copy;
};
