/*
 * Plays one camera stream in a play window embedded in a resizable dialog. The constructor creates
 * that play window; MediaQuery then records the key, stream kind and domain and fetches the URL,
 * and StartPlay turns the stored answer into a running stream. StartPlay runs from OnInitDialog
 * for a new window and from ReplayPopup for an open one, so MediaQuery has to come before either.
 * Closing by the user and closing by the owner both end in Destroy, which differs between them in
 * the notice and in how play is stopped.
 */
#include "plugins/emap/dialogs/CPlayVideoDlg.h"

#include <QPointer>

#include "command/IZevoCommand.h"
#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "device/DeviceConfigPtr.h"
#include "language/IZLanguage.h"
#include "palette/EMapPopupPalette.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/PlayWndEmbedding.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "playwnd/ZPlayWndNotice.h"
#include "plugins/emap/models/MapViewMath.h"
#include "plugins/kit/PlayWndLibrary.h"

#include <cstdlib>

namespace {

QString PopupText(IZLanguage* language, const char* section, const char* key) {
    return language ? QString::fromStdString(language->GetTextA(section, key)) : QString();
}

// The stream the CMS is asked for: the first sub-stream stands for adaptive.
int RequestedStream(int streamKind) { return streamKind == kStreamLevelAdaptive ? 1 : streamKind; }

}  // namespace

CPlayVideoDlg::CPlayVideoDlg(IPlayVideoOwner& owner, QWidget* layer, PopupPlayWndFactory playWnd)
    : CZPublicDlgEx(kTemplateId, layer), m_owner(owner), m_language(ZevoCreateLanguage()) {
    SetCaptionTexts(PopupText(m_language, "public", "p_restore_txt"), PopupText(m_language, "public", "p_close_txt"),
                    PopupText(m_language, "public", "p_detail_txt"), false);
    SetButtonNames(PopupText(m_language, "public", "p_max_txt"), PopupText(m_language, "public", "p_min_txt"));
    resize(603, 419);
    // Created here so that the play window exists before the dialog is initialised and StartPlay
    // first needs it.
    CreatePlayWnd(playWnd);
}

// Also covers a deletion that did not pass through Destroy. After an earlier close m_playWnd is
// null and the call does nothing.
CPlayVideoDlg::~CPlayVideoDlg() {
    ClosePlayWnd(true);
    if (m_language) m_language->Release();
}

void CPlayVideoDlg::CreatePlayWnd(const PopupPlayWndFactory& factory) {
    m_playWnd = factory ? factory() : CreatePlayWndFromLibrary();
    if (!m_playWnd) return;
    m_playWidget = EmbedPlayWnd(*m_playWnd, this, kPlayWndId);
    if (!m_playWidget) {
        // With no widget the play window is unusable here. Clearing the pointer lets the other
        // methods test m_playWnd alone.
        m_playWnd = nullptr;
        return;
    }
    m_playWnd->ShowStatusStrip(FALSE);
    m_playWnd->ShowToolStrip(FALSE);
    m_playWnd->SetGroupFrameColor(0);
    m_playWnd->SetVideoBackColor(EMapPopupPalette::kVideoBack);
    m_playWnd->SetSelectFrameColor(EMapPopupPalette::kSelectFrame);
    m_playWnd->SetPromptTextColor(EMapPopupPalette::kPromptText);
    // A single cell with a fixed splitter: the play, stop, prompt and stream calls below address
    // cell 0.
    m_playWnd->SetSplit(1, 1, FALSE);
    m_playWnd->EnableSplitterDrag(FALSE);
}

// Play is stopped while the window still exists, then the window is closed. The pointer is cleared
// last, which makes a second call harmless. m_playWidget is a QPointer, so if WM_CLOSE already
// destroyed the widget, the delete acts on null.
void CPlayVideoDlg::ClosePlayWnd(bool stopAll) {
    if (!m_playWnd) return;
    if (stopAll)
        m_playWnd->StopAll(TRUE);
    else
        m_playWnd->StopWindow(0);
    if (m_playWidget) SendMessage(WindowHandle(m_playWidget), WM_CLOSE, 0, 0);
    // A play window that did not go with WM_CLOSE goes here; the object behind it follows on its own.
    delete m_playWidget.data();
    m_playWnd = nullptr;
}

bool CPlayVideoDlg::MediaQuery(IZevoCommand* command, const std::string& sessionId, const std::string& playKey,
                               const std::string& domainId, const std::string& domainPath) {
    CWaitCursor wait;
    // An earlier answer belongs to another key: it never plays under this one.
    m_answer = ZMediaUrlAnswer{};
    // Set before the request goes out, so the pop-up carries the new key even when no URL comes
    // back.
    m_playKey = playKey;
    // A field with no leading number gives kind 0, as atoi does.
    m_streamKind = std::atoi(GetGuIdField(playKey, kGuIdStreamLevel).c_str());
    m_domainId = domainId;
    m_domainPath = domainPath;

    char host[512] = {};
    if (command) command->GetServer(host, sizeof host);
    const DeviceConfigPtr config = DeviceConfigFor({command, "", domainId, sessionId});
    // True means that the window is still there, not that a URL was obtained. The answer stays
    // empty and StartPlay shows the prompt.
    if (!config) return true;
    ZMediaUrlRequest request{};
    request.media = 0;
    request.connectMode = m_connectMode;
    // The key sent may differ from m_playKey: for an adaptive pop-up it names stream 1, while
    // m_streamKind stays adaptive.
    CopyTextToField(request.guId, sizeof request.guId,
                    MapViewMath::PlayKey(playKey, RequestedStream(m_streamKind)).c_str());
    CopyField(request.cmsIp, host);
    CopyTextToField(request.domainId, sizeof request.domainId, domainId.c_str());
    CopyTextToField(request.route, sizeof request.route, domainPath.c_str());
    // The wait for the answer runs other events, which may close this window:
    // the answer goes to a local record first.
    const QPointer<CPlayVideoDlg> self(this);
    ZMediaUrlAnswer answer{};
    // A failed call may have left a partly filled record, so it is emptied.
    if (config->GetMediaURL(&request, &answer) != 0) answer = ZMediaUrlAnswer{};
    // Nothing of this object, m_answer included, may be used once the guard is null.
    if (!self) return false;
    m_answer = answer;
    return true;
}

