/*
 * Stands in for the play window without decoding video. Whether a window plays is decided by one
 * thing, its entry in the decoder map: playing adds it, stopping erases it, and the getters for
 * texts, channel and play mode return -1 without it. Tests drive the fake through SetPlaying and
 * the public fields, let the view call the interface, then read the log or the decoder's fields.
 */
#pragma once
// A play window for the view's tests: a widget with one child surface per
// window (pooled ones included), a layout it keeps, channels marked as
// playing, one fake decoder per playing window, and a log of the calls that
// change something.
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "tests/support/playwnd/PlayCtrlStub.h"
#include "tests/support/playwnd/VideoPlayWndStub.h"

// A decoder that records what the view asks of it.
class FakeDecoder : public PlayCtrlStub<> {
public:
    // Only counts: reaching 0 deletes nothing, since the play window's map owns the decoder. The
    // count starts at 1, so a test finds 1 again when the view has released each reference it
    // took.
    int32_t AddRef() override { return ++references; }
    int32_t Release() override { return --references; }
    int32_t GetOpenMode() override { return kOpenModeLive; }
    int32_t IsRecording() override { return recording; }
    int32_t IsWndRecording(HWND) override { return recording; }
    int32_t GetVideoInfo(ZVideoInfo* info, HWND) override {
        info->width = 352;
        info->height = 288;
        // Reports the mode last given to SetScreenScale, so a test can follow a scale change
        // through the view; the picture size stays 352x288.
        info->rateMode = rateMode;
        return kPlayCtrlOk;
    }
    int32_t SetScreenScale(HWND, int32_t mode) override {
        rateMode = mode;
        return 0;
    }
    int32_t GetMute() override { return mute; }
    int32_t SetMute(BOOL value) override {
        mute = value;
        return 0;
    }
    int32_t InterceptShow(HWND, BOOL stop) override {
        intercepted = stop;
        ++interceptCalls;
        return 0;
    }
    int32_t EnableDrawNotify(HWND, BOOL on) override {
        drawNotify = on;
        return 0;
    }

    int references = 1;
    int recording = 0;
    int rateMode = 1;
    int mute = 0;
    // -1 means InterceptShow has not been called; afterwards it holds the last value passed.
    int intercepted = -1;
    int interceptCalls = 0;
    int drawNotify = 0;
};

class FakePlayWnd : public VideoPlayWndStub {
public:
    static constexpr int kPool = 36;

    // The parent may have deleted the widget already; the QPointer is null then and the delete
    // does nothing.
    virtual ~FakePlayWnd() { delete m_widget.data(); }

    // Marks window `index` as playing the channel (with a decoder) or not.
    void SetPlaying(int index, bool playing, const ZPlayChannelInfo* info = nullptr, const char* text1 = "") {
        if (playing) {
            // Marking a playing window again replaces its decoder, so a pointer from an earlier
            // Decoder call dangles and the recorded values start afresh.
            m_decoders[index] = std::make_unique<FakeDecoder>();
            m_infos[index] = info ? *info : ZPlayChannelInfo{};
            m_texts[index] = text1;
        } else {
            // The channel and text stay in their maps, but the getters look for the decoder first
            // and no longer give them out.
            m_decoders.erase(index);
        }
    }
    FakeDecoder* Decoder(int index) {
        auto it = m_decoders.find(index);
        return it == m_decoders.end() ? nullptr : it->second.get();
    }
    // Empties the log as it returns it, so each call gives just the entries since the last one.
    std::string TakeLog() { return std::exchange(m_log, std::string()); }
    // A nonzero refuseLayout makes both split calls return -1, with the layout unchanged and
    // nothing logged. zoomed is -1 while no cell is zoomed.
    int rows = 0, cols = 0, special = 0, zoomed = -1, refuseLayout = 0, playMode = 0;
    bool closed = false;

