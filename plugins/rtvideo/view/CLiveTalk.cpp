/*
 * Runs the talk between the operator and the device behind one live window, and keeps that
 * window's tool button marked. m_talkingSurface holds the render window that talks, or null;
 * Stop(), OnButton() and the window events compare against it. Because it is a window handle and
 * not an index, the talk can follow a stream that moves. Start() settles the channel and its URL
 * before it asks the intercom, which exists from Create() to Close().
 */
#include "plugins/rtvideo/view/CLiveTalk.h"

#include <cstdio>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CWatchedWindow.h"
#include "controls/SkinImage.h"
#include "device/DeviceConfigPtr.h"
#include "platform/ui/WaitCursor.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/dialogs/CTalkManageDlg.h"
#include "plugins/rtvideo/models/TalkAddress.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/talk/CVoiceIntercom.h"
#include "plugins/rtvideo/view/CellToolButtons.h"
#include "plugins/rtvideo/view/DecoderTokenHold.h"
#include "plugins/rtvideo/view/DecoderTokenMap.h"
#include "plugins/rtvideo/view/ILiveTalkView.h"

namespace {

constexpr int kTalkAlreadyRunning = 4010;
constexpr int kTalkNoObject = 4008;

}  // namespace

CLiveTalk::CLiveTalk(ILiveTalkView& view) : m_view(view) {}

CLiveTalk::~CLiveTalk() { Close(); }

void CLiveTalk::Create() {
    if (!m_intercom) m_intercom = CVoiceIntercom::Create();
}

// Looks the window up by its handle and changes nothing when no window has it. A null surface
// returns at once, which lets StopRunning() call this while no window is marked.
void CLiveTalk::MarkButton(HWND surface, bool talking) {
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (!playWnd || !surface) return;
    if (m_talkNormal.isNull()) {
        LoadSkinImage("realtime\\cu_tool_talk.jpg", m_talkNormal);
        LoadSkinImage("realtime\\cu_sel_tool_talk.jpg", m_talkSelected);
    }
    const int total = playWnd->GetTotalWindowCount();
    for (int i = 0; i < total; ++i) {
        if (playWnd->GetVideoHwnd(i) != surface) continue;
        playWnd->SetWndToolButtonImage(i, kToolTalk, talking ? &m_talkSelected : &m_talkNormal, &m_talkSelected);
        return;
    }
}

int CLiveTalk::FillRequest(const std::string& channelId, const std::string& domainId, const std::string& domainPath,
                           ZMediaUrlAnswer* answer) {
    ZMediaUrlRequest request{};
    request.connectMode = 1;
    CopyTextToField(request.guId, sizeof request.guId, channelId.c_str());
    CopyTextToField(request.domainId, sizeof request.domainId, domainId.c_str());
    CopyTextToField(request.route, sizeof request.route, domainPath.c_str());
    IZevoCommand* command = m_view.CommandChannel();
    if (command) command->GetServer(request.cmsIp, sizeof request.cmsIp);
    const DeviceConfigPtr config = DeviceConfigFor({command, "", domainId, m_view.SessionId()});
    // Start() takes 0 as success, so -1 makes a missing configuration object look like a failed
    // request.
    return config ? config->GetMediaURL(&request, answer) : -1;
}

int CLiveTalk::GetDeviceMediaUrl(const std::string& deviceId, const std::string& domainId,
                                 const std::string& domainPath, ZMediaUrlAnswer* answer) {
    // A device id of 24 characters and the suffix of 8 make 32, and the cut to 31 leaves the id
    // ending in -AV-0-0. An id of 23 characters or fewer keeps the whole suffix.
    const std::string channelId = StrLeft(deviceId, 24) + "-AV-0-00";
    return FillRequest(StrLeft(channelId, 31), domainId, domainPath, answer);
}

