/*
 * Takes the framed blocks of one channel, decodes them and draws the pictures in one or more
 * windows. PC_InputData checks a block's header and sends sound to a CSoundPlayer and video to the
 * decoder, whose pictures come back through OnPicture. A picture is then drawn directly or, with
 * smoothing on, queued and drawn later by DrawSmoothPicture; both ways end in DrawPicture. m_mutex
 * guards the window table and the settings stored for each window. PC_CreatePlayer has to come
 * before cloning, settings and smoothing, which need its codec or its stored header.
 */
#include "playsdk/CPlayerChannel.h"

#include "common/CWinMutexLock.h"
#include "common/LogWrite.h"
#include "display/WindowWatch.h"
#include "stream/ZFrameHeader.h"

#include <algorithm>
#include <cstring>

namespace {

// How long window calls and directly drawn pictures wait for m_mutex before they give up with
// kTavBusy.
constexpr uint32_t kWindowWaitMs = 100;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Hands the settings to a card; a snapshot is handed over once.
void ApplySettings(IVideoShow* card, DrawTarget& target) {
    // Runs when a setting changes and again when a card is made, so choices made before a window
    // has a card are not lost. The settings stay stored for the next card; the snapshot request
    // does not.
    DisplaySettings& settings = target.settings;
    if (settings.drawSet) SetCardSurfaceDC_CB(card, settings.draw, settings.drawUser);
    if (settings.rateSet) SetRateMode(card, settings.rateMode);
    if (settings.zoomSet) SetDigitalZoom(card, settings.zoom ? &settings.zoomRect : nullptr);
    if (settings.snapshotPending) {
        CaptureVideo(card, settings.snapshotPath.c_str());
        settings.snapshotPending = false;
        // Outlives the request itself: UpdateKeptSize asks for whole pictures until DrawPicture
        // has filled this card with one.
        target.captureWaiting = true;
    }
}

// The decoder's current picture, kept readable while the pointer lives; null outside its callback.
std::shared_ptr<const void> HoldDecodedPicture(FFChannel decoder) {
    FFHeldPicture held = FFHoldPicture(decoder);
    if (held == nullptr) return nullptr;
    // The deleter gives the hold back when the last copy of the pointer goes, so neither a ring
    // slot nor a card has to release it by hand.
    return std::shared_ptr<const void>(held, [](const void* picture) { FFReleasePicture(const_cast<void*>(picture)); });
}

}  // namespace

// The lambda captures this, so smoothing has to end before the channel does; the destructor sees
// to that through PC_Close.
CPlayerChannel::CPlayerChannel(IClock& clock)
    : m_smooth([this](SmoothPicture& picture) { DrawSmoothPicture(picture); }, clock) {}

CPlayerChannel::~CPlayerChannel() { PC_Close(); }

// PC_CreatePlayer begins with PC_Close, which clears both values, so a callback set before
// creating the player is lost.
void CPlayerChannel::SetMsgCallback(TavMsgCallback callback, void* user) {
    m_msgCallback = callback;
    m_msgUser = user;
}

// This is the size of the picture being shown, which PC_GetVideoInfo reports and cloned cards are
// made at. m_width and m_height instead follow the frame headers and can be ahead of it.
void CPlayerChannel::SetHeaderSize(int32_t width, int32_t height) {
    if (m_headerWidth != width) m_headerWidth = width;
    if (m_headerHeight != height) m_headerHeight = height;
}

// An empty table gives 1 as well: once PC_CloseClone has removed the last window, PC_InputData
// drops its blocks, sound included.
void CPlayerChannel::RecomputeAllIntercepted() {
    bool all = true;
    for (const auto& entry : m_targets) all = all && entry.second->intercept;
    m_allIntercepted = all ? 1 : 0;
}

