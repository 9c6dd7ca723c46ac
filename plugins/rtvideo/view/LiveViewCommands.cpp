/*
 * Maps each command code to a handler through one constant table, which RunLiveCommand searches
 * from the top. Handlers keep no state: they reach the view's parts through the view they are
 * given and act on the window index passed along. Bottom-bar and splitter handlers ignore that
 * index, while most cell menu handlers need it. Related codes share a handler, which works out the
 * variant from the code itself, so the numbering of those codes matters.
 */
#include "plugins/rtvideo/view/LiveViewCommands.h"

#include "platform/ui/WaitCursor.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/models/CTourRunner.h"
#include "plugins/rtvideo/organ/OrganVideoSheet.h"
#include "plugins/rtvideo/view/CLive3DPositioning.h"
#include "plugins/rtvideo/view/CLiveChannelDialogs.h"
#include "plugins/rtvideo/view/CLiveMapPreview.h"
#include "plugins/rtvideo/view/CLiveMedia.h"
#include "plugins/rtvideo/view/CLivePictureDialog.h"
#include "plugins/rtvideo/view/CLivePtzDialog.h"
#include "plugins/rtvideo/view/CLiveRestore.h"
#include "plugins/rtvideo/view/CLiveTalk.h"
#include "plugins/rtvideo/view/CLiveTours.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"
#include "plugins/rtvideo/view/LiveViewLayout.h"

