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
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "common/TavUnknown.h"
#include "device/IStreamCB.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/hisvideo/engine/IFileCodec.h"
#include "plugins/hisvideo/engine/RecordNotice.h"
#include "plugins/hisvideo/engine/SessionThread.h"
#include "plugins/hisvideo/models/RecordChannel.h"
#include "record/CFileEdit.h"
#include "record/KeyFrameRun.h"
#include "record/RecordFileChoice.h"
#include "stream/ZFrameHeader.h"

class IVideoStream;
class IZRecordMKV;

enum class SessionState : int {
    kIdle = 0,
    kPlaying = 1,
    kPaused = 2,
    kEnded = 3,
    kFailed = 4,
    kDownloading = 5,
    kStopping = 6,
};

class CFileCodec : public IFileCodec, public IStreamCB {
public:
    // A new session with one reference, or null when memory is short.
    static CFileCodec* Create();

    // IStreamCB
    int32_t AddRef() override;
    int32_t Release() override;
    int32_t BegStreamCB(const void* header, int length) override;
    int32_t StreamCB(const void* frame, int length, int flag) override;
    int32_t EndStreamCB() override { return 0; }
    int32_t Reserved1(int, int) override { return 0; }
    int32_t Reserved2(int, int) override { return 0; }

    // IFileCodec
    int Control(int code, int argument, void* pointer) override;

    // Text 1 (speed format with one "%s" / rename prefix) and text 2 (normal speed); null is "".
    void SetTexts(const char* text1, const char* text2);
    // The folder of the plug-in: the cache lives in its "cache" folder.
    void SetPluginFolder(const std::string& folder) { m_pluginFolder = folder; }
    int SetupPlay(HWND owner, const ZPlayChannelInfo& record, RecordNoticeProc notice, void* noticeUser,
                  ZPlayCtrlEventProc decoderEvent, void* decoderEventUser);
    int SetupDownload(uint16_t downloadId, const std::string& targetPath, const ZPlayChannelInfo& record,
                      RecordNoticeProc notice, void* noticeUser);
    int Stop();

    // The notice callback and its user value (until Stop forgets them).
    RecordNoticeProc NoticeCallback() const { return m_notice; }
    void* NoticeUser() const { return m_noticeUser; }
    SessionState State() const { return m_state.load(); }
    int ErrorCode() const { return m_error.load(); }
    float Speed() const { return m_speed.load(); }
    const std::string& CacheBaseName() const { return m_writeCache.FileName(); }

    // Frames queued before the stream header are bounded: beyond this the oldest go.
    static constexpr size_t kPreHeaderLimit = 200;
    // Silence after which the stream counts as lost.
    static constexpr uint32_t kStreamLossMs = 15000;

protected:
    CFileCodec();
    ~CFileCodec() override;

private:
    // Shared by both modes.
    void StartNoticeThread();
    void NoticeLoop();
    void Notify(int kind, int value, void* data);
    void Fail(int error);
    void OnStreamLost();
    void AppendGapEntry();
    void ResetAfterStop();
    int HandleFrame(const uint8_t* frame, int length);
    uint64_t FrameTime(const ZFrameHeader& header) const;
    bool FillPictureSize(ZFrameHeader& header, const uint8_t* frame);
    void TouchData();
    // Maps the device port through the P2P service and rewrites the stream URL:
    // 0 mapped, 65535 when the worker was asked to stop.
    int RegP2PNetPort();
    // Whether the record is reached through the P2P service and a manager exists.
    bool ThroughP2P() const;

    // Playback (CFileCodecPlay.cpp).
    int OnFramePlayback(const uint8_t* frame, int length, uint32_t type, uint64_t time, uint32_t number);
    void ReportCaching(int progress);
    bool OpenCache();
    // Opens the record unless its cache is complete and waits until frames flow. False when the loop ends.
    bool FillCache(int phaseWhileOpening);
    void CloseDecoder();
    void PlayMaker();
    void PlayVendor();
    bool OpenRecordStream();
    bool WaitForPhase2();
    bool OpenReadSide(const char* logPrefix);
    bool ReadHeaderEntry(const char* logPrefix, std::vector<uint8_t>& header);
    bool OpenDecoder(const std::string& adapterName, const std::vector<uint8_t>& header);
    void WaitForEntries(uint64_t count);
    void PaceVideo(const std::vector<uint8_t>& frame, uint32_t type, uint64_t time, uint32_t number);
    void AudioLoop();
    void StopAudio();
    void ChangeSpeed(bool faster);
    void ShowSpeedText();
    int Seek(int perMille);
    int Position();
    int PlayedSeconds();
    void TimeText(wchar_t* out);
    int DecoderControl(int code, int argument, void* pointer);