// Null comes back only together with cardFailed. A hidden window or one without area is no
// failure: it gets a target without a card, and DrawPicture makes the card once the window can be
// seen.
std::unique_ptr<DrawTarget> CPlayerChannel::MakeTarget(HWND window, bool cardAtHeaderSize, bool* cardFailed) {
    *cardFailed = false;
    auto target = std::make_unique<DrawTarget>();
    GetClientRect(window, &target->client);
    target->pictureWidth = m_headerWidth;
    target->pictureHeight = m_headerHeight;
    if (Width(target->client) > 0 && Height(target->client) > 0 && IsWindowVisible(window)) {
        const int32_t width = cardAtHeaderSize ? m_headerWidth.load() : Width(target->client);
        const int32_t height = cardAtHeaderSize ? m_headerHeight.load() : Height(target->client);
        if (!MakeCard(*target, window, width, height)) {
            *cardFailed = true;
            return nullptr;
        }
        target->drawingWorks = true;
    }
    return target;
}

bool CPlayerChannel::MakeCard(DrawTarget& target, HWND window, int32_t width, int32_t height) {
    IVideoShow* card = CreateCard(nullptr, width, height, m_surfaceMode, window);
    if (card == nullptr) return false;
    // The target owns the card through CDrawShow, so erasing a window from m_targets closes its
    // card too.
    target.show = std::make_unique<CDrawShow>(card);
    target.cardMade = true;
    ApplySettings(card, target);
    return true;
}

int32_t CPlayerChannel::PC_CreatePlayer(HWND window, const uint8_t* header, int32_t length) {
    if (window == nullptr || header == nullptr || length <= 0) {
        LogWrite("CPlayerChannel::PC_CreatePlayer [input param] Error");
        return kTavBadArgument;
    }
    // Ends an earlier player completely, with its windows, sound and message callback, so a second
    // call starts afresh.
    PC_Close();
    CWinMutexLock lock(m_mutex);
    m_codec = std::make_unique<CVideoCodec>();
    m_surfaceMode = kVShowSurfaceYV12;
    if (!m_codec->Open(&CPlayerChannel::OnPicture, this)) {
        m_codec.reset();
        LogWrite("CPlayerChannel::PC_CreatePlayer [OpenCodec] Error");
        return -1;
    }
    m_sizeChanging = false;
    m_sizeChanged = 0;
    m_header.assign(header, header + length);
    // The picture size sits at bytes 1-2 and 3-4 of the stream header.
    uint16_t width = 0, height = 0;
    // memcpy because the offsets are odd and a direct 16-bit read would be misaligned. On a
    // little-endian machine the bytes 80 07 38 04 give 1920 x 1080; a header under 5 bytes leaves
    // 0 x 0.
    if (length >= 5) {
        std::memcpy(&width, header + 1, 2);
        std::memcpy(&height, header + 3, 2);
    }
    // Both pairs start from the stream header, so a first frame of the same size does not count as
    // a size change in PC_InputData.
    m_width = width;
    m_height = height;
    m_headerWidth = width;
    m_headerHeight = height;
    bool cardFailed = false;
    std::unique_ptr<DrawTarget> target = MakeTarget(window, false, &cardFailed);
    if (cardFailed) {
        LogWrite("CPlayerChannel::PC_CreatePlayer [CreateDraw] Error");
        return kTavNoCard;
    }
    m_targets[window] = std::move(target);
    return kTavOk;
}

int32_t CPlayerChannel::PC_ClonePlayer(HWND window) {
    if (!m_codec || window == nullptr || m_header.empty()) {
        LogWrite("CPlayerChannel::PC_ClonePlayer [input param] Error");
        return kTavBadArgument;
    }
    // Cloning to a window already in the table replaces its target: the old card is closed before
    // the new one is made, and the settings stored for that window go with it.
    PC_CloseClone(window);
    bool cardFailed = false;
    std::unique_ptr<DrawTarget> target = MakeTarget(window, true, &cardFailed);
    if (cardFailed) {
        LogWrite("CPlayerChannel::PC_ClonePlayer [CreateDraw] Error");
        return -1;
    }
    // The first picture checks the window again.
    target->drawingWorks = false;
    CWinMutexLock lock(m_mutex);
    // Cleared without a recount, so that PC_InputData lets blocks through for the new window even
    // if the others are all intercepted.
    m_allIntercepted = 0;
    m_targets[window] = std::move(target);
    return kTavOk;
}

