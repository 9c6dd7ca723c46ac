// The live view's talk with the device of one window (tool button 1403, menu
// 32819 and 32820), the talking window's button mark, and the media URL the
// talk manager asks for.
#include <cstring>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/SkinImage.h"
#include "device/IDeviceConfig.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/dialogs/CTalkManageDlg.h"
#include "plugins/rtvideo/models/TalkAddress.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/talk/CVoiceIntercom.h"
#include "plugins/rtvideo/view/CMyLayerWnd.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"

namespace {

constexpr UINT kTalkButton = 1403;
// These two StartIntercom results leave the current talking window marked; any other result,
// success included, clears the old mark.
constexpr int kTalkAlreadyRunning = 4010;
constexpr int kTalkNoObject = 4008;

}  // namespace

// Works from the surface, not an index, because surfaces can move between windows while a talk
// runs. A surface that no window holds now is ignored.
void CZRTVideoView::MarkTalkButton(HWND surface, bool talking) {
    if (!m_playWnd || !surface) return;
    // The pictures are loaded at the first marking and kept; only the normal one is tested, as
    // both load together.
    if (m_talkNormal.isNull()) {
        LoadSkinImage("realtime\\cu_tool_talk.jpg", m_talkNormal);
        LoadSkinImage("realtime\\cu_sel_tool_talk.jpg", m_talkSelected);
    }
    const int total = m_playWnd->GetTotalWindowCount();
    for (int i = 0; i < total; ++i) {
        if (m_playWnd->GetVideoHwnd(i) != surface) continue;
        m_playWnd->SetWndToolButtonImage(i, kTalkButton, talking ? &m_talkSelected : &m_talkNormal, &m_talkSelected);
        return;
    }
}

// Returns 0 when `answer` holds a URL answer, -1 without a device configuration, else the code of
// GetMediaURL. Without a command connection the server field stays zeroed.
int CZRTVideoView::FillTalkRequest(const std::string& channelId, const std::string& domainId,
                                   const std::string& domainPath, ZMediaUrlAnswer* answer) {
    ZMediaUrlRequest request{};
    request.connectMode = 1;
    CopyTextToField(request.guId, sizeof request.guId, channelId.c_str());
    CopyTextToField(request.domainId, sizeof request.domainId, domainId.c_str());
    CopyTextToField(request.route, sizeof request.route, domainPath.c_str());
    if (m_command) m_command->GetServer(request.cmsIp, sizeof request.cmsIp);
    if (!m_devConfig) return -1;
    // The configuration object is a member shared by all requests, so it is attached to this
    // domain and session before each query.
    m_devConfig->Attach(m_command, "", domainId.c_str(), m_sessionId.c_str());
    return m_devConfig->GetMediaURL(&request, answer);
}

int CZRTVideoView::GetDeviceMediaUrl(const std::string& deviceId, const std::string& domainId,
                                     const std::string& domainPath, ZMediaUrlAnswer* answer) {
    // A 24-character device id plus the 8-character suffix makes 32, which the cut to 31 below
    // shortens by one, ending in "-AV-0-0". A shorter id keeps the whole suffix.
    const std::string channelId = StrLeft(deviceId, 24) + "-AV-0-00";
    return FillTalkRequest(StrLeft(channelId, 31), domainId, domainPath, answer);
}

// Returns 1 when the talk runs with this window marked, else 0. Only a failure of the intercom
// itself is shown to the operator; the earlier checks give up silently.
int CZRTVideoView::StartTalk(int index) {
    if (!m_intercom || !m_linkUp || !m_playWnd) return 0;
    CWaitCursor wait;
    const HWND surface = m_playWnd->GetVideoHwnd(index);
    // Held until the function returns, so the URL lookup and the intercom start both happen under
    // the token.
    DecoderTokenHold token(m_tokens, surface);
    if (!token.Held()) return 0;
    ZPlayChannelInfo channel{};
    if (m_playWnd->GetChannelInfo(index, &channel) != 0) return 0;
    const std::string domainId = TextFromField(channel.domainId, sizeof channel.domainId);
    if (domainId != m_domainId) return 0;  // talk stays inside the login's domain
    const std::string channelId = TextFromField(channel.channelId, sizeof channel.channelId);
    // The same channel can be open in two windows. The talk then goes on without a restart and
    // only the mark moves to the window asked for.
    if (m_intercom->IsTalkingTo(channelId)) {
        if (m_talkingSurface != surface) {
            MarkTalkButton(m_talkingSurface, false);
            MarkTalkButton(surface, true);
            m_talkingSurface = surface;
        }
        return 1;
    }
    std::string url;
    // A channel with a nonzero connectType brings its own URL; for 0 the server is asked. If that
    // fails, the URL stays empty and the start is given up.
    if (channel.connectType != 0) {
        url = TextFromField(channel.url, sizeof channel.url);
    } else {
        ZMediaUrlAnswer answer{};
        if (FillTalkRequest(channelId, domainId, TextFromField(channel.domainRoute, sizeof channel.domainRoute),
                            &answer) == 0)
            url = TextFromField(answer.url, sizeof answer.url);
    }
    if (url.empty()) return 0;
    const int result = m_intercom->StartIntercom(TalkHostOfUrl(url), channelId,
                                                 TextFromField(channel.decoder, sizeof channel.decoder));
    // Say window A talks and a start on B fails: 4010 or 4008 leaves A marked, any other code
    // clears it. On success the old mark goes before the new one is set, so a restart in the same
    // window still ends up marked.
    if (result != kTalkAlreadyRunning && result != kTalkNoObject && m_talkingSurface) {
        MarkTalkButton(m_talkingSurface, false);
        m_talkingSurface = nullptr;
    }
    if (result != 0) {
        char text[128];
        std::snprintf(text, sizeof text, "%s[%d]", WideToUtf8(Text("Zerrcode", "Ztalkerr")).c_str(), result);
        ShowToast(Text("realtime", "start_talk"), Utf8ToWide(text), 0, L"", 0);
        return 0;
    }
    MarkTalkButton(surface, true);
    m_talkingSurface = surface;
    return 1;
}

