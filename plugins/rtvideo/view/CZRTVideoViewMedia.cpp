// The live view's recordings, snapshots and channel dialogs of one window:
// tool-strip buttons, media folders and names, the record button's pictures.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <sys/stat.h>

#include <ctime>

#include "common/DebugPrintf.h"
#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "controls/CAlphaWndCluster.h"
#include "controls/SkinImage.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/kit/CMediaFileNamer.h"
#include "plugins/kit/MediaFolders.h"
#include "plugins/kit/MediaSettings.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/view/CVideoPosDlg.h"
#include "plugins/rtvideo/view/CVideoZoomDlg.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "xml/ICuConfig.h"

namespace {
constexpr const char* kMediaSection = "realtime";

// One button of the strip: the command it sends, its tip and its two pictures, named without
// folder or extension.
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

// Turns "cu_tool_photo" into "realtime\cu_tool_photo.jpg".
std::string CellSkinName(const char* name) { return std::string("realtime\\") + name + ".jpg"; }


// Centres a top-level dialog on the screen it is on.
void CentreOnScreen(QWidget& dialog) {
    QScreen* screen = dialog.screen() != nullptr ? dialog.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // Half the dialog's size is taken off the centre: a 400 by 300 dialog on a 1920 by 1040 area
    // at the origin lands at 759, 369.
    dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}
}  // namespace

void CZRTVideoView::AddCellToolButtons() {
    if (!m_playWnd) return;
    // These two pictures are kept as members because ShowRecordButton swaps them later. They are
    // loaded first since the button spacing comes from the picture's width.
    LoadSkinImage(CellSkinName("cu_tool_camera"), m_toolCamera);
    LoadSkinImage(CellSkinName("cu_sel_tool_camera"), m_toolCameraSelected);
    // Leaves 11 pixels between buttons: a picture 20 wide puts them at 8, 39, 70 and 101.
    const int step = m_toolCamera.width() + 11;
    int x = 8;
    for (const CellToolButton& button : kCellToolButtons) {
        QImage normal, hot;
        LoadSkinImage(CellSkinName(button.normal), normal);
        LoadSkinImage(CellSkinName(button.hot), hot);
        m_playWnd->AddToolButton(button.command, button.tip, x, -5, normal, &hot, 0);
        x += step;
    }
}

// The second argument is ignored; the key, the configuration and the module's folder decide the
// result. The leading :: is needed because the member hides the free function of the same name.
std::string CZRTVideoView::MediaFolder(const char* key, const char* /*fallbackName*/) {
    return ::MediaFolder(m_config, key, GetModuleDirectory());
}

void CZRTVideoView::EnsureMediaFolders() { ::EnsureMediaFolders(m_config, GetModuleDirectory()); }

// When the right is missing the user has already been told, so callers simply return.
bool CZRTVideoView::RequireRight(const char* right) {
    std::string rights = m_rights;
    if (IsInSemicolonList(rights, right)) return true;
    ShowMessageBox(parentWidget(), Text("public", "p_right_control"), Text("public", "p_prompt"), MB_ICONEXCLAMATION);
    return false;
}

// Tells an unknown channel from channel number 0 through `known`, which must not be null.
int CZRTVideoView::ChannelNumberOf(int index, bool* known) {
    ZPlayChannelInfo info{};
    *known = m_playWnd && m_playWnd->GetChannelInfo(index, &info) == 0;
    if (!*known) return 0;
    const std::string channelId = TextFromField(info.channelId, sizeof(info.channelId));
    // The number is the last two characters of the channel id: an id ending in 12 gives 12. An id
    // shorter than two characters gives 0 but still counts as known.
    return channelId.size() >= 2 ? StrToInt(channelId.substr(channelId.size() - 2).c_str()) : 0;
}

// Returns 1 once the decoder has been asked for the picture, and 0 when the right, the decoder or
// the channel information is missing. The right is checked before the wait cursor appears, so the
// message box is not shown under it.
int CZRTVideoView::Snapshot(int index) {
    if (!RequireRight("0")) return 0;
    CWaitCursor wait;
    int result = 0;
    WithDecoder(index, [&](IZevoPlayCtrl& decoder, HWND surface) {
        const std::string folder = MediaFolder("photo_path", "photo");
        const MediaSettings settings = ReadMediaSettings(
            [this](const char* key) { return m_config ? m_config->GetValue(kMediaSection, key) : nullptr; });
        bool known = false;
        const int channel = ChannelNumberOf(index, &known);
        // Leaves only the lambda; `result` stays 0 and becomes the method's answer.
        if (!known) return;
        const std::string path = m_mediaNamer->Next(folder, LocalNow(), "IMG", channel, settings.jpeg ? "jpg" : "bmp");
        decoder.GetImage(surface, path.c_str());
        result = 1;
    });
    return result;
}

int CZRTVideoView::StartWindowRecord(int index) {
    if (!RequireRight("0")) return 0;
    CWaitCursor wait;
    int result = 0;
    WithDecoder(index, [&](IZevoPlayCtrl& decoder, HWND surface) {
        const std::string folder = MediaFolder("rec_path", "record");
        bool known = false;
        const int channel = ChannelNumberOf(index, &known);
        if (!known) return;
        const MediaSettings settings = ReadMediaSettings(
            [this](const char* key) { return m_config ? m_config->GetValue(kMediaSection, key) : nullptr; });
        // The name is made without an extension, unlike a snapshot's; the format goes to the
        // decoder as a separate argument.
        const std::string name = m_mediaNamer->Next(folder, LocalNow(), "REC", channel, "");
        const int32_t code =
            decoder.StartWndRecord(name.c_str(), settings.limitType, settings.limit, settings.format, surface);
        // Any non-zero code is a failure: it is logged and the method returns 0.
        if (code != 0) {
            DebugPrintf("StartRecordVideo fail [%d]\n", code);
            return;
        }
        result = 1;
    });
    return result;
}

