/*
 * Keeps one video window supplied from one stream: a worker thread opens the stream, waits for its
 * header and, for some adapters, a picture size, starts a decoder and pumps frames into it,
 * connecting again after a loss until told to stop. The stream delivers through BegStreamCB and
 * StreamCB, which fill the header and the frame queue that the worker drains. Prompts are posted
 * to the owner window, while link changes and handshakes are sent and waited for. Start copies the
 * owner's texts, so SetOwner comes before it; Stop clears the callback, so a restart needs it set
 * again.
 */
#include "playwnd/session/CStreamDataEx.h"

#include <cstring>

#include "codec/H264Sps.h"
#include "common/DebugPrintf.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "device/IVideoStream.h"
#include "device/ZevoDevice.h"
#include "platform/Clock.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playctrl/loader/AdapterNames.h"
#include "playctrl/loader/DecoderModules.h"
#include "playctrl/loader/StreamUrl.h"
#include "playwnd/ZPlayWndNotice.h"
#include "playwnd/session/FramePacer.h"
#include "stream/KolStream.h"

namespace {

constexpr uint32_t kEmptyQueuePollMs = 5;
// Longest sleep of a pump with nothing queued: a frame or a stop wakes it at
// once; a poll of a few milliseconds cost each cell hundreds of wake-ups a second.
constexpr uint32_t kPumpIdleWaitMs = 50;
constexpr int kHandshakeSends = 3;
constexpr int kDecoderOpenAttempts = 3;
constexpr int32_t kBadRequestCode = -8001;  // the error a request the session cannot open gets

// The header's payload length and the header, never more than the block holds.
int32_t FrameLength(const FrameBlock& frame, const ZFrameHeader& header) {
    // Added in 64 bits so that a huge stated length cannot wrap round to a small sum. A header
    // stating 5000 payload bytes in a block of 1200 gives 1200.
    uint64_t stated = uint64_t(header.payloadLength) + sizeof header;
    return static_cast<int32_t>(stated < frame.size() ? stated : frame.size());
}

bool FitsField(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

}  // namespace

CStreamDataEx* CStreamDataEx::Create() { return new CStreamDataEx(); }  // null when memory is short

CStreamDataEx::CStreamDataEx() : m_clock(&SystemClock()) { m_frameArrived.Create(nullptr, 0); }

void CStreamDataEx::RequestStop() {
    // The stop flag is raised before the event: a pump woken in the other order could find no stop
    // yet and go to sleep for another kPumpIdleWaitMs.
    CZThreadOwner::RequestStop();
    m_frameArrived.Set();
}

bool CStreamDataEx::WaitForFrame() {
    // A frame pushed between the size check and the wait still ends the wait, because StreamCB
    // sets the event after the push. The return value tells of a stop, not of a frame.
    if (m_queue.Size() == 0) m_frameArrived.Wait(kPumpIdleWaitMs);
    return Stopped();
}

CStreamDataEx::~CStreamDataEx() {
    Stop();
    m_queue.Clear();
}

int32_t CStreamDataEx::AddRef() { return ++m_references; }

int32_t CStreamDataEx::Release() {
    // The count before the release is returned, whereas AddRef returns the count after its step.
    // It is kept in a local because the object may be gone after delete.
    int32_t before = m_references.fetch_sub(1);
    if (before - 1 <= 0) delete this;
    return before;
}

void CStreamDataEx::SetOwner(HWND ownerWindow, std::shared_ptr<const SessionTexts> texts) {
    m_ownerWindow = ownerWindow;
    m_ownerTexts = std::move(texts);
}

void CStreamDataEx::SetCallback(ZPlayCtrlEventProc callback, void* user) {
    m_callback = callback;
    m_callbackUser = user;
}

void CStreamDataEx::UseStream(IVideoStream* stream) {
    // The new stream gains its reference before the old one loses its own, so passing the stream
    // already held does not destroy it in between.
    if (stream != nullptr) stream->AddRef();
    if (m_stream != nullptr) m_stream->Release();
    m_stream = stream;
}

uint32_t CStreamDataEx::Now() const { return m_clock->TickMs(); }

int CStreamDataEx::Start(const char* text1, HWND videoWindow, const ZPlayChannelInfo& record, const char* text2) {
    m_videoWindow = videoWindow;
    m_record = record;
    if (text1 != nullptr) m_text1 = text1;
    if (text2 != nullptr) m_text2 = text2;
    if (m_stream == nullptr) m_stream = ZCreateStreamNonBlock();
    m_texts = m_ownerTexts ? *m_ownerTexts : SessionTexts();
    m_waitForPictureSize = AdapterWaitsForPictureSize(TextFromField(m_record.decoder, sizeof m_record.decoder));
    ResetStopRequest();
    m_runPosts = std::make_unique<CUiWorker>();
    // Cleared before the thread exists, since a quick worker may set it at once. If no thread
    // starts it is set again below, as no worker will do it and Stop on the UI thread waits for
    // it.
    m_workerDone = false;
    if (!StartNamedThread("stream-session", [this] { Worker(); })) m_workerDone = true;
    return 0;
}

int CStreamDataEx::Stop() {
    if (Started()) {
        RequestStop();
        // The worker may be waiting for this thread to handle a message it sent.
        if (IsUiThread()) WaitDispatching([this] { return m_workerDone.load(); });
        // The worker uses the stream, the posts and the record without a lock, so they are taken
        // down only after it has ended.
        JoinThreads();
    }
    if (m_runPosts) m_runPosts->Shutdown();
    CloseStream();
    if (m_stream != nullptr) {
        m_stream->Release();
        m_stream = nullptr;
    }
    m_videoWindow = nullptr;
    m_text1.clear();
    m_text2.clear();
    m_lastDataMs = 0;
    m_record = ZPlayChannelInfo{};
    m_headerReady = false;
    m_lost = false;
    m_decoderNotices = false;
    m_decoderRunning = false;
    m_switchMode = false;
    m_callback = nullptr;
    m_callbackUser = nullptr;
    return 0;
}

int32_t CStreamDataEx::BegStreamCB(const void* header, int length) {
    {
        std::lock_guard<std::mutex> lock(m_headerMutex);
        m_header.Assign(header, length);
    }
    // Frames still queued belong to the earlier header and are dropped. The flag goes up last, so
    // a worker that sees it finds the new header complete.
    m_queue.Clear();
    m_headerReady = true;
    return 0;
}

int32_t CStreamDataEx::StreamCB(const void* frame, int length, int /*flag*/) {
    m_queue.Push(frame, length);
    m_lastDataMs = Now();
    m_frameArrived.Set();
    return 0;
}

int CStreamDataEx::SetPlayMode(int mode) {
    if (mode == m_playMode) return 0;
    // Stored first, so the mode is not lost when no decoder runs: StartDecoder applies smooth
    // mode, and Pump looks at the value frame by frame when it paces.
    m_playMode = mode;
    IZevoPlayCtrl* decoder = GetDecoder();
    if (decoder != nullptr) {
        if (mode == kPlayModeSmooth)
            decoder->StartSmooth();
        else
            decoder->StopSmooth();
        decoder->Release();
    }
    return 0;
}

int CStreamDataEx::GetPlayMode() const {
    return IsMakerAdapter(TextFromField(m_record.decoder, sizeof m_record.decoder)) ? m_playMode.load() : -1;
}

// Hands out a reference that the caller must release. While a decoder is still being opened, or
// once the link is lost, m_decoderRunning is false and the answer is null, so callers on other
// threads do not get a half-open decoder.
IZevoPlayCtrl* CStreamDataEx::GetDecoder() {
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    if (m_decoder == nullptr || !m_decoderRunning) return nullptr;
    m_decoder->AddRef();
    return m_decoder;
}

IVideoStream* CStreamDataEx::GetStream() {
    if (m_stream == nullptr) return nullptr;
    m_stream->AddRef();
    return m_stream;
}

void CStreamDataEx::PostPrompt(const std::string& text) {
    PostToOwner(WM_SESSION_PROMPT, reinterpret_cast<WPARAM>(m_videoWindow), 0, text);
}

void CStreamDataEx::PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam, std::string text) {
    if (!m_runPosts) return;
    HWND owner = m_ownerWindow;
    // A text lives in the posted call, so nothing leaks when the window is gone by then.
    m_runPosts->Post([owner, msg, wParam, lParam, text = std::move(text)] {
        if (!IsWindow(owner)) return;
        // A prompt's text pointer is valid only until SendMessage returns, so the receiving window
        // must copy what it wants to keep. For a prompt the lParam given by the caller is
        // replaced.
        SendMessage(owner, msg, wParam, msg == WM_SESSION_PROMPT ? reinterpret_cast<LPARAM>(text.c_str()) : lParam);
    });
}

