#pragma once
// The stream session of one play window: it receives a channel's frames from
// a network stream object, queues them, and runs one worker that maps a P2P
// port (when asked), connects, waits for the picture size and the stream
// header, starts the decoder adapter on the video window, pumps the frames into
// it and reconnects after a failure or a loss until it is stopped.
//
// The session tells its owner only through messages to the owner's window
// (prompt 1035, link 1037, level switch 1038, decoder handshake 1500/1326);
// it never touches window objects. Messages a worker must wait for are sent
// through platform/ui's SendMessage, which runs them on the user-interface
// thread; Stop on that thread keeps dispatching while it waits for the worker.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "common/WinEvent.h"
#include "common/WinTypes.h"
#include "common/ZThreadOwner.h"
#include "device/IStreamCB.h"
#include "p2pmanage/IZP2PManage.h"
#include "platform/ui/UiWorker.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "playwnd/session/FrameQueue.h"
#include "playwnd/session/StatusTexts.h"
#include "playwnd/session/ZStreamHeader.h"

class IClock;
class IVideoStream;

// Play modes.
constexpr int kPlayModeRealTime = 0;
constexpr int kPlayModeDelayed = 1;  // paced by the frames' time stamps (the default)
constexpr int kPlayModeSmooth = 2;   // the decoder's smooth display paces the pictures

// Waits of the worker.
constexpr uint32_t kReconnectDelayMs = 3000;
constexpr uint32_t kNoDataTimeoutMs = 8000;
constexpr int kHeaderWaits = 80;
constexpr uint32_t kHeaderWaitMs = 100;
constexpr uint32_t kLostPauseMs = 500;
constexpr uint32_t kPortMappingPollMs = 300;

class CStreamDataEx final : public IStreamCB, private CZThreadOwner {
public:
    // A new session with one reference, or null.
    static CStreamDataEx* Create();

    int32_t AddRef() override;
    int32_t Release() override;
    int32_t BegStreamCB(const void* header, int length) override;
    int32_t StreamCB(const void* frame, int length, int flag) override;
    int32_t EndStreamCB() override { return 0; }
    int32_t Reserved1(int, int) override { return 0; }
    int32_t Reserved2(int, int) override { return 0; }

    // Set between Create and Start.
    void SetOwner(HWND ownerWindow, std::shared_ptr<const SessionTexts> texts);
    void SetCallback(ZPlayCtrlEventProc callback, void* user);
    void SetDecoderNotices(bool on) { m_decoderNotices = on; }
    void SetSwitchMode(bool on) { m_switchMode = on; }
    // The owner's P2P manager (the owner keeps its reference alive while the session runs).
    void SetP2PManager(IZP2PManage* manager) { m_p2p = manager; }
    // The stream object to use instead of a new one of ZevoDevice (takes a reference).
    void UseStream(IVideoStream* stream);
    // The clock the worker's waits for data and picture size read.
    void SetClock(IClock& clock) { m_clock = &clock; }

    // Copies the request, creates the stream object and starts the worker. 0.
    int Start(const char* text1, HWND videoWindow, const ZPlayChannelInfo& record, const char* text2);
    // Ends the worker, closes the stream and empties the session. 0.
    int Stop();
    // Asks the worker to end without waiting (Stop follows).
    void SignalStop() { RequestStop(); }

    int SetPlayMode(int mode);
    // The play mode for the maker's adapter, else -1.
    int GetPlayMode() const;
    int RawPlayMode() const { return m_playMode; }

    // The running decoder with one added reference, or null.
    IZevoPlayCtrl* GetDecoder();
    // The stream object with one added reference, or null.
    IVideoStream* GetStream();
    bool IsDecoderRunning() const { return m_decoderRunning; }

    HWND VideoWindow() const { return m_videoWindow; }
    const ZPlayChannelInfo& Record() const { return m_record; }
    void SetMuteByte(uint8_t mute) { m_record.mute = mute; }
    const std::string& Text1() const { return m_text1; }
    const std::string& Text2() const { return m_text2; }
    ZPlayCtrlEventProc Callback() const { return m_callback; }
    void* CallbackUser() const { return m_callbackUser; }
    bool DecoderNotices() const { return m_decoderNotices; }

