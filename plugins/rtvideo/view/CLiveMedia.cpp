/*
 * Makes snapshots and recordings of single windows and keeps the record button and toasts in step
 * with them. The actions borrow the decoder through the view's WithDecoder, and the file name is
 * built inside that callback from the folder, the time and the channel number. Results come back
 * separately through OnSnapshotWritten and OnRecordEvent, which show the titles cached by
 * LoadTitles. ShowRecordButton needs the images loaded by AddCellToolButtons, so both loaders have
 * to run before the first event.
 */
#include "plugins/rtvideo/view/CLiveMedia.h"

#include "common/DebugPrintf.h"
#include "common/LocalTime.h"
#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "controls/SkinImage.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/UserRights.h"
#include "plugins/kit/CMediaFileNamer.h"
#include "plugins/kit/MediaFolders.h"
#include "plugins/kit/MediaSettings.h"
#include "plugins/rtvideo/view/CellToolButtons.h"
#include "plugins/rtvideo/view/ILiveMediaView.h"
#include "plugins/rtvideo/view/LiveRights.h"
#include "xml/ICuConfig.h"

namespace {
constexpr const char* kMediaSection = "realtime";

// One button over a video cell: its command, the number of its tip, and the skin names of its
// normal and its highlighted picture.
struct CellToolButton {
    UINT command;
    UINT tip;
    const char* normal;
    const char* hot;
};
// Record, snapshot, talk, digital zoom, left to right.
constexpr CellToolButton kCellToolButtons[] = {
    {kToolRecord, 1301, "cu_tool_camera", "cu_sel_tool_camera"},
    {kToolSnapshot, 1302, "cu_tool_photo", "cu_sel_tool_photo"},
    {kToolTalk, 1303, "cu_tool_talk", "cu_sel_tool_talk"},
    {kToolZoom, 1304, "cu_tool_zoom", "cu_sel_tool_zoom"},
};

// For "cu_tool_photo" this gives "realtime\cu_tool_photo.jpg".
std::string CellSkinName(const char* name) { return std::string("realtime\\") + name + ".jpg"; }

}  // namespace

CLiveMedia::CLiveMedia(ILiveMediaView& view) : m_view(view), m_namer(std::make_unique<CMediaFileNamer>()) {}

CLiveMedia::~CLiveMedia() = default;

void CLiveMedia::AddCellToolButtons() {
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (!playWnd) return;
    // These two stay in members because ShowRecordButton swaps them later; the pictures loaded in
    // the loop are needed only for the call that adds the button.
    LoadSkinImage(CellSkinName("cu_tool_camera"), m_toolCamera);
    LoadSkinImage(CellSkinName("cu_sel_tool_camera"), m_toolCameraSelected);
    // The record picture's width sets the spacing for the whole row: at 24 pixels the step is 35
    // and the buttons stand at 8, 43, 78 and 113.
    const int step = m_toolCamera.width() + 11;
    int x = 8;
    for (const CellToolButton& button : kCellToolButtons) {
        QImage normal, hot;
        LoadSkinImage(CellSkinName(button.normal), normal);
        LoadSkinImage(CellSkinName(button.hot), hot);
        playWnd->AddToolButton(button.command, button.tip, x, -5, normal, &hot, 0);
        x += step;
    }
}

// The leading :: reaches the free function, which this method's own name would otherwise hide.
void CLiveMedia::EnsureMediaFolders() { ::EnsureMediaFolders(m_view.Config(), GetModuleDirectory()); }

bool CLiveMedia::RequireMediaRight() {
    return RequireRight(m_view, m_view, kRightLocalMedia, m_view.ViewWidget()->parentWidget());
}

// The number is the last two characters of the channel id, so an id ending in "05" gives 5, and
// one shorter than two characters gives 0. Because 0 can thus belong to a real channel, `known`
// tells whether there was a channel at all.
int CLiveMedia::ChannelNumberOf(int index, bool* known) {
    ZPlayChannelInfo info{};
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    *known = playWnd && playWnd->GetChannelInfo(index, &info) == 0;
    if (!*known) return 0;
    const std::string channelId = TextFromField(info.channelId, sizeof(info.channelId));
    return channelId.size() >= 2 ? StrToInt(channelId.substr(channelId.size() - 2).c_str()) : 0;
}

int CLiveMedia::Snapshot(int index) {
    if (!RequireMediaRight()) return 0;
    CWaitCursor wait;
    int result = 0;
    ICuConfig* config = m_view.Config();
    const auto write = [&](IZevoPlayCtrl& decoder, HWND surface) {
        const std::string folder = MediaFolder(config, "photo_path", GetModuleDirectory());
        // Read at every snapshot, so a changed setting counts from the next picture on. Without a
        // configuration each key is answered with a null pointer.
        const MediaSettings settings = ReadMediaSettings(
            [config](const char* key) { return config ? config->GetValue(kMediaSection, key) : nullptr; });
        bool known = false;
        const int channel = ChannelNumberOf(index, &known);
        if (!known) return;
        const std::string path = m_namer->Next(folder, LocalNow(), "IMG", channel, settings.jpeg ? "jpg" : "bmp");
        decoder.GetImage(surface, path.c_str());
        result = 1;
    };
    // WithDecoder returns false both for a token that was not free and for a window without a
    // decoder; this flag tells the two apart.
    bool tokenHeld = false;
    const bool hadDecoder = m_view.WithDecoder(index, write, &tokenHeld);
    // A window without a decoder counts as done once its token was free: nothing to write, nothing to report.
    return hadDecoder ? result : tokenHeld ? 1 : 0;
}

