#pragma once
// A record stream session: fetches one stored recording from a device or a
// storage server and either plays it in one play-window cell (playback: the
// stream fills a cache pair, a play loop paces the cache into a decoder
// adapter) or writes it into a file (download: frames go straight into a
// recording writer).
//
// Threads: the owner's (set-up, Control, Stop), the stream's (BegStreamCB,
// StreamCB), the worker (play loop or download start), the notice thread
// (every 500 ms) and, for the maker's frames in playback, the audio feeder.
// Stop ends the notice thread, then the worker and feeder, then closes the
// decoder and the stream. A session is used once: set up, run, stopped, released.
//
// The session keeps the stream, the decoder (its pointer under m_decoderMutex
// between the worker, the owner's controls and the notice thread), its
// threads and what its parts share (SessionContext); the parts do one job
// each: the stream intake (CStreamIntake), the download writer
// (CDownloadWriter), the playback reader and pacer (CPlaybackReader) and the
// audio feeder (CAudioFeeder).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/TavUnknown.h"
#include "device/IStreamCB.h"
#include "platform/Clock.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/hisvideo/engine/CAudioFeeder.h"
#include "plugins/hisvideo/engine/CDownloadWriter.h"
#include "plugins/hisvideo/engine/CPlaybackReader.h"
#include "plugins/hisvideo/engine/CStreamIntake.h"
#include "plugins/hisvideo/engine/IFileCodec.h"
#include "plugins/hisvideo/engine/RecordNotice.h"
#include "plugins/hisvideo/engine/SessionContext.h"
#include "plugins/hisvideo/engine/SessionState.h"
#include "plugins/hisvideo/engine/SessionThread.h"

class IVideoStream;

class CFileCodec : public IFileCodec, public IStreamCB {
public:
    // A new session with one reference, or null when memory is short. Its
    // times (stream loss, speed text, pacing) run on `clock`.
    static CFileCodec* Create(IClock& clock = SystemClock());

    // IStreamCB
    int32_t AddRef() override;
    int32_t Release() override;
    int32_t BegStreamCB(const void* header, int length) override { return m_intake.Begin(header, length); }
    int32_t StreamCB(const void* frame, int length, int) override { return m_intake.Frame(frame, length); }
    int32_t EndStreamCB() override { return 0; }
    int32_t Reserved1(int, int) override { return 0; }
    int32_t Reserved2(int, int) override { return 0; }

    // IFileCodec
    int Control(int code, int argument, void* pointer) override;

    // Text 1 (speed format with one "%s" / rename prefix) and text 2 (normal speed); null is "".
    void SetTexts(const char* text1, const char* text2);
    // The folder of the plug-in: the cache lives in its "cache" folder.
    void SetPluginFolder(const std::string& folder) { m_context.pluginFolder = folder; }
    int SetupPlay(HWND owner, const ZPlayChannelInfo& record, RecordNoticeProc notice, void* noticeUser,
                  ZPlayCtrlEventProc decoderEvent, void* decoderEventUser);
    int SetupDownload(uint16_t downloadId, const std::string& targetPath, const ZPlayChannelInfo& record,
                      RecordNoticeProc notice, void* noticeUser);
    int Stop();

    // The notice callback and its user value (until Stop forgets them).
    RecordNoticeProc NoticeCallback() const { return m_context.notice; }
    void* NoticeUser() const { return m_context.noticeUser; }
    SessionState State() const { return m_context.state.load(); }
    int ErrorCode() const { return m_context.error.load(); }
    float Speed() const { return m_context.speed.load(); }
    const std::string& CacheBaseName() const { return m_intake.CacheName(); }

    // Frames queued before the stream header are bounded: beyond this the oldest go.
    static constexpr size_t kPreHeaderLimit = CStreamIntake::kPreHeaderLimit;
    // Silence after which the stream counts as lost.
    static constexpr uint32_t kStreamLossMs = 15000;
    // How long a speed text stays on the picture.
    static constexpr uint32_t kSpeedTextMs = 3000;

protected:
    explicit CFileCodec(IClock& clock);
    ~CFileCodec() override;

private:
    void StartNoticeThread();
    void NoticeLoop();
    void OnStreamLost();
    void ResetAfterStop();
    // Maps the device port through the P2P service and rewrites the stream URL:
    // 0 mapped, 65535 when the worker was asked to stop.
    int RegP2PNetPort();
    // Whether the record is reached through the P2P service and a manager exists.
    bool ThroughP2P() const;
    bool OpenRecordStream();

    // The worker's runs.
    void PlayMaker();
    void PlayVendor();
    void DownloadWorker();
    void OpenCache();
    // Opens the record unless its cache is complete and waits until frames flow. False when the loop ends.
    bool FillCache(int phaseWhileOpening);
    bool OpenDecoder(const std::string& adapterName, const std::vector<uint8_t>& header);
    void CloseDecoder();

    // The owner's controls.
    int DecoderControl(int code, int argument, void* pointer);
    void ChangeSpeed(bool faster);
    void ShowSpeedText();
    int Seek(int perMille);
    int Position();
    int PlayedSeconds();
    void TimeText(wchar_t* out);

    std::atomic<int32_t> m_refCount{1};
    SessionContext m_context;

    IVideoStream* m_stream = nullptr;
    IZevoPlayCtrl* m_decoder = nullptr;
    std::mutex m_decoderMutex;  // the decoder pointer between the worker and Control
    ZPlayCtrlEventProc m_decoderEvent = nullptr;
    void* m_decoderEventUser = nullptr;
    std::string m_streamUrl;  // the record's URL, rewritten to the local end of a P2P mapping
    bool m_cacheReused = false;
    std::atomic<uint32_t> m_speedTextTick{0};
    std::atomic<bool> m_speedTextShown{false};
    int m_lastPosition = -1;  // notice thread

    SessionThread m_worker;
    SessionThread m_noticeThread;

    CAudioFeeder m_audio{m_context, m_decoder};
    CPlaybackReader m_reader{m_context, m_worker, m_audio};
    CDownloadWriter m_writer{m_context};
    CStreamIntake m_intake{m_context, m_writer, m_reader, m_worker};
};

// The speed text of a cell: above 1 the format's "%s" gets the speed ("2", "4",
// "8"), below 1 "1/2", "1/4", "1/8"; at 1 the normal-speed text. At most 31 bytes.
std::string SpeedText(float speed, const std::string& format, const std::string& normal);
