/*
 * Fills the cell's main menu and its three submenus in one pass, from facts the caller gathered
 * beforehand; nothing here queries the window or runs a command. One flag, whether the decoder is
 * usable, greys the items that work on the picture and also masks the other facts, so a stale fact
 * can't show a check mark or a stop item. Items are only appended, so a second call on the same
 * menus would repeat them.
 */
#include "plugins/rtvideo/view/LiveContextMenu.h"

namespace {

// Grey and check are independent bits: Flags(false, true) gives a greyed item that still carries
// its mark, so callers mask the check with the usable flag themselves.
UINT Flags(bool enabled, bool checked = false) {
    return MF_STRING | (enabled ? 0 : MF_GRAYED) | (checked ? MF_CHECKED : 0);
}

}  // namespace

void BuildLiveContextMenu(LiveContextMenu& m, const LiveMenuFacts& facts, const LiveMenuText& text) {
    auto rt = [&](const char* key) { return text("realtime", key); };
    const bool usable = facts.decoderUsable;

    m.menu.AppendMenu(MF_STRING, kCmdStopPreview, rt("stop_preview"));

    // Aspect modes 0-3 and play modes 0-2, in menu order; unknown greys them all.
    const UINT scaleIds[] = {kCmdScreenFull, kCmdScreenNormal, kCmdScreenWide1, kCmdScreenWide2};
    const char* scaleKeys[] = {"screen_full", "screen_normal", "screen_wide1", "screen_wide2"};
    // With rateMode 2 all four items are enabled and screen_wide1 is checked; with -1 no index
    // matches, so none is checked either.
    const bool scaleKnown = usable && facts.rateMode != -1;
    for (int i = 0; i < 4; ++i)
        m.scale.AppendMenu(Flags(scaleKnown, usable && facts.rateMode == i), scaleIds[i], rt(scaleKeys[i]));
    m.menu.AppendMenu(Flags(usable), m.scale, rt("showscale"));

    const UINT modeIds[] = {kCmdPlayRealtime, kCmdPlayDelay, kCmdPlaySmooth};
    const char* modeKeys[] = {"pm_realtime", "pm_delay", "pm_smooth"};
    const bool modeKnown = usable && facts.playMode != -1;
    for (int i = 0; i < 3; ++i)
        m.playMode.AppendMenu(Flags(modeKnown, usable && facts.playMode == i), modeIds[i], rt(modeKeys[i]));
    m.menu.AppendMenu(Flags(usable), m.playMode, rt("play_mode"));

    m.menu.AppendMenu(MF_SEPARATOR);
    m.audio.AppendMenu(Flags(usable, usable && facts.muted), kCmdAudioFilter, rt("filter"));
    m.menu.AppendMenu(Flags(usable), m.audio, rt("audio_set"));
    m.menu.AppendMenu(Flags(usable), kCmdVideoCapture, rt("video_capture"));
    // Start and stop share one place in the menu. Without a usable decoder the greyed start item
    // shows, even if the window records.
    if (usable && facts.recording)
        m.menu.AppendMenu(Flags(usable), kCmdStopRecord, rt("stopRecord"));
    else
        m.menu.AppendMenu(Flags(usable), kCmdStartRecord, rt("startRecord"));

    if (usable && facts.talking) {
        m.menu.AppendMenu(MF_STRING, kCmdStopTalk, rt("stop_talk"));
    } else {
        m.menu.AppendMenu(Flags(usable), kCmdStartTalk, rt("start_talk"));
    }

    m.menu.AppendMenu(MF_SEPARATOR);
    m.menu.AppendMenu(Flags(usable), kCmdPtzDialog, rt("PTZ_control"));
    m.menu.AppendMenu(Flags(usable && facts.tavChannel), kCmd3DPositioning, rt("ptz_3dctrl"));

    m.menu.AppendMenu(MF_SEPARATOR);
    m.menu.AppendMenu(Flags(usable), kCmdDigitalZoom, rt("digital_zoom"));
    m.menu.AppendMenu(Flags(usable), kCmdVideoPos, rt("video_pos"));

    m.menu.AppendMenu(MF_SEPARATOR);
    m.menu.AppendMenu(Flags(usable), kCmdVideoParam, rt("video_param"));
    m.menu.AppendMenu(MF_SEPARATOR);
    // The decode wall item is listed but stays greyed whatever the decoder's state.
    if (facts.cmsVerType == 0) {
        m.menu.AppendMenu(Flags(false), kCmdDecodeWall, rt("decode_wall"));
        m.menu.AppendMenu(Flags(usable), kCmdEMapPreview, rt("e_map"));
    }
    m.menu.AppendMenu(MF_SEPARATOR);
    // The tour plan and stop all don't depend on the clicked window's decoder, so they stay
    // enabled.
    m.menu.AppendMenu(MF_STRING, kCmdTourPlan, rt("cycle_plan"));
    m.menu.AppendMenu(MF_SEPARATOR);
    m.menu.AppendMenu(MF_STRING, kCmdStopAll, rt("stop_all"));
    if (facts.fullScreen) m.menu.AppendMenu(MF_STRING, kCmdExitFullScreen, text("public", "p_ExitFull"));
}