LRESULT CStreamDataEx::SendToOwner(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(m_ownerWindow)) return 0;
    return SendMessage(m_ownerWindow, msg, wParam, lParam);
}

void CStreamDataEx::CloseStream() {
    if (m_stream != nullptr) m_stream->Close();
}

void CStreamDataEx::CloseDecoder() {
    IZevoPlayCtrl* decoder = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_decoderMutex);
        // The pointer is taken out under the lock and closed outside it: GetDecoder answers null
        // from here on and does not wait for Close, while a reference handed out earlier keeps the
        // object alive.
        decoder = m_decoder;
        m_decoder = nullptr;
    }
    if (decoder != nullptr) {
        decoder->Close();
        decoder->Release();
    }
}

void CStreamDataEx::Worker() {
    m_reconnectCount = 0;
    m_prompt = m_texts.connecting;
    const bool p2p = m_record.connectType == kConnectTypeP2P;
    bool refused = false;
    if (!FitsField(m_record.url, sizeof m_record.url) || !FitsField(m_record.decoder, sizeof m_record.decoder)) {
        // A URL cut to the field would play another stream, or none.
        PostPrompt(FormatNumberTemplate(m_texts.errorTemplate, kBadRequestCode));
        refused = true;
    } else if (p2p && m_p2p == nullptr) {
        PostPrompt(FormatNumberTemplate(m_texts.errorTemplate, kP2PNotOpen));
        refused = true;
    }
    if (!refused) {
        m_workingUrl = TextFromField(m_record.url, sizeof m_record.url);
        if (p2p) {
            // Taken from the URL before MapP2PPort puts the local address and port into it; a
            // later round must still ask for the device's own port.
            m_devicePort = static_cast<uint16_t>(GetUrlPort(m_workingUrl));
            m_p2p->RegNetPort(TextFromField(m_record.p2pId, sizeof m_record.p2pId).c_str(), m_devicePort, 1);
        }
        // Each round is one connection. Stopped leaves the loop, and the other unsuccessful
        // results start the next round; only a failed open waits kReconnectDelayMs here, since the
        // later stages have already waited on their own.
        for (;;) {
            if (p2p && MapP2PPort() == Stage::Stopped) break;
            Stage stage = Connect();
            if (stage == Stage::Stopped) {
                CloseStream();
                break;
            }
            if (stage == Stage::Failed) {
                if (WaitStop(kReconnectDelayMs)) break;
                continue;
            }
            m_lastDataMs = Now();
            stage = WaitForSizeAndHeader();
            if (stage == Stage::Stopped) {
                CloseStream();
                break;
            }
            if (stage == Stage::TimedOut) continue;
            stage = StartDecoder();
            if (stage != Stage::Done) {
                CloseStream();
                CloseDecoder();
                if (stage == Stage::Stopped) break;
                continue;
            }
            stage = Pump(IsMakerAdapter(TextFromField(m_record.decoder, sizeof m_record.decoder)));
            CloseStream();
            CloseDecoder();
            if (stage == Stage::Stopped) break;
            m_reconnectCount = 0;
            if (!m_switchMode) {
                // The prompts count on from here: Connect shows attempt 1, raises the count to 2
                // and prepares the text for attempt 2. A first run starts from 0 with the
                // connecting text and so reaches attempt 1 on its second try.
                m_reconnectCount = 1;
                m_prompt = FormatNumberTemplate(m_texts.reconnectTemplate, 1);
            }
        }
        if (p2p) m_p2p->UnusedMapAddr(TextFromField(m_record.p2pId, sizeof m_record.p2pId).c_str(), m_devicePort);
    }
    // Set before the wake-up, or the waiter in Stop could look, find it false and wait on.
    m_workerDone = true;
    WakeDispatchingWaiters();
}