    // Download (CFileCodecDownload.cpp).
    void DownloadWorker();
    int OnFrameDownload(const uint8_t* frame, int length, uint32_t type, uint64_t time);
    bool OpenVendorWriter(const uint8_t* header, int length);
    bool OpenMakerWriter();
    void ReportPercent(int percent);
    void ReleaseWriter();
    void DownloadLost();
    void FinishPartialDownload();
    // With m_writerMutex held: ends a download that has not ended, keeping its
    // file under the partial name (returned) or removing it (empty); false
    // when it had ended already.
    bool EndUnfinishedDownloadLocked(std::string& partial);
    void CloseWriterLocked();  // with m_writerMutex held
    std::string PartialName() const;

    std::atomic<int32_t> m_refCount{1};
    std::string m_pluginFolder;

    // Identity.
    HWND m_owner = nullptr;
    int m_mode = kModePlayback;
    uint16_t m_downloadId = 0;
    ZPlayChannelInfo m_record{};

    // Objects.
    IVideoStream* m_stream = nullptr;
    IZevoPlayCtrl* m_decoder = nullptr;
    std::mutex m_decoderMutex;  // the decoder pointer between the worker and Control
    IZRecordMKV* m_writer = nullptr;
    std::mutex m_writerMutex;

    SessionThread m_worker;
    SessionThread m_noticeThread;
    SessionThread m_audioThread;

    CFileEdit m_writeCache;
    CFileEdit m_readCache;
    std::mutex m_readMutex;  // a seek against the play loop's read of one entry

    // Stream format.
    StreamFamily m_family = StreamFamily::kNone;
    ZPlayCtrlEventProc m_decoderEvent = nullptr;
    void* m_decoderEventUser = nullptr;
    std::vector<uint8_t> m_streamHeader;  // a ZStreamHeader (prefix and vendor bytes)
    bool m_headerPending = true;
    std::atomic<int> m_phase{0};
    bool m_recordEnded = false;  // the end frame came (stream thread)
    std::deque<std::vector<uint8_t>> m_preHeader;

    // Writing side (stream thread).
    uint64_t m_writeInterval = 0;
    uint64_t m_writeFirst = 0;
    uint64_t m_writeLast = 0;
    uint64_t m_writeDuration = 1;
    uint32_t m_writeLastNumber = 0;
    uint64_t m_bytesReceived = 0;
    uint16_t m_pictureWidth = 0;  // from the last sequence parameter set, for frames without a size
    uint16_t m_pictureHeight = 0;
    uint64_t m_expectedSize = 0;
    std::atomic<uint32_t> m_lastDataTick{0};
    std::atomic<bool> m_dataTickSet{false};

    // Reading side (worker).
    std::atomic<uint64_t> m_readInterval{0};
    std::atomic<uint64_t> m_readFirst{0};
    std::atomic<uint64_t> m_readCurrent{0};
    uint64_t m_readDuration = 1;
    uint32_t m_readLastNumber = 0;
    bool m_readHasNumber = false;
    uint32_t m_lastDeliveryTick = 0;
    int m_delayMs = 0;
    int m_framesSinceKey = 0;
    int m_skipFrom = 0;

    // Interval measurement.
    bool m_measuring = false;
    KeyFrameRun m_run;

    // Status.
    std::atomic<SessionState> m_state{SessionState::kIdle};
    std::atomic<float> m_speed{1.0f};
    int m_lastPosition = -1;
    std::atomic<int> m_lastProgress{-1};
    std::atomic<bool> m_sound{false};
    std::atomic<int> m_error{0};
    std::atomic<int> m_readState{0};  // 0 reading, 1 waiting for data, 2 stopped at a gap
    std::atomic<uint32_t> m_speedTextTick{0};
    std::atomic<bool> m_speedTextShown{false};
    bool m_cacheReused = false;

    // Notices.
    RecordNoticeProc m_notice = nullptr;
    void* m_noticeUser = nullptr;

    // Texts.
    std::string m_text1 = "Speed：%s";
    std::string m_text2 = "Normal Speed";
    std::string m_streamUrl;  // the record's URL, rewritten to the local end of a P2P mapping
    std::string m_targetPath;
    RecordWriterKind m_targetWriter = RecordWriterKind::kNone;  // what the target's name stands for
    std::string m_markerPath;

    // Audio frames waiting for the feeder (at most kAudioLimit; the oldest go).
    std::mutex m_audioMutex;
    std::deque<std::vector<uint8_t>> m_audio;
    static constexpr size_t kAudioLimit = 200;
};

// The speed text of a cell: above 1 the format's "%s" gets the speed ("2", "4",
// "8"), below 1 "1/2", "1/4", "1/8"; at 1 the normal-speed text. At most 31 bytes.
std::string SpeedText(float speed, const std::string& format, const std::string& normal);
