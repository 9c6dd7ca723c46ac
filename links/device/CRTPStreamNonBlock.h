#pragma once
// A non-blocking network stream: Open returns while the RTSP exchange runs in
// the background. Frames of vendor stream kinds 4, 6 and 7 are rewritten into
// ZFrameHeader frames; kinds 1, 2, 3, 5, 8 and 9 pass unchanged; other kinds
// are dropped. Frames and the stream header reach the sink on the stream
// library's session thread, until Close has closed the session.
#include <atomic>

#include "common/WinMutex.h"
#include "device/CVideoStreamBase.h"
#include "device/VendorFrameConverter.h"
#include "stream/KolStream.h"

class CRTPStreamNonBlock : public CVideoStreamBase {
public:
    ~CRTPStreamNonBlock() override;

    int32_t Open(const char* url, IStreamCB* sink, int transport, int sessionOption) override;
    int32_t Close() override;
    int32_t CancelOpen(int) override { return 0; }
    int32_t Control(int command, void* argument) override;
    int32_t SetStreamKind(int kind) override;

private:
    static void OnFrame(ZStreamHandle handle, const void* frame, uint32_t length, void* user);
    static void OnControl(ZStreamHandle handle, int32_t command, int32_t result, void* parameter, void* user);
    static void OnConverted(const uint8_t* frame, int length, void* user);
    static bool AsksForHeader(int kind);
    static bool PassesUnchanged(int kind);
    int32_t CloseLocked();

    CWinMutex m_mutex;
    std::atomic<ZStreamHandle> m_handle{-1};
    IStreamCB* m_sink = nullptr;
    ZStreamHeaderBuffer m_headerRequest{};  // filled by the stream library when the header is ready
    int32_t m_sessionOption = 0;            // read by the stream library after Open returned
    std::atomic<int> m_kind{ZSTREAM_KIND_MAKER};
    int m_openKind = ZSTREAM_KIND_MAKER;  // the kind the session was opened with
    VendorFrameConverter m_converter;
};