// Asks again every kPortMappingPollMs, without a limit, until the mapping has both a local port
// and the mapped state. Then the host part of the URL is replaced by the local address and port;
// with local port 9000 it ends in :9000.
CStreamDataEx::Stage CStreamDataEx::MapP2PPort() {
    m_p2pMap = ZP2PMapAddr{};
    PostPrompt(m_texts.portMapping);
    std::string deviceId = TextFromField(m_record.p2pId, sizeof m_record.p2pId);
    for (;;) {
        if (Stopped()) return Stage::Stopped;
        if (m_p2p->GetMapAddr(deviceId.c_str(), m_devicePort, &m_p2pMap) == 0 && m_p2pMap.localPort != 0 &&
            m_p2pMap.state == kP2PMapped) {
            std::string host = TextFromField(m_p2pMap.localAddress, sizeof m_p2pMap.localAddress);
            m_workingUrl = ReplaceUrlHost(m_workingUrl, host + ":" + std::to_string(m_p2pMap.localPort));
            DebugPrintf("%s port = %d  %d\n", "CStreamDataEx::RegP2PNetPort", m_p2pMap.localPort, m_p2pMap.state);
            return Stage::Done;
        }
        if (WaitStop(kPortMappingPollMs)) return Stage::Stopped;
    }
}