// Needs no right, unlike the start. The result 1 says that the decoder was reached, not that a
// recording was running.
int CZRTVideoView::StopWindowRecord(int index) {
    CWaitCursor wait;
    return WithDecoder(index, [](IZevoPlayCtrl& decoder, HWND surface) { decoder.StopWndRecord(surface); }) ? 1 : 0;
}

// Asks the decoder itself whether it is recording instead of keeping a flag here, so a recording
// that ended by itself is seen as stopped. A window without a decoder is left alone.
void CZRTVideoView::ToggleWindowRecord(int index) {
    CWaitCursor wait;
    bool recording = false;
    // The token is given back before the start or stop takes it again.
    if (!WithDecoder(index,
                     [&](IZevoPlayCtrl& decoder, HWND surface) { recording = decoder.IsWndRecording(surface) != 0; }))
        return;
    if (recording)
        StopWindowRecord(index);
    else
        StartWindowRecord(index);
}

void CZRTVideoView::ShowRecordButton(HWND surface, bool recording) {
    if (!IsUiThread()) {
        // Recordings end on the feeding thread: the button is the user-interface thread's.
        QPointer<CZRTVideoView> view(this);
        // The call may run after the view is gone; the guarded pointer is then null and the call
        // does nothing. Otherwise the method runs again, this time on the right thread.
        PostToUiThread([view, surface, recording] {
            if (view) view->ShowRecordButton(surface, recording);
        });
        return;
    }
    if (!m_playWnd || m_closing) return;
    const int total = m_playWnd->GetWindowCount(TRUE);
    for (int i = 0; i < total; ++i) {
        // Windows are matched by their video surface, since the caller knows no index.
        if (m_playWnd->GetVideoHwnd(i) != surface) continue;
        const QImage& normal = recording ? m_toolCameraSelected : m_toolCamera;
        // The hot picture is the selected one in both states; only the normal picture shows
        // whether a recording runs.
        m_playWnd->SetWndToolButtonImage(i, kToolRecord, &normal, &m_toolCameraSelected);
    }
}

// The decoder is not used in the callback: WithDecoder serves as the test that the window has one,
// and its token is held while the dialog attaches. Returns 0 if that fails.
int CZRTVideoView::OpenDigitalZoom(int index) {
    CWaitCursor wait;
    return WithDecoder(index,
                       [&](IZevoPlayCtrl&, HWND) {
                           // The dialog is made at first use and then attached to whichever window
                           // is asked for. In full screen it becomes a child of the play window
                           // instead of the view.
                           if (!m_zoomDlg) {
                               QWidget* parent = m_fullScreen && m_playWidget ? m_playWidget.data() : this;
                               m_zoomDlg = std::make_unique<CVideoZoomDlg>(parent);
                               m_zoomDlg->setToolTip(QString::fromStdWString(Text(kMediaSection, "zoomtip")));
                               CentreOnScreen(*m_zoomDlg);
                           }
                           m_zoomDlg->show();
                           m_zoomDlg->AttachWindow(m_playWnd, index);
                       })
               ? 1
               : 0;
}

// With flag 1 the channel is selected in the device tree, with other values its dialog is shown.
// Both first need the channel information and the window's texts to be readable.
int CZRTVideoView::ShowChannelInfo(int index, int flag) {
    ZPlayChannelInfo info{};
    std::string text1, text2;
    if (!m_playWnd || m_playWnd->GetChannelInfo(index, &info) != 0 ||
        m_playWnd->GetWndTexts(index, &text1, &text2) != 0)
        return 0;
    if (flag == 1) {
        LocateChannelOf(index);
        return 1;
    }
    if (!m_posDlg) {
        QWidget* parent = m_fullScreen && m_playWidget ? m_playWidget.data() : this;
        m_posDlg = std::make_unique<CVideoPosDlg>(m_language, parent);
        m_posDlg->SetButtonTexts(QString::fromStdWString(Text("public", "p_OK")),
                                 QString::fromStdWString(Text("public", "p_cancel")));
    }
    // Filled on every call, because the same dialog is used again for different windows.
    m_posDlg->SetChannelInfo(info, text1, text2);
    m_posDlg->show();
    CentreOnScreen(*m_posDlg);
    return 1;
}

// Reports a zoom only while the dialog is visible and zooming. On 0 just `window` is cleared;
// `render`, `count` and `areas` keep what the caller put there.
int CZRTVideoView::GetZoomState(HWND* window, int* count, HWND* render, RECT* areas) {
    if (!m_zoomDlg || !m_zoomDlg->isVisible() || !m_zoomDlg->IsZooming()) {
        if (window) *window = nullptr;
        return 0;
    }
    if (window) *window = WindowHandle(m_zoomDlg.get());
    if (render) *render = m_zoomDlg->RenderWindow();
    // `count` works both ways: on entry the room in `areas`, on return the number of areas. It
    // must be set before the call when `areas` is given; without `areas` it becomes 0.
    if (count) *count = areas ? m_zoomDlg->Editor()->GetAreas(areas, *count) : 0;
    return 1;
}

bool CZRTVideoView::GetDigitalZoom(HWND* render, RECT* area) {
    RECT first{0, 0, 0, 0};
    // Room for one rectangle, so at most the first zoom area is fetched. If none is reported,
    // `area` receives the zero rectangle and the result is still true.
    int count = 1;
    if (!GetZoomState(nullptr, &count, render, &first)) return false;
    if (area) *area = first;
    return true;
}