    // Frames handed to the decoder since the session was created (for tests and figures).
    uint64_t FramesPumped() const { return m_framesPumped; }
    // Frames waiting in the queue now (for tests and figures).
    size_t QueuedFrames() { return m_queue.Size(); }

private:
    enum class Stage { Done, Stopped, Failed, TimedOut, Lost };

    CStreamDataEx();
    ~CStreamDataEx() override;

    void Worker();
    Stage MapP2PPort();
    Stage Connect();
    Stage WaitForSizeAndHeader();
    Stage WaitForPictureSize(uint16_t* width, uint16_t* height);
    Stage StartDecoder();
    // Hands the queued frames to the decoder until the stream stops or is
    // lost; `paced` (the maker's adapter) spaces them by their time stamps in
    // the delayed play mode.
    Stage Pump(bool paced);
    // Hands one frame to the decoder; a stream whose pictures the decoder
    // refuses for their size is told in the cell until a key frame decodes.
    void Feed(IZevoPlayCtrl* decoder, const FrameBlock& frame, const ZFrameHeader& header);
    Stage CheckLoss();
    void CloseDecoder();
    void CloseStream();
    bool SendHandshake(WPARAM flag);
    bool FindPictureSize(const FrameBlock& keyFrame, uint16_t* width, uint16_t* height);
    bool SizeFromMediaInfo(uint16_t* width, uint16_t* height);

    void RequestStop() override;
    // Sleeps until a frame arrives or a stop is asked, at most the idle wait
    // (the loss check runs between); true when stopped.
    bool WaitForFrame();
    bool Stopped() { return WaitForStop(0) != 0; }
    // True when the stop event came within `ms`.
    bool WaitStop(uint32_t ms) { return WaitForStop(ms) != 0; }
    uint32_t Now() const;
    void PostPrompt(const std::string& text);
    // Posts a message that is dropped when the session has been stopped by the time it is delivered.
    void PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam, std::string text = std::string());
    LRESULT SendToOwner(UINT msg, WPARAM wParam, LPARAM lParam);

    std::atomic<int32_t> m_references{1};
    HWND m_videoWindow = nullptr;
    ZPlayChannelInfo m_record{};
    std::string m_text1;
    std::string m_text2;
    IVideoStream* m_stream = nullptr;
    std::atomic<uint32_t> m_lastDataMs{0};
    std::atomic<bool> m_workerDone{true};

    HWND m_ownerWindow = nullptr;
    std::shared_ptr<const SessionTexts> m_ownerTexts;
    SessionTexts m_texts;
    std::string m_prompt;

    std::mutex m_decoderMutex;  // guards the pointer; calls on the decoder run outside it
    IZevoPlayCtrl* m_decoder = nullptr;
    ZPlayCtrlEventProc m_callback = nullptr;
    void* m_callbackUser = nullptr;

    std::atomic<bool> m_switchMode{false};
    FrameQueue m_queue;
    CWinEvent m_frameArrived;  // set by each queued frame and by a stop request
    std::mutex m_headerMutex;  // the header block is replaced by the delivery thread
    ZStreamHeader m_header;
    std::atomic<bool> m_headerReady{false};

    bool m_lost = false;
    bool m_toldTooLarge = false;  // the worker's own
    std::atomic<bool> m_decoderNotices{false};
    std::atomic<bool> m_decoderRunning{false};
    bool m_waitForPictureSize = true;
    std::atomic<int> m_playMode{kPlayModeDelayed};
    int m_reconnectCount = 0;
    std::atomic<uint64_t> m_framesPumped{0};

    ZP2PMapAddr m_p2pMap{};
    uint16_t m_devicePort = 0;
    std::string m_workingUrl;
    IZP2PManage* m_p2p = nullptr;
    IClock* m_clock;
    // The posts of one run (Start to Stop): Stop drops those not yet delivered.
    std::unique_ptr<CUiWorker> m_runPosts;
};