void CPlayVideoDlg::ReplayPopup(IZevoCommand* command, const std::string& sessionId, const std::string& playKey,
                                const std::string& domainId, const std::string& domainPath) {
    if (MediaQuery(command, sessionId, playKey, domainId, domainPath)) StartPlay();
}

// Needs both the URL and the decoder name; if either is empty, the cell is stopped and shows the
// prompt instead.
void CPlayVideoDlg::StartPlay() {
    if (!m_playWnd) return;
    CWaitCursor wait;
    const std::string url = TextFromField(m_answer.url, sizeof m_answer.url);
    const std::string decoder = TextFromField(m_answer.decodeName, sizeof m_answer.decodeName);
    if (url.empty() || decoder.empty()) {
        // Nothing of an earlier stream goes on under this key.
        m_playWnd->StopWindow(0);
        m_playWnd->SetWndPromptText(0, m_language ? m_language->GetTextA("public", "p_play_url").c_str() : "");
        return;
    }
    ZPlayChannelInfo info{};
    info.connectMode = kConnectLive;
    CopyTextToField(info.url, sizeof info.url, url.c_str());
    CopyTextToField(info.decoder, sizeof info.decoder, decoder.c_str());
    CopyTextToField(info.domainId, sizeof info.domainId, m_domainId.c_str());
    // The channel id names the stream that was asked for, but streamLevelMode carries the pop-up's
    // own kind. For adaptive these differ: stream 1 in the id, adaptive in the mode.
    CopyTextToField(info.channelId, sizeof info.channelId,
                    MapViewMath::PlayKey(m_playKey, RequestedStream(m_streamKind)).c_str());
    info.transport = 0;
    info.streamLevelMode = static_cast<uint8_t>(m_streamKind);
    CopyTextToField(info.domainRoute, sizeof info.domainRoute, m_domainPath.c_str());
    m_playWnd->PlayWindow(0, &info, nullptr, nullptr, nullptr, nullptr, FALSE);
}

bool CPlayVideoDlg::OnInitDialog() {
    CZPublicDlgEx::OnInitDialog();
    // The caption reaches the title bar here, so SetCaption has to be called before the dialog is
    // initialised.
    SetCaptionText(m_caption);
    setAccessibleName(m_caption);
    if (m_playWidget) m_playWidget->setGeometry(ContentRect());
    StartPlay();
    return true;
}

void CPlayVideoDlg::resizeEvent(QResizeEvent* event) {
    CZPublicDlgEx::resizeEvent(event);
    if (m_playWidget) m_playWidget->setGeometry(ContentRect());
}

LRESULT CPlayVideoDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Notices stop here, even one without a record. A double click on the video toggles maximised
    // just as one on the title does.
    if (msg == WM_PLAYWND_NOTICE) {
        auto* notice = reinterpret_cast<ZPlayWndNotice*>(lParam);
        if (notice) {
            notice->result = 0;
            if (notice->code == PWN_DBLCLICK) ToggleMaximise();
        }
        return 0;
    }
    // The base class puts this item in the menu but leaves its command to the derived dialog.
    if (msg == WM_COMMAND && LOWORD(wParam) == kMenuDetail) {
        ShowDetail();
        return 0;
    }
    if (msg == WM_CLOSE) {
        Destroy();
        return 0;
    }
    return CZPublicDlgEx::WindowProc(msg, wParam, lParam);
}

// Adaptive play uses level 0 while maximised and level 1 when restored, the level first asked for.
// A pop-up opened on a fixed stream keeps it at any size.
void CPlayVideoDlg::OnShowStateChanged(int state, int) {
    if (m_streamKind != kStreamLevelAdaptive || !m_playWnd) return;
    if (state == kStateRestored) m_playWnd->SwitchStreamLevel(0, 1);
    if (state == kStateMaximised) m_playWnd->SwitchStreamLevel(0, 0);
}

void CPlayVideoDlg::ShowDetail() {
    ZPlayChannelInfo info{};
    std::string key = m_playKey;
    // The key reported by the play window is preferred, as it may name another stream than
    // m_playKey. That one is used when there is no play window or the call returns non-zero.
    if (m_playWnd && m_playWnd->GetChannelInfo(0, &info) == 0)
        key = TextFromField(info.channelId, sizeof info.channelId);
    m_owner.ShowPlayDetail(*this, key, m_caption);
}

void CPlayVideoDlg::OnCancel() { Destroy(); }

void CPlayVideoDlg::CloseByOwner() {
    // Set before Destroy, which then skips the closing notice; the owner is already closing this
    // pop-up.
    m_closedByOwner = true;
    ClosePlayWnd(true);
    Destroy();
}

// The flag is raised before any call leaves this object, so a further close request arriving
// meanwhile returns at once. The owner is told while the play window still exists, and the object
// itself lives on until the event loop deletes it.
void CPlayVideoDlg::Destroy() {
    if (m_destroying) return;
    m_destroying = true;
    if (QWidget* layer = parentWidget()) layer->setFocus();
    if (!m_closedByOwner) {
        m_owner.OnPopupClosed(*this);
        ClosePlayWnd(false);
    }
    hide();
    deleteLater();
}