CStreamDataEx::Stage CStreamDataEx::Connect() {
    if (Stopped()) return Stage::Stopped;
    if (!m_switchMode) {
        PostPrompt(m_prompt);
        ++m_reconnectCount;
        m_prompt = FormatNumberTemplate(m_texts.reconnectTemplate, m_reconnectCount);
    }
    // Lowered before the open call, because the stream may deliver its header while Open still
    // runs.
    m_headerReady = false;
    if (m_stream == nullptr) return Stage::Failed;
    m_stream->SetStreamKind(StreamKindOfAdapter(TextFromField(m_record.decoder, sizeof m_record.decoder)));
    int32_t result = -1;
    if (m_record.connectMode == kConnectLive) {
        result = m_stream->Open(m_workingUrl.c_str(), this, static_cast<int>(m_record.transport), 1);
    } else if (m_record.connectMode == kConnectRecord) {
        result = m_stream->OpenRecord(m_workingUrl.c_str(), m_record.recordType,
                                      TextFromField(m_record.startTime, sizeof m_record.startTime).c_str(),
                                      TextFromField(m_record.endTime, sizeof m_record.endTime).c_str(), this,
                                      TextFromField(m_record.property, sizeof m_record.property).c_str());
    }
    if (result == 0) return Stage::Done;
    if (m_switchMode) {
        // A failed level switch is not retried: the owner gets 0 here, against the 1 sent once the
        // new stream is ready, and the worker ends.
        PostToOwner(WM_ADAPTIVE_MSG, 0, reinterpret_cast<LPARAM>(m_videoWindow));
        return Stage::Stopped;
    }
    if (!Stopped()) PostPrompt(OpenErrorText(m_texts, result));
    return Stage::Failed;
}

bool CStreamDataEx::FindPictureSize(const FrameBlock& keyFrame, uint16_t* width, uint16_t* height) {
    ZFrameHeader header = HeaderOf(keyFrame);
    if (header.width != 0 && header.height != 0) {
        *width = header.width;
        *height = header.height;
        return true;
    }
    // Streams without the maker's RTP extension: the size is in the key frame's parameter set.
    if (header.codec != kZFrameCodecH264 || keyFrame.size() <= sizeof header) return false;
    int w = 0, h = 0;
    int payload = static_cast<int>(keyFrame.size() - sizeof header);
    if (ParseH264SpsSize(keyFrame.data() + sizeof header, payload, &w, &h) != 1 || w <= 0 || h <= 0 || w > 0xFFFF ||
        h > 0xFFFF)
        return false;
    *width = static_cast<uint16_t>(w);
    *height = static_cast<uint16_t>(h);
    return true;
}

bool CStreamDataEx::SizeFromMediaInfo(uint16_t* width, uint16_t* height) {
    ZStreamMediaInfo info{};
    if (m_stream == nullptr || m_stream->Control(ZSTREAM_MEDIA_INFO, &info) != 0 || info.width == 0 || info.height == 0)
        return false;
    *width = info.width;
    *height = info.height;
    return true;
}

