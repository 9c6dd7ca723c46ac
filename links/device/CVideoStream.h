#pragma once
// A blocking network stream: Open returns when the RTSP set-up is done, and
// frames pass to the sink unchanged, on the stream library's session thread.
#include <atomic>

#include "device/CVideoStreamBase.h"
#include "stream/KolStream.h"

class CVideoStream : public CVideoStreamBase {
public:
    ~CVideoStream() override;

    int32_t Open(const char* url, IStreamCB* sink, int transport, int sessionOption) override;
    int32_t Close() override;
    int32_t CancelOpen(int flag) override;
    int32_t Control(int command, void* argument) override;
    int32_t SetStreamKind(int) override { return 0; }

private:
    static void OnFrame(ZStreamHandle handle, const void* frame, uint32_t length, void* user);
    void ResetHeader();

    std::atomic<ZStreamHandle> m_handle{-1};
    IStreamCB* m_sink = nullptr;
    int32_t m_headerLength = kHeaderCapacity;
    std::atomic<int> m_cancel{0};
};