void CPlayerChannel::PC_CloseClone(HWND window) {
    if (window == nullptr || !m_codec) {
        LogWrite("CPlayerChannel::PC_CloseClone [input param] Error");
        return;
    }
    CWinMutexLock lock(m_mutex);
    // An unknown window erases nothing. The first window can be removed this way too, not only
    // clones.
    m_targets.erase(window);
    RecomputeAllIntercepted();
}

// Common path of the settings calls: the change is stored under the lock and passed on at once if
// the window has a card, otherwise when MakeCard runs. A window not in the table changes nothing
// but still gets kTavOk.
template <class F>
int32_t CPlayerChannel::ChangeSettings(HWND window, F change) {
    if (window == nullptr || !m_codec) return kTavBadArgument;
    if (!m_mutex.TryLock(kWindowWaitMs)) return kTavBusy;
    auto it = m_targets.find(window);
    if (it != m_targets.end()) {
        DrawTarget& target = *it->second;
        change(target.settings);
        if (IVideoShow* card = target.Card()) ApplySettings(card, target);
        // A zoom or a snapshot wants whole pictures from the next one on.
        UpdateKeptSize();
    }
    m_mutex.Unlock();
    return kTavOk;
}

int32_t CPlayerChannel::PC_ShowRect(HWND window, const RECT* source) {
    return ChangeSettings(window, [source](DisplaySettings& settings) {
        settings.zoomSet = true;
        // A null source is stored as zoom off with zoomSet true, so ApplySettings tells the card
        // and UpdateKeptSize can go back to reduced pictures.
        settings.zoom = source != nullptr;
        if (source != nullptr) settings.zoomRect = *source;
    });
}

int32_t CPlayerChannel::PC_SetScreenScale(HWND window, int32_t mode) {
    return ChangeSettings(window, [mode](DisplaySettings& settings) {
        settings.rateSet = true;
        settings.rateMode = mode;
    });
}

int32_t CPlayerChannel::PC_RegisterDrawFun(HWND window, TavDrawCallback callback, void* user) {
    return ChangeSettings(window, [callback, user](DisplaySettings& settings) {
        // Marks that the call was made, whatever the pointer, so a null callback reaches the card
        // as well.
        settings.drawSet = true;
        settings.draw = callback;
        settings.drawUser = user;
    });
}

int32_t CPlayerChannel::PC_Snapshot(HWND window, const char* path) {
    return ChangeSettings(window, [path](DisplaySettings& settings) {
        // Until a card exists only the latest request is kept, and a second path replaces the
        // first.
        settings.snapshotPending = true;
        // A std::string must not be assigned a null pointer, hence the test.
        settings.snapshotPath = path == nullptr ? "" : path;
    });
}

// Fills width, height and rate mode. out[2] keeps the caller's value when the window is unknown,
// or has neither a card nor a stored mode, so set it beforehand.
int32_t CPlayerChannel::PC_GetVideoInfo(HWND window, int32_t out[3]) {
    if (!m_codec || m_header.empty() || out == nullptr) {
        LogWrite("CPlayerChannel::PC_GetVideoInfo [input param] Error");
        return kTavBadArgument;
    }
    if (!m_mutex.TryLock(kWindowWaitMs)) return kTavBusy;
    out[0] = m_headerWidth;
    out[1] = m_headerHeight;
    auto it = m_targets.find(window);
    if (it != m_targets.end()) {
        // A rate mode set before the card exists is the window's rate mode too.
        if (it->second->Card() != nullptr)
            out[2] = GetRateMode(it->second->Card());
        else if (it->second->settings.rateSet)
            out[2] = it->second->settings.rateMode;
    }
    m_mutex.Unlock();
    return kTavOk;
}