int CLiveTalk::Start(int index) {
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (!m_intercom || !m_view.IsLinkUp() || !playWnd) return 0;
    CWaitCursor wait;
    const HWND surface = playWnd->GetVideoHwnd(index);
    DecoderTokenHold token(m_view.Tokens(), surface);
    if (!token.Held()) return 0;
    ZPlayChannelInfo channel{};
    if (playWnd->GetChannelInfo(index, &channel) != 0) return 0;
    const std::string domainId = TextFromField(channel.domainId, sizeof channel.domainId);
    if (domainId != m_view.DomainId()) return 0;  // talk stays inside the login's domain
    const std::string channelId = TextFromField(channel.channelId, sizeof channel.channelId);
    // The channel already talks, perhaps marked on another window that shows it. The mark moves to
    // this window and the intercom is not started again.
    if (m_intercom->IsTalkingTo(channelId)) {
        if (m_talkingSurface != surface) {
            MarkButton(m_talkingSurface, false);
            MarkButton(surface, true);
            m_talkingSurface = surface;
        }
        return 1;
    }
    std::string url;
    // A nonzero connectType uses the URL the channel carries; 0 asks for one. A failed request
    // leaves url empty, and the test below then gives up.
    if (channel.connectType != 0) {
        url = TextFromField(channel.url, sizeof channel.url);
    } else {
        ZMediaUrlAnswer answer{};
        if (FillRequest(channelId, domainId, TextFromField(channel.domainRoute, sizeof channel.domainRoute), &answer) ==
            0)
            url = TextFromField(answer.url, sizeof answer.url);
    }
    if (url.empty()) return 0;
    const int result = m_intercom->StartIntercom(TalkHostOfUrl(url), channelId,
                                                 TextFromField(channel.decoder, sizeof channel.decoder));
    // With these two results the former window keeps its mark. Any other, success included, takes
    // it off: when talk goes from window 2 to window 3, 2 is unmarked here before 3 is marked
    // below.
    if (result != kTalkAlreadyRunning && result != kTalkNoObject && m_talkingSurface) {
        MarkButton(m_talkingSurface, false);
        m_talkingSurface = nullptr;
    }
    // The operator sees the error text with the code behind it, such as [4008], and the new window
    // stays unmarked.
    if (result != 0) {
        char text[128];
        std::snprintf(text, sizeof text, "%s[%d]", WideToUtf8(m_view.Text("Zerrcode", "Ztalkerr")).c_str(), result);
        m_view.ShowToast(m_view.Text("realtime", "start_talk"), Utf8ToWide(text), 0, L"", 0);
        return 0;
    }
    MarkButton(surface, true);
    m_talkingSurface = surface;
    return 1;
}

void CLiveTalk::Stop(int index) {
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    // A stop asked for a window that is not the talking one must not end another window's talk.
    if (!playWnd || !m_talkingSurface || playWnd->GetVideoHwnd(index) != m_talkingSurface) return;
    StopRunning();
}

void CLiveTalk::StopRunning() {
    if (!m_intercom) return;
    CWaitCursor wait;
    // The mark and the surface are cleared before the intercom stops, so IsTalkingIn() is already
    // false during the stop. The intercom is told to stop even when no window was marked.
    MarkButton(m_talkingSurface, false);
    m_talkingSurface = nullptr;
    m_intercom->StopIntercom();
}

void CLiveTalk::OnButton(int index) {
    if (!m_intercom || !m_view.PlayWnd()) return;
    if (IsTalkingIn(index)) {
        StopRunning();
    } else {
        Start(index);
    }
}

bool CLiveTalk::IsTalkingIn(int index) const {
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    return m_talkingSurface && playWnd && playWnd->GetVideoHwnd(index) == m_talkingSurface;
}

void CLiveTalk::OpenManager() {
    if (!m_view.IsLinkUp()) return;
    // A running talk ends before the manager opens, and it is not started again afterwards.
    StopRunning();
    COrganDevDlg* panel = m_view.Panel();
    CWatchedWindow<CTalkManageDlg> dialog(
        m_view.Language(), panel ? panel->GetNodeTree() : nullptr,
        [this](const std::string& device, const std::string& domain, const std::string& route,
               ZMediaUrlAnswer* answer) { return GetDeviceMediaUrl(device, domain, route, answer); },
        m_view.ViewWidget());
    if (m_managerHook) {
        m_managerHook(*dialog);
        return;
    }
    dialog->DoModal();
}

void CLiveTalk::OnWindowGone(HWND window) {
    if (m_talkingSurface && window == m_talkingSurface) StopRunning();
}

void CLiveTalk::OnRenderSwapped(HWND now, HWND before) {
    if (!m_view.PlayWnd()) return;
    // When the talking stream moves, the mark goes with it and the intercom runs on untouched.
    // When another stream comes into the talking window instead, the talk ends, since the window
    // no longer shows its device.
    if (m_talkingSurface && before == m_talkingSurface) {
        MarkButton(now, true);
        MarkButton(before, false);
        m_talkingSurface = now;
    } else if (m_talkingSurface && now == m_talkingSurface) {
        StopRunning();
    }
}

void CLiveTalk::Close() {
    // The null pointer doubles as the closed state: the destructor's call after an earlier Close()
    // returns here, and Create() may make a new intercom.
    if (!m_intercom) return;
    StopRunning();
    m_intercom->Release();
    m_intercom = nullptr;
}
