#pragma once
// One open stream of the play engine: its decoder, its windows (draw targets,
// each with a display card), its sound and its smooth display.
//
// Lock: the channel mutex guards the draw targets and the drawing. Frame
// input takes no lock: size and number checks, the decoder and the sound
// belong to the one thread that feeds the channel.
#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "common/WinMutex.h"
#include "decode/VDecode.h"
#include "display/VShow.h"
#include "platform/Clock.h"
#include "playsdk/CDrawShow.h"
#include "playsdk/CSmoothDisplay.h"
#include "playsdk/CSoundPlayer.h"
#include "playsdk/CVideoCodec.h"
#include "playsdk/TavPlaySdkEx.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the window operations set for a window. Kept on the target, so a
// setting made before the window's card exists (a channel opened off the
// user-interface thread gets its card only with a later picture) is applied
// when the card is made, not lost.
struct DisplaySettings {
    bool drawSet = false;
    TavDrawCallback draw = nullptr;
    void* drawUser = nullptr;
    bool rateSet = false;
    int32_t rateMode = 0;
    bool zoomSet = false;
    bool zoom = false;
    RECT zoomRect{};
    bool snapshotPending = false;
    std::string snapshotPath;
};

struct DrawTarget {
    RECT client{};
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    bool intercept = false;
    bool captureWaiting = false;  // a snapshot handed to the card waits for a whole picture
    bool cardMade = false;
    bool drawingWorks = false;
    DisplaySettings settings;
    std::unique_ptr<CDrawShow> show;
    IVideoShow* Card() const { return show ? show->Card() : nullptr; }
};

class CPlayerChannel : public TavUnknownImpl<ITavUnknown> {
public:
    explicit CPlayerChannel(IClock& clock = SystemClock());
    ~CPlayerChannel() override;

    int32_t PC_CreatePlayer(HWND window, const uint8_t* header, int32_t length);
    int32_t PC_ClonePlayer(HWND window);
    void PC_CloseClone(HWND window);
    int32_t PC_ShowRect(HWND window, const RECT* source);
    int32_t PC_SetScreenScale(HWND window, int32_t mode);
    int32_t PC_RegisterDrawFun(HWND window, TavDrawCallback callback, void* user);
    int32_t PC_Snapshot(HWND window, const char* path);
    int32_t PC_GetVideoInfo(HWND window, int32_t out[3]);
    int32_t PC_StartSmooth();
    int32_t PC_StopSmooth();
    int32_t PC_Refresh(HWND window);
    int32_t PC_InterceptShow(HWND window, int32_t intercept);
    int32_t PC_InputData(const uint8_t* frame, int32_t length);
    int32_t PC_InputAudio(const uint8_t* data, int32_t length, int32_t formatCode, int32_t sampleRate);
    int32_t PC_OpenAudio(int32_t formatCode, int32_t sampleRate, int32_t blockLength);
    void PC_Close();
    void SetMsgCallback(TavMsgCallback callback, void* user);

    // Bytes of the smooth display's ring (0 while it is off).
    size_t SmoothRingBytes() { return m_smooth.RingBytes(); }

private:
    static int32_t OnPicture(FFChannel decoder, const FFPictureInfo* info, const uint8_t* const planes[3],
                             const int32_t sizes[3], void* user);
    int32_t Picture(FFChannel decoder, const FFPictureInfo& info, const uint8_t* const planes[3],
                    const int32_t sizes[3]);
    void DrawSmoothPicture(SmoothPicture& picture);
    // Draws one picture (width x height, its planes holding it at planeWidth x
    // planeHeight) into every target; the channel mutex is held. `block`, when
    // given, holds the planes in one block that a lone target's card may take;
    // `keeper`, when given, keeps the planes readable for cards that hold them.
    void DrawPicture(const uint8_t* const planes[3], const int32_t strides[3], int32_t planeWidth, int32_t planeHeight,
                     int32_t width, int32_t height, std::vector<uint8_t>* block = nullptr,
                     const std::shared_ptr<const void>& keeper = nullptr);
    // The size smooth display keeps its pictures at: the largest window, or
    // whole while a window zooms or waits for a snapshot. Channel mutex held.
    void UpdateKeptSize();
    void SetHeaderSize(int32_t width, int32_t height);
    void RecomputeAllIntercepted();
    // Makes a target for the window; null when the card could not be made.
    std::unique_ptr<DrawTarget> MakeTarget(HWND window, bool cardAtHeaderSize, bool* cardFailed);
    // Makes the target's card at the given size and applies its settings; false when it cannot be made.
    bool MakeCard(DrawTarget& target, HWND window, int32_t width, int32_t height);
    // Changes the window's settings under the 100 ms wait and applies them to its card when it has one.
    template <class F>
    int32_t ChangeSettings(HWND window, F change);

    CWinMutex m_mutex;
    std::unique_ptr<CVideoCodec> m_codec;
    std::unique_ptr<CSoundPlayer> m_sound;
    std::map<HWND, std::unique_ptr<DrawTarget>> m_targets;
    std::vector<uint8_t> m_header;
    // The header's picture size, followed by the decoded pictures (read by the window exports).
    std::atomic<int32_t> m_headerWidth{0};
    std::atomic<int32_t> m_headerHeight{0};
    TavMsgCallback m_msgCallback = nullptr;
    void* m_msgUser = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_sizeChanging = false;
    std::atomic<int32_t> m_sizeChanged{0};
    std::atomic<int32_t> m_allIntercepted{0};
    CSmoothDisplay m_smooth;
    std::atomic<int32_t> m_keepWidth{0};  // 0: whole pictures
    std::atomic<int32_t> m_keepHeight{0};
    int32_t m_surfaceMode = kVShowSurfaceYV12;
    uint32_t m_lastNumber = 0;
};