CStreamDataEx::Stage CStreamDataEx::WaitForPictureSize(uint16_t* width, uint16_t* height) {
    // With 0 a backlog is searched without a pause. After the queue has once been found empty the
    // value stays at 5, so from then on each round takes one frame at most and waits 5 ms.
    uint32_t pollMs = 0;
    const uint32_t begin = Now();
    bool toldNoPicture = false;
    for (;;) {
        bool found = false;
        bool keyWithoutSize = false;
        bool any = m_queue.InspectFront([&](const FrameBlock& front) {
            ZFrameHeader header = HeaderOf(front);
            if (header.frameType != kZFrameTypeVideoKey) return;
            found = FindPictureSize(front, width, height);
            keyWithoutSize = !found;
        });
        // Last resort for a key frame that tells no size: the size the
        // stream's description gives. The key frame stays queued either way:
        // it is the first frame the decoder gets.
        if (found || (keyWithoutSize && SizeFromMediaInfo(width, height))) return Stage::Done;
        if (any) {
            // Frames ahead of the first usable key frame are thrown away, as are key frames whose
            // size stays unknown.
            m_queue.DropFront();
        } else {
            pollMs = kEmptyQueuePollMs;
            if (TickDiff(Now(), m_lastDataMs) >= kNoDataTimeoutMs) return Stage::TimedOut;
        }
        if (!toldNoPicture && TickDiff(Now(), begin) >= kHeaderWaits * kHeaderWaitMs) {
            // Data comes, but no key frame has told its size yet: say so and go
            // on waiting; only a stream that stops sending is reconnected. A
            // level switch says nothing: the old stream still plays there.
            if (!m_switchMode) PostPrompt(FormatNumberTemplate(m_texts.errorTemplate, kPlayCtrlNoPicture));
            toldNoPicture = true;
        }
        if (WaitStop(pollMs)) return Stage::Stopped;
    }
}

CStreamDataEx::Stage CStreamDataEx::WaitForSizeAndHeader() {
    if (Stopped()) return Stage::Stopped;
    uint16_t width = 0, height = 0;
    if (m_waitForPictureSize) {
        Stage stage = WaitForPictureSize(&width, &height);
        if (stage != Stage::Done) return stage;
    }
    if (m_switchMode) {
        SendToOwner(WM_ADAPTIVE_MSG, 1, reinterpret_cast<LPARAM>(m_videoWindow));
        m_switchMode = false;
        // The send waits for the owner, which may have stopped the session while handling it.
        if (Stopped()) return Stage::Stopped;
    }
    for (int wait = 0; wait < kHeaderWaits; ++wait) {
        if (m_headerReady) {
            std::lock_guard<std::mutex> lock(m_headerMutex);
            m_header.SetPictureSize(width, height);
            return Stage::Done;
        }
        if (TickDiff(Now(), m_lastDataMs) >= kNoDataTimeoutMs) return Stage::TimedOut;
        if (WaitStop(kHeaderWaitMs)) return Stage::Stopped;
    }
    return Stage::TimedOut;
}

bool CStreamDataEx::SendHandshake(WPARAM flag) {
    ZPlayWndNotice notice{};
    notice.code = PWN_DECODER_HANDSHAKE;
    notice.index = static_cast<int32_t>(reinterpret_cast<intptr_t>(m_videoWindow));
    SendToOwner(WM_PLAYWND_NOTICE, flag, reinterpret_cast<LPARAM>(&notice));
    // The owner answers by writing into the record, which may live on the stack because the send
    // returns only when it is handled. With the window gone, result stays 0 and counts as
    // unanswered.
    return notice.result == 1;
}