int32_t CPlayerChannel::PC_Refresh(HWND window) {
    if (window == nullptr) return kTavBadArgument;
    if (!m_mutex.TryLock(kWindowWaitMs)) return kTavBusy;
    int32_t result;
    auto it = m_targets.find(window);
    if (it == m_targets.end()) {
        result = -1;
    } else if (it->second->Card() == nullptr) {
        // A known window still waiting for its card is told apart from an unknown one, which gets
        // -1.
        result = kTavBadArgument;
    } else {
        result = RefreshCard(it->second->Card()) != 0 ? kTavOk : -1;
    }
    m_mutex.Unlock();
    return result;
}

int32_t CPlayerChannel::PC_InterceptShow(HWND window, int32_t intercept) {
    if (window == nullptr) return kTavBadArgument;
    if (!m_mutex.TryLock(kWindowWaitMs)) return kTavBusy;
    auto it = m_targets.find(window);
    if (it != m_targets.end()) it->second->intercept = intercept != 0;
    // With every window intercepted, blocks are dropped before decoding. That leaves a gap in the
    // frame numbers, so after interception ends the picture normally returns with the next key
    // frame.
    RecomputeAllIntercepted();
    m_mutex.Unlock();
    return kTavOk;
}

int32_t CPlayerChannel::PC_StartSmooth() {
    if (m_header.empty()) {
        LogWrite("CPlayerChannel::PC_StartSmooth [input param] Error");
        return kTavBadArgument;
    }
    if (m_smooth.IsOn()) return kTavOk;
    {
        CWinMutexLock lock(m_mutex);
        // Done before Start so that the first queued picture is already kept at a size that fits
        // the present windows.
        UpdateKeptSize();
    }
    // Bytes of a 4:2:0 picture: 1920 x 1080 gives 2073600 / 2 * 3 = 3110400.
    m_smooth.Start(m_headerWidth * m_headerHeight / 2 * 3);
    return kTavOk;
}

int32_t CPlayerChannel::PC_StopSmooth() {
    m_smooth.Stop();
    return kTavOk;
}

// 0 means dropped as well as decoded. For video only an oversized picture gives another result; a
// sound block returns what the sound player's Queue returns.
int32_t CPlayerChannel::PC_InputData(const uint8_t* frame, int32_t length) {
    if (m_allIntercepted) return 0;
    if (frame == nullptr || length <= 0) return 0;
    // A block shorter than its header, or whose payload runs past its end, is not a frame.
    ZFrameHeader header;
    if (static_cast<size_t>(length) < sizeof header) return 0;
    std::memcpy(&header, frame, sizeof header);
    // The test above keeps this subtraction from wrapping. Comparing with the remainder, rather
    // than adding the header size to payloadLength, keeps a huge payloadLength from overflowing.
    if (header.payloadLength > static_cast<uint32_t>(length) - sizeof header) return 0;
    const uint8_t* payload = frame + sizeof header;
    const int32_t payloadLength = static_cast<int32_t>(header.payloadLength);

    if (header.frameType == kZFrameTypeAudio) {
        const int32_t code = header.codec == kZFrameCodecPcma ? 1 : (header.codec == kZFrameCodecPcmu ? 2 : 0);
        AudioCodecFormat format{code, 1, 8000, 16, payloadLength};
        // The first sound block makes the player; later blocks bring their format along to Queue.
        if (!m_sound) {
            m_sound = std::make_unique<CSoundPlayer>();
            m_sound->Open(&format);
        }
        return m_sound->Queue(format, payload, payloadLength);
    }

    const bool key = header.frameType == kZFrameTypeVideoKey;
    if (!m_sizeChanging && (header.width != m_width || header.height != m_height)) m_sizeChanging = true;
    if (m_sizeChanging) {
        // Frames of a new size wait for a key frame, and the size in that key frame's header is
        // the one taken over.
        if (!key) return 0;
        m_sizeChanging = false;
        m_width = header.width;
        m_height = header.height;
        m_sizeChanged = 1;
    }
    // After a lost frame nothing is decoded until the next key frame.
    if (!key && header.frameNumber != m_lastNumber + 1) return 0;
    // Dropped frames leave this number alone. With 7 decoded and 8 lost, 9 and 10 are both
    // compared with 8 and dropped, until a key frame sets a new number.
    m_lastNumber = header.frameNumber;
    // 2 s and 500000 us give 2500 ms. Widening before the multiplication matters: present-day
    // seconds since 1970 in ms need more than 32 bits, which is why the decoder gets two halves.
    const uint64_t timeMs = uint64_t(header.seconds) * 1000 + header.microseconds / 1000;
    int32_t result = kTavBadArgument;
    if (m_codec) {
        result = FFInputData(m_codec->Handle(), static_cast<int32_t>(header.frameType), payload, payloadLength,
                             static_cast<uint32_t>(timeMs), static_cast<uint32_t>(timeMs >> 32));
    }
    if (result != 0) LogWrite("decode fail, reset codec.................%d", result);
    // The one failure the window is told of: the cell would otherwise stay black without a word.
    return result == FF_ERR_PICTURE_TOO_LARGE ? kTavPictureTooLarge : 0;
}