// Stops nothing unless the given window is the talking one, so a stop for another window can't end
// the talk.
void CZRTVideoView::StopTalk(int index) {
    if (!m_playWnd || !m_talkingSurface || m_playWnd->GetVideoHwnd(index) != m_talkingSurface) return;
    StopRunningTalk();
}

void CZRTVideoView::StopRunningTalk() {
    if (!m_intercom) return;
    CWaitCursor wait;
    // The mark must be cleared while the surface is still known. With no talking surface this does
    // nothing, yet the intercom is still told to stop.
    MarkTalkButton(m_talkingSurface, false);
    m_talkingSurface = nullptr;
    m_intercom->StopIntercom();
}

// Toggles only on the talking window itself; on any other window it tries to start a talk there.
void CZRTVideoView::OnTalkButton(int index) {
    if (!m_intercom || !m_playWnd) return;
    if (m_talkingSurface && m_playWnd->GetVideoHwnd(index) == m_talkingSurface) {
        StopRunningTalk();
    } else {
        StartTalk(index);
    }
}

// Lets go of what is tied to a window's surface: its talk, and the overlay layer if it lies on
// that video. The mouse mode is reset first, while m_layerIndex still names the window.
void CZRTVideoView::EndWindowExtras(HWND window) {
    if (m_talkingSurface && window == m_talkingSurface) StopRunningTalk();
    if (m_layer && m_layer->Video() && WindowHandle(m_layer->Video()) == window) {
        if (m_playWnd && m_layerIndex >= 0) m_playWnd->SetWndMouseMode(m_layerIndex, 0);
        m_layer->Attach(nullptr, {0, 0, 0, 0}, {0, 0, 0, 0});
        m_layerRateMode = -1;
        m_layerIndex = -1;
    }
}

void CZRTVideoView::OpenTalkManager() {
    if (!m_linkUp) return;
    // The running talk ends before the manager opens, and it is not resumed when the manager
    // closes.
    StopRunningTalk();
    CTalkManageDlg dialog(
        m_language, m_panel ? m_panel->GetNodeTree() : nullptr,
        [this](const std::string& device, const std::string& domain, const std::string& route,
               ZMediaUrlAnswer* answer) { return GetDeviceMediaUrl(device, domain, route, answer); },
        this);
    // The hook replaces the modal run. The dialog is local, so the hook must not keep the
    // reference after it returns.
    if (m_talkManagerHook) {
        m_talkManagerHook(dialog);
        return;
    }
    dialog.DoModal();
}

int CZRTVideoView::WindowOfSurface(HWND surface) const {
    if (!m_playWnd || !surface) return -1;
    const int total = m_playWnd->GetTotalWindowCount();
    for (int i = 0; i < total; ++i)
        if (m_playWnd->GetVideoHwnd(i) == surface) return i;
    return -1;
}

// The layer and the talk follow a picture that moved from surface `before` to `now`. The layer is
// attached to the new widget with its full client area, or an empty one if the handle has no
// widget.
void CZRTVideoView::OnRenderSwapped(HWND now, HWND before) {
    if (!m_playWnd) return;
    if (m_layer && m_layer->Video() && WindowHandle(m_layer->Video()) == before) {
        const int nowIndex = WindowOfSurface(now);
        m_playWnd->SetWndMouseMode(nowIndex, 1);
        if (m_layerIndex >= 0) m_playWnd->SetWndMouseMode(m_layerIndex, 0);
        QWidget* video = WidgetFromHandle(now);
        const RECT client{0, 0, video ? video->width() : 0, video ? video->height() : 0};
        m_layer->Attach(video, client, client);
        m_layerIndex = nowIndex;
    }
    // A talk on `before` moves along to `now`; a talk that was on `now` is ended, as another
    // picture has taken its surface. The else matters: after the move m_talkingSurface equals
    // `now`, and a second plain test would stop the talk just moved.
    if (m_talkingSurface && before == m_talkingSurface) {
        MarkTalkButton(now, true);
        MarkTalkButton(before, false);
        m_talkingSurface = now;
    } else if (m_talkingSurface && now == m_talkingSurface) {
        StopRunningTalk();
    }
}