    int Create(HWND parent, const RECT*, UINT) override {
        m_widget = new QWidget(WidgetFromHandle(parent));
        // The surfaces are children of the widget and die with it, so the vector's raw pointers
        // are valid only while m_widget is set.
        for (int i = 0; i < kPool; ++i) m_surfaces.push_back(new QWidget(m_widget));
        return 0;
    }
    QWidget* GetWnd() override { return m_widget; }
    HWND SetNotifyWnd(HWND window) override { return std::exchange(m_notify, window); }
    void SetNotifyMsg(UINT msg) override { m_notifyMsg = msg; }
    int SetSplit(int r, int c, BOOL notify) override {
        if (refuseLayout) return -1;
        rows = r, cols = c, special = 0;
        Log("SetSplit " + std::to_string(r) + "x" + std::to_string(c) + " " + std::to_string(notify));
        return 0;
    }
    int SetSpecialSplit(int type, BOOL notify) override {
        if (refuseLayout) return -1;
        special = type;
        Log("SetSpecialSplit " + std::to_string(type) + " " + std::to_string(notify));
        return 0;
    }
    int GetWindowCount(BOOL withPool) override {
        // SetSplit(2, 2) gives 4 windows. Special layout 1 then gives 6, though rows and cols keep
        // their 2, and the next SetSplit resets special to 0.
        const int active = special == 1 ? 6 : rows * cols;
        return withPool ? kPool : active;
    }
    int GetTotalWindowCount() override { return kPool; }
    HWND GetVideoHwnd(int index) override {
        // Checks m_widget because the surfaces are gone once it is null; a bad index also gives
        // null.
        return index >= 0 && index < kPool && m_widget ? WindowHandle(m_surfaces[index]) : nullptr;
    }
    BOOL IsToolStripShown() override { return TRUE; }
    BOOL IsLargeWindow(int cell) override { return zoomed == cell || (special == 1 && cell == 0); }
    int GetZoomedCell() override { return zoomed; }
    void ZoomCell(BOOL on, int cell) override { zoomed = on ? cell : -1; }
    void ReserveWindows(int count) override { Log("ReserveWindows " + std::to_string(count)); }
    void FlashWindowFrame(int index) override { Log("Flash " + std::to_string(index)); }
    int SetWndMouseMode(int cell, int mode) override {
        Log("MouseMode " + std::to_string(cell) + "=" + std::to_string(mode));
        return 0;
    }
    int PlayWindow(int index, const ZPlayChannelInfo* info, const char* text1, const char*, ZPlayCtrlEventProc, void*,
                   BOOL) override {
        // Leaves no log entry, unlike StopWindow; a test sees the start through IsPlaying or
        // Decoder. A null info is stored as a zeroed record.
        SetPlaying(index, true, info, text1);
        return 0;
    }
    int StopWindow(int index) override {
        Log("StopWindow " + std::to_string(index));
        m_decoders.erase(index);
        return 0;
    }
    int StopAll(BOOL final) override {
        Log("StopAll " + std::to_string(final));
        m_decoders.clear();
        return 0;
    }
    IZevoPlayCtrl* GetDecoderByHwnd(HWND surface) override {
        for (auto& [index, decoder] : m_decoders) {
            if (GetVideoHwnd(index) == surface) {
                // The caller gets its own reference and has to release it, here as in GetDecoder.
                decoder->AddRef();
                return decoder.get();
            }
        }
        return nullptr;
    }
    IZevoPlayCtrl* GetDecoder(int index) override {
        FakeDecoder* decoder = Decoder(index);
        if (decoder) decoder->AddRef();
        return decoder;
    }
    int GetWndTexts(int index, std::string* text1, std::string* text2) override {
        if (!Decoder(index)) return -1;
        *text1 = m_texts[index];
        text2->clear();
        return 0;
    }
    int GetChannelInfo(int index, ZPlayChannelInfo* out) override {
        if (!Decoder(index)) return -1;
        *out = m_infos[index];
        return 0;
    }
    int IsPlaying(int index) override { return Decoder(index) ? 1 : 0; }
    int SwitchStreamLevel(int index, int level) override {
        Log("Level " + std::to_string(index) + "=" + std::to_string(level));
        return 0;
    }
    int SetWndSound(int index, int mute) override {
        Log("Sound " + std::to_string(index) + "=" + std::to_string(mute));
        // The call is logged for a silent window too, but the mute value is kept only where a
        // decoder exists.
        if (FakeDecoder* decoder = Decoder(index)) decoder->mute = mute;
        return 0;
    }
    int SetPlayMode(int index, int mode) override {
        Log("PlayMode " + std::to_string(index) + "=" + std::to_string(mode));
        // One value serves all windows: after SetPlayMode(2, 1), GetPlayMode(0) also gives 1 if
        // window 0 plays.
        playMode = mode;
        return 0;
    }
    int GetPlayMode(int index) override { return Decoder(index) ? playMode : -1; }

    QPointer<QWidget> m_widget;
    std::vector<QWidget*> m_surfaces;
    HWND m_notify = nullptr;
    UINT m_notifyMsg = 0;

private:
    void Log(const std::string& line) { m_log += line + ";"; }
    std::map<int, std::unique_ptr<FakeDecoder>> m_decoders;
    std::map<int, ZPlayChannelInfo> m_infos;
    std::map<int, std::string> m_texts;
    std::string m_log;
};