int32_t CPlayerChannel::PC_OpenAudio(int32_t formatCode, int32_t sampleRate, int32_t blockLength) {
    // Replaces a player already there, unlike PC_InputData, which keeps the one it has. No video
    // player is needed.
    m_sound = std::make_unique<CSoundPlayer>();
    AudioCodecFormat format{formatCode, 1, sampleRate, 16, blockLength};
    return m_sound->Open(&format);
}

int32_t CPlayerChannel::PC_InputAudio(const uint8_t* data, int32_t length, int32_t formatCode, int32_t sampleRate) {
    if (!m_sound) return -1;
    // The length of this block becomes the format's block length, so a block of another length
    // counts as a new format.
    AudioCodecFormat format{formatCode, 1, sampleRate, 16, length};
    return m_sound->Queue(format, data, length);
}

void CPlayerChannel::PC_Close() {
    m_msgCallback = nullptr;
    m_msgUser = nullptr;
    // Comes before the lock because DrawSmoothPicture takes the same mutex, and before the windows
    // and the codec are torn down.
    PC_StopSmooth();
    {
        CWinMutexLock lock(m_mutex);
        // Cards may have been given keepers on decoder pictures, so the windows go before the
        // codec.
        m_targets.clear();
    }
    m_codec.reset();
    m_sound.reset();
    m_header.clear();
    m_headerWidth = 0;
    m_headerHeight = 0;
    m_allIntercepted = 0;
    m_lastNumber = 0;
}

int32_t CPlayerChannel::OnPicture(FFChannel decoder, const FFPictureInfo* info, const uint8_t* const planes[3],
                                  const int32_t sizes[3], void* user) {
    // user is the channel that PC_CreatePlayer passed to the codec's Open.
    auto* channel = static_cast<CPlayerChannel*>(user);
    if (channel == nullptr || info == nullptr) return -1;
    return channel->Picture(decoder, *info, planes, sizes);
}

int32_t CPlayerChannel::Picture(FFChannel decoder, const FFPictureInfo& info, const uint8_t* const planes[3],
                                const int32_t sizes[3]) {
    if (m_codec && m_codec->Handle() != decoder) return -1;
    // The decoder's planes with their line sizes (sizes), valid during this call.
    if (m_smooth.IsOn()) {
        // Only queued here, without waiting for m_mutex, and the header size changes later, when
        // the picture is drawn. The keeper lets the planes outlive this callback.
        const DecodedPicture picture{{planes[0], planes[1], planes[2]},
                                     {sizes[0], sizes[1], sizes[2]},
                                     info.width,
                                     info.height,
                                     static_cast<uint32_t>(info.pictureCounter),
                                     info.timeLow,
                                     info.timeHigh,
                                     HoldDecodedPicture(decoder)};
        m_smooth.Put(picture, m_keepWidth, m_keepHeight);
        return 0;
    }
    SetHeaderSize(info.width, info.height);
    // When the lock is not free in time, this picture is not drawn.
    if (!m_mutex.TryLock(kWindowWaitMs)) return kTavBusy;
    // A card drawing the picture at its own size keeps the decoder's planes
    // rather than copying them.
    DrawPicture(planes, sizes, info.width, info.height, info.width, info.height, nullptr, HoldDecodedPicture(decoder));
    m_mutex.Unlock();
    return 0;
}