CStreamDataEx::Stage CStreamDataEx::StartDecoder() {
    if (Stopped()) return Stage::Stopped;
    IZevoPlayCtrl* decoder =
        CreateDecPlay(DecodingAdapterName(TextFromField(m_record.decoder, sizeof m_record.decoder)));
    if (decoder == nullptr) {
        PostPrompt(m_texts.decoderMissing);
        return Stage::Stopped;  // the worker ends for good
    }
    {
        std::lock_guard<std::mutex> lock(m_decoderMutex);
        m_decoder = decoder;
    }
    decoder->SetCallback(m_callback, m_callbackUser);
    std::vector<uint8_t> header;
    {
        // The header is copied so that the lock is not held through OpenStream, and a BegStreamCB
        // meanwhile does not change the bytes the decoder reads.
        std::lock_guard<std::mutex> lock(m_headerMutex);
        header.assign(m_header.Data(), m_header.Data() + m_header.Length());
    }
    int32_t result = -1;
    for (int attempt = 0; attempt < kDecoderOpenAttempts; ++attempt) {
        result = decoder->OpenStream(m_videoWindow, m_record.connectMode == kConnectLive ? 1 : 0, header.data(),
                                     static_cast<int32_t>(header.size()));
        if (result == 0) break;
        if (WaitStop(kHeaderWaitMs)) return Stage::Stopped;
    }
    if (result != 0) {
        PostPrompt(FormatNumberTemplate(m_texts.errorTemplate, result));
        return WaitStop(1000) ? Stage::Stopped : Stage::Failed;
    }
    decoder->SetMute(m_record.mute);
    if (m_playMode == kPlayModeSmooth) decoder->StartSmooth();
    m_decoderRunning = true;
    PostPrompt("");
    m_toldTooLarge = false;
    if (m_lost) {
        SendToOwner(WM_SESSION_LINK, 1, reinterpret_cast<LPARAM>(this));
        m_lost = false;
    }
    if (Stopped()) {
        m_decoderRunning = false;
        return Stage::Stopped;
    }
    if (m_decoderNotices) {
        bool answered = false;
        // The owner gets up to three handshakes, with a pause after each unanswered one. A missing
        // answer is only logged, and playing goes on.
        for (int send = 0; send < kHandshakeSends && !answered; ++send) {
            answered = SendHandshake(1);
            if (!answered && WaitStop(kHeaderWaitMs)) {
                m_decoderRunning = false;
                return Stage::Stopped;
            }
        }
        if (!answered) DebugPrintf("CStreamDataEx(StartDecoder): DealLock!!!!!!!!");
    }
    if (Stopped()) {
        m_decoderRunning = false;
        return Stage::Stopped;
    }
    return Stage::Done;
}

CStreamDataEx::Stage CStreamDataEx::CheckLoss() {
    // Only live streams can count as lost; a recording may send nothing for a long time and is
    // left alone.
    if (m_record.connectMode != kConnectLive || TickDiff(Now(), m_lastDataMs) <= kNoDataTimeoutMs) return Stage::Done;
    if (m_decoderNotices) {
        bool answered = false;
        for (int send = 0; send < kHandshakeSends && !answered; ++send) answered = SendHandshake(0);
        if (!answered) DebugPrintf("CStreamDataEx(LoadFrame): Face DealLock!!!!!!!!");
    }
    m_decoderRunning = false;
    SendToOwner(WM_SESSION_LINK, m_lost ? 1 : 0, reinterpret_cast<LPARAM>(this));
    m_lost = true;
    return WaitStop(kLostPauseMs) ? Stage::Stopped : Stage::Lost;
}

CStreamDataEx::Stage CStreamDataEx::Pump(bool paced) {
    CFramePacer pacer(Now());
    FrameBlock frame;
    while (!Stopped()) {
        size_t waiting = 0;
        if (m_queue.Pop(frame, &waiting)) {
            ZFrameHeader header = HeaderOf(frame);
            // Pacing holds back everything but audio, which goes straight through. The pause is a
            // WaitStop, so a stop does not have to sit it out.
            if (paced && m_playMode == kPlayModeDelayed && header.frameType != kZFrameTypeAudio) {
                uint32_t wait = pacer.WaitBefore(header, waiting, Now());
                if (wait > 0 && WaitStop(wait)) break;
                pacer.Handed(header, Now());
            }
            Feed(m_decoder, frame, header);  // only this thread replaces the decoder
            ++m_framesPumped;
        } else if (WaitForFrame()) {
            break;
        }
        // Checked after each frame as well as after an idle wait, so a live stream that went
        // silent ends here even with frames still queued.
        Stage loss = CheckLoss();
        if (loss != Stage::Done) return loss;
    }
    m_decoderRunning = false;
    return Stage::Stopped;
}

void CStreamDataEx::Feed(IZevoPlayCtrl* decoder, const FrameBlock& frame, const ZFrameHeader& header) {
    const int32_t result =
        decoder->InputData(frame.data(), FrameLength(frame, header), static_cast<int32_t>(header.frameType));
    // The prompt is posted for the first oversized picture only. Accepted audio or other frames
    // leave it standing; the next key frame the decoder takes clears it. A too large picture, an
    // audio frame and a good key frame thus give one prompt and one empty text.
    if (result == kPlayCtrlPictureTooLarge && !m_toldTooLarge) {
        PostPrompt(FormatNumberTemplate(m_texts.errorTemplate, kPlayCtrlNoPicture));
        m_toldTooLarge = true;
    } else if (result == 0 && m_toldTooLarge && header.frameType == kZFrameTypeVideoKey) {
        PostPrompt("");
        m_toldTooLarge = false;
    }
}