int CLiveMedia::StartWindowRecord(int index) {
    if (!RequireMediaRight()) return 0;
    CWaitCursor wait;
    int result = 0;
    ICuConfig* config = m_view.Config();
    m_view.WithDecoder(index, [&](IZevoPlayCtrl& decoder, HWND surface) {
        const std::string folder = MediaFolder(config, "rec_path", GetModuleDirectory());
        bool known = false;
        const int channel = ChannelNumberOf(index, &known);
        // Leaves only the callback; the result is still 0, so the caller sees that no recording
        // began.
        if (!known) return;
        const MediaSettings settings = ReadMediaSettings(
            [config](const char* key) { return config ? config->GetValue(kMediaSection, key) : nullptr; });
        const std::string name = m_namer->Next(folder, LocalNow(), "REC", channel, "");
        const int32_t code =
            decoder.StartWndRecord(name.c_str(), settings.limitType, settings.limit, settings.format, surface);
        // Any code but 0 is a refusal by the decoder. It goes to the debug output, and the caller
        // just gets 0.
        if (code != 0) {
            DebugPrintf("StartRecordVideo fail [%d]\n", code);
            return;
        }
        result = 1;
    });
    return result;
}

// Unlike the start, this asks for no right, so an operator without it can still end a running
// recording.
int CLiveMedia::StopWindowRecord(int index) {
    CWaitCursor wait;
    return m_view.WithDecoder(index, [](IZevoPlayCtrl& decoder, HWND surface) { decoder.StopWndRecord(surface); }) ? 1
                                                                                                                   : 0;
}

// The decoder itself is asked whether it records, so the toggle is right even when a recording
// ended without the operator. A window without a decoder is left alone.
void CLiveMedia::ToggleWindowRecord(int index) {
    CWaitCursor wait;
    bool recording = false;
    // The token is given back before the start or stop takes it again.
    if (!m_view.WithDecoder(
            index, [&](IZevoPlayCtrl& decoder, HWND surface) { recording = decoder.IsWndRecording(surface) != 0; }))
        return;
    if (recording)
        StopWindowRecord(index);
    else
        StartWindowRecord(index);
}

// The titles are fetched ahead so that the event handlers need no text lookup; events that come
// before this call show empty titles.
void CLiveMedia::LoadTitles() {
    m_photoTitle = m_view.Text("msg", "msg_photo");
    m_recordTitle = m_view.Text("msg", "msg_record");
    m_stopRecordTitle = m_view.Text("msg", "msg_stoprecord");
}

void CLiveMedia::OnSnapshotWritten(const std::wstring& file) { m_view.ShowToast(m_photoTitle, file, 1, file, 0); }

void CLiveMedia::OnRecordEvent(HWND surface, bool started, const std::wstring& file) {
    m_view.ShowToast(started ? m_recordTitle : m_stopRecordTitle, file, 1, file, 0);
    // May be called from the thread that reports the event, since ShowRecordButton moves itself to
    // the user-interface thread.
    ShowRecordButton(surface, started);
}

void CLiveMedia::ShowRecordButton(HWND surface, bool recording) {
    if (!IsUiThread()) {
        // Recordings end on the feeding thread: the button is the user-interface thread's.
        m_view.PostToView([this, surface, recording] { ShowRecordButton(surface, recording); });
        return;
    }
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    // Checked on the user-interface thread, because the view may have begun to close while a
    // posted call was waiting.
    if (!playWnd || m_view.IsClosing()) return;
    const int total = playWnd->GetWindowCount(TRUE);
    for (int i = 0; i < total; ++i) {
        if (playWnd->GetVideoHwnd(i) != surface) continue;
        // While recording, both pictures are the selected one, so the button looks the same with
        // and without the highlight; otherwise the plain camera returns as the normal picture.
        const QImage& normal = recording ? m_toolCameraSelected : m_toolCamera;
        playWnd->SetWndToolButtonImage(i, kToolRecord, &normal, &m_toolCameraSelected);
    }
}

std::wstring CLiveMedia::RecordTooltip(int index) {
    // Stays false when the decoder cannot be had, so the tip then offers to record.
    bool recording = false;
    m_view.WithDecoder(index,
                       [&](IZevoPlayCtrl& decoder, HWND surface) { recording = decoder.IsWndRecording(surface) != 0; });
    return m_view.Text(kMediaSection, recording ? "tool_recording" : "tool_record");
}