void CPlayerChannel::DrawSmoothPicture(SmoothPicture& picture) {
    SetHeaderSize(picture.width, picture.height);
    CWinMutexLock lock(m_mutex);
    const uint8_t* planes[3] = {picture.Y(), picture.U(), picture.V()};
    const int32_t strides[3] = {picture.LumaStride(), picture.ChromaStride(), picture.ChromaStride()};
    // A copied picture offers its buffer as a block; a held one has none and goes by its planes
    // and keeper.
    DrawPicture(planes, strides, picture.planeWidth, picture.planeHeight, picture.width, picture.height,
                picture.IsHeld() ? nullptr : &picture.bytes, picture.keeper);
    // Measured again after each drawn picture, so a resized window or a finished snapshot affects
    // the pictures queued from then on.
    UpdateKeptSize();
}

// Call with m_mutex held. The result is the largest width and the largest height, taken
// separately: windows of 640 x 360 and 320 x 400 give 640 x 400.
void CPlayerChannel::UpdateKeptSize() {
    int32_t width = 0, height = 0;
    for (const auto& [window, target] : m_targets) {
        if (target->intercept) continue;
        if (target->captureWaiting || target->settings.snapshotPending ||
            (target->settings.zoomSet && target->settings.zoom)) {
            // 0 x 0 means the picture's own size; one window that needs whole pictures decides for
            // all of them.
            m_keepWidth = m_keepHeight = 0;
            return;
        }
        RECT client{};
        if (!GetClientRect(window, &client)) continue;
        width = std::max(width, Width(client));
        height = std::max(height, Height(client));
    }
    // No window with a size: what was kept stays.
    if (width < 1 || height < 1) return;
    m_keepWidth = width;
    m_keepHeight = height;
}

// Both callers hold m_mutex. The plane size is what the buffers contain and may be smaller than
// width x height, the picture's own size, in which source is given.
void CPlayerChannel::DrawPicture(const uint8_t* const planes[3], const int32_t strides[3], int32_t planeWidth,
                                 int32_t planeHeight, int32_t width, int32_t height, std::vector<uint8_t>* block,
                                 const std::shared_ptr<const void>& keeper) {
    const RECT source{0, 0, width, height};
    // Another window would read the block after a card took it.
    if (m_targets.size() != 1) block = nullptr;
    // A picture reduced before a snapshot was asked for may still be drawn first, so only a whole
    // one ends captureWaiting.
    const bool wholePlanes = planeWidth == width && planeHeight == height;
    for (auto& [window, target] : m_targets) {
        if (target->intercept) continue;
        // Also reached after a failed fill: the window is checked again with the next picture, and
        // a card that exists is used again.
        if (!(target->cardMade && target->drawingWorks)) {
            if (!IsWindowVisible(window)) continue;
            RECT client{};
            GetClientRect(window, &client);
            if (Width(client) <= 0 || Height(client) <= 0) continue;
            target->client = client;
            if (target->Card() == nullptr && !MakeCard(*target, window, Width(client), Height(client))) continue;
            target->drawingWorks = true;
        }
        IVideoShow* card = target->Card();
        // The null tests come first, so no fill runs without a card or planes. A non-zero fill
        // result counts as failure.
        if (card == nullptr || planes[0] == nullptr || planes[1] == nullptr || planes[2] == nullptr ||
            (block != nullptr ? FillCardBlock(card, block, planeWidth, planeHeight, &target->client, &source)
                              : FillCardPlanes(card, planes, strides, planeWidth, planeHeight, &target->client, &source,
                                               keeper)) != 0)
            target->drawingWorks = false;
        else if (wholePlanes)
            target->captureWaiting = false;
    }
    // Set by the key frame that brought a new size. The next picture drawn gives each card its own
    // rate mode again, once, after the cards are filled.
    if (m_sizeChanged) {
        m_sizeChanged = 0;
        for (auto& entry : m_targets)
            if (IVideoShow* card = entry.second->Card()) SetRateMode(card, GetRateMode(card));
    }
}
