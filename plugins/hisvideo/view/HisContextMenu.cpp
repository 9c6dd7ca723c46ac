/*
 * Fills the menus for one cell purely from the facts passed in, greying what the cell cannot do at
 * the moment. Items are only appended, so the three menus must come in empty; a second call on the
 * same struct would double them.
 */
#include "plugins/hisvideo/view/HisContextMenu.h"

namespace {
UINT Flags(bool enabled, bool checked = false) {
    return MF_STRING | (enabled ? 0 : MF_GRAYED) | (checked ? MF_CHECKED : 0);
}
}  // namespace

void BuildHisContextMenu(HisContextMenu& m, const HisMenuFacts& facts, const HisMenuText& text) {
    auto rt = [&](const char* key) { return text("realtime", key); };
    auto his = [&](const char* key) { return text("history", key); };
    const bool session = facts.hasSession;

    m.menu.AppendMenu(MF_STRING, kCmdCloseRecord, his("rec_close"));
    m.menu.AppendMenu(MF_SEPARATOR);
    const char* scaleKeys[] = {"screen_full", "screen_normal", "screen_wide1", "screen_wide2"};
    // An unknown scale greys all four items. With scale 2, the third item is checked and has id
    // 32788 + 2 = 32790.
    const bool scaleKnown = session && facts.scale >= 0;
    for (int i = 0; i < 4; ++i)
        m.scale.AppendMenu(Flags(scaleKnown, scaleKnown && facts.scale == i), kCmdScaleFull + i, rt(scaleKeys[i]));
    m.menu.AppendMenu(Flags(session), m.scale, rt("showscale"));
    const bool soundKnown = session && facts.sound >= 0;
    // The label names the action, not the state: sound 1 offers close_sound, 0 offers open_sound,
    // and -1 shows open_sound greyed.
    m.menu.AppendMenu(Flags(soundKnown), kCmdSound, his(soundKnown && facts.sound != 0 ? "close_sound" : "open_sound"));
    m.menu.AppendMenu(Flags(session), kCmdZoom, rt("digital_zoom"));
    m.menu.AppendMenu(Flags(session), kCmdSnapshot, rt("video_capture"));
    if (session && facts.clipping)
        m.menu.AppendMenu(MF_STRING, kCmdStopClip, rt("stop_clip"));
    else
        m.menu.AppendMenu(Flags(session), kCmdStartClip, rt("video_clip"));
    m.other.AppendMenu(Flags(facts.hasExtra, facts.hasExtra && facts.continuePlay), kCmdContinuePlay,
                       his("continue_play"));
    m.menu.AppendMenu(MF_STRING, m.other, his("other_set"));
    m.menu.AppendMenu(MF_SEPARATOR);
    m.menu.AppendMenu(MF_STRING, kCmdStopAllRecords, rt("stop_all"));
}