namespace {

using Handler = void (*)(CZRTVideoView& view, UINT id, int window);

// `run` is a plain function pointer, so the lambdas in the table can't capture anything; all they
// need must come through the three arguments.
struct LiveCommand {
    UINT id;
    Handler run;
};

// Button(0) is 3321 and Button(kPtzButton) is 3321 + 8 = 3329.
constexpr UINT Button(int index) { return static_cast<UINT>(kFirstBottomButtonId + index); }

void PickLayout(CZRTVideoView& view, UINT id, int) {
    // SetLayout takes the window count less one: code 3323 gives index 2, six windows, and so 5.
    // The index is not checked, so only the seven layout buttons may be bound to this handler.
    view.SetLayout(kLayoutWindowCounts[id - Button(0)] - 1, view.InterceptShow(), TRUE);
}

// Serves both stopping one window and stopping all. The dialogs, tours, PTZ and picture parameters
// let go of their channels before the windows are closed.
void StopWindows(CZRTVideoView& view, UINT id, int window) {
    // A closed window is not brought back at the next login.
    CWaitCursor wait;
    const bool all = id == kCmdStopAll;
    view.CloseChannelDialogs();
    if (all)
        view.Tours().Runner().StopAll();
    else
        view.Tours().Runner().StopWindow(window);
    view.Ptz().StopChannels();
    view.Picture().Unbind();  // the picture parameters follow no channel now
    // Here -1 stands for all windows, not for an unknown one.
    view.Restore().CloseWindows(TRUE, all ? -1 : window);
    view.Picture().TellSelection(-1);
}

void SetAspectMode(CZRTVideoView& view, UINT id, int window) {
    // The aspect mode goes to the decoder without the token, as the window's own setting.
    IVideoPlayWnd* playWnd = view.PlayWnd();
    if (!playWnd) return;
    // The aspect codes are not consecutive (32813, 32814, 32844, 32845), so the mode can't be had
    // by subtraction. Any code but the first three gives 3, which holds because the table binds
    // just these four.
    const int mode = id == kCmdScreenFull ? 0 : id == kCmdScreenNormal ? 1 : id == kCmdScreenWide1 ? 2 : 3;
    if (IZevoPlayCtrl* decoder = playWnd->GetDecoder(window)) {
        decoder->SetScreenScale(playWnd->GetVideoHwnd(window), mode);
        // GetDecoder hands out a reference that must be given back, also when the scale call
        // fails.
        decoder->Release();
    }
}

void SetPlayMode(CZRTVideoView& view, UINT id, int window) {
    if (IVideoPlayWnd* playWnd = view.PlayWnd()) {
        CWaitCursor wait;
        // Relies on the three play mode codes being consecutive and in mode order: 32864 - 32863 =
        // 1, the delay mode. Renumbering them would select the wrong mode.
        playWnd->SetPlayMode(window, static_cast<int>(id - kCmdPlayRealtime));
    }
}

// Reads the mute state from the decoder when the command runs, not from the menu's check mark:
// muted passes 0, otherwise 1.
void ToggleSound(CZRTVideoView& view, UINT, int window) {
    view.WithDecoder(
        window, [&](IZevoPlayCtrl& decoder, HWND) { view.PlayWnd()->SetWndSound(window, decoder.GetMute() ? 0 : 1); });
}

void OpenVideoParam(CZRTVideoView& view, UINT, int window) {
    ZPlayChannelInfo channel{};
    IVideoPlayWnd* playWnd = view.PlayWnd();
    // The channel is fetched before anything is closed, so a window without one leaves an open
    // picture dialog alone.
    if (!playWnd || playWnd->GetChannelInfo(window, &channel) != 0) return;
    // As from the device panel: the sheet may change the picture the picture dialog holds.
    view.ClosePictureDialog();
    if (COrganDevDlg* panel = view.Panel()) view.RunWithoutEscHotKey([&] { OpenVideoParamSheet(*panel, channel); });
}

// The first row with a matching code wins, so a code listed twice would never reach its second
// handler. kCmdDecodeWall has no row; its menu item is always greyed.
constexpr LiveCommand kCommands[] = {
    {Button(0), PickLayout},
    {Button(1), PickLayout},
    {Button(2), PickLayout},
    {Button(3), PickLayout},
    {Button(4), PickLayout},
    {Button(5), PickLayout},
    {Button(6), PickLayout},
    {kSplitterButtonId, [](CZRTVideoView& view, UINT, int) { view.ToggleOrganPanel(); }},
    {Button(kLocalSettingsButton), [](CZRTVideoView& view, UINT, int) { view.OpenLocalSettings(); }},
    {Button(kPtzButton), [](CZRTVideoView& view, UINT, int) { view.Ptz().Open(); }},
    {Button(kPictureButton), [](CZRTVideoView& view, UINT, int) { view.Picture().Open(); }},
    {Button(kFullScreenButton), [](CZRTVideoView& view, UINT, int) { view.EnterFullScreen(); }},
    {Button(kToursButton), [](CZRTVideoView& view, UINT, int) { view.Tours().OpenConfig(); }},
    {Button(kTalkManageButton), [](CZRTVideoView& view, UINT, int) { view.Talk().OpenManager(); }},
    {kCmdPtzDialog, [](CZRTVideoView& view, UINT, int) { view.Ptz().Open(); }},
    {kCmdStartTalk, [](CZRTVideoView& view, UINT, int window) { view.Talk().Start(window); }},
    {kCmdStopTalk, [](CZRTVideoView& view, UINT, int window) { view.Talk().Stop(window); }},
    {kCmd3DPositioning, [](CZRTVideoView& view, UINT, int window) { view.Positioning().Start(window); }},
    {kCmdUndo3D, [](CZRTVideoView& view, UINT, int) { view.Positioning().Undo(); }},
    {kCmdExit3D, [](CZRTVideoView& view, UINT, int) { view.Positioning().Exit(); }},
    {kCmdTourPlan, [](CZRTVideoView& view, UINT, int) { view.Tours().OpenPlan(); }},
    {kCmdStopPreview, StopWindows},
    {kCmdStopAll, StopWindows},
    {kCmdScreenFull, SetAspectMode},
    {kCmdScreenNormal, SetAspectMode},
    {kCmdScreenWide1, SetAspectMode},
    {kCmdScreenWide2, SetAspectMode},
    {kCmdPlayRealtime, SetPlayMode},
    {kCmdPlayDelay, SetPlayMode},
    {kCmdPlaySmooth, SetPlayMode},
    {kCmdAudioFilter, ToggleSound},
    {kCmdVideoParam, OpenVideoParam},
    {kCmdEMapPreview, [](CZRTVideoView& view, UINT, int window) { view.MapPreview().Open(window); }},
    {kCmdVideoCapture, [](CZRTVideoView& view, UINT, int window) { view.Media().Snapshot(window); }},
    {kCmdStartRecord, [](CZRTVideoView& view, UINT, int window) { view.Media().StartWindowRecord(window); }},
    {kCmdStopRecord, [](CZRTVideoView& view, UINT, int window) { view.Media().StopWindowRecord(window); }},
    {kCmdDigitalZoom, [](CZRTVideoView& view, UINT, int window) { view.ChannelDialogs().OpenDigitalZoom(window); }},
    {kCmdVideoPos, [](CZRTVideoView& view, UINT, int window) { view.ChannelDialogs().ShowChannelInfo(window, 0); }},
    {kCmdExitFullScreen, [](CZRTVideoView& view, UINT, int) { view.ExitFullScreen(); }},
};

}  // namespace

// True means that a handler ran, not that it succeeded: handlers return nothing and may give up
// quietly.
bool RunLiveCommand(CZRTVideoView& view, UINT id, int window) {
    for (const LiveCommand& command : kCommands) {
        if (command.id != id) continue;
        command.run(view, id, window);
        return true;
    }
    return false;
}
