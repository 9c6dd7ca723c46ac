// The live view after a login: the last session's windows come back when the
// operator logs in to the same CMS as the same user; and the closing of
// windows: one, all, those of a channel or a child domain the CMS removed.
#include "common/GuIdField.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "nodetree/IZNodeTree.h"
#include "platform/ui/UiThreadCall.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/LastLogin.h"
#include "plugins/rtvideo/organ/OrganPlayer.h"
#include "plugins/rtvideo/view/CViewThreads.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "xml/ICuConfig.h"

namespace {

// Multiplied by the window index during a restore: window 5 waits 100 ms, window 35 waits 700 ms.
constexpr int kRestoreStaggerMs = 20;
constexpr int kLastWindowIndex = 35;
constexpr int kLayouts[] = {1, 4, 6, 9, 16, 25, 36};

bool IsLayoutCount(int count) {
    for (int layout : kLayouts)
        if (layout == count) return true;
    return false;
}

// A language text with its "%s" filled; the text is data, never a format.
std::wstring FillName(std::wstring text, const std::wstring& name) {
    // Only the first "%s" is replaced; a text without one comes back unchanged.
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, name);
    return text;
}

}  // namespace

// A different login, auto_play set to 0 or a missing right clears the stored windows; otherwise
// AutoPlay brings them back. The tour file is emptied in the first and third case but kept when
// only auto_play is off.
void CZRTVideoView::StartAfterLogin() {
    if (!m_config) return;
    LastLogin last(*m_config);
    const LoginIdentity current = LastLogin::Current(m_command);
    const bool sameLogin = last.Compare(current) == LastLogin::Match::Same;
    if (!sameLogin) {
        // Another operator (or another CMS) sees nothing of the last one's windows and tours.
        if (m_browse) m_browse->DeleteWindows(-1, -1);
        EmptyTourFile();
        if (!last.Record(current)) LogWrite("the last login could not be written to the settings file");
        m_config->SetValue("TVWall", "serial_auto", "0");
        return;
    }
    if (SettingInt("auto_play", 1) == 0) {
        if (m_browse) m_browse->DeleteWindows(-1, -1);
        return;
    }
    // A count that is no known layout, such as 7, leaves the layout alone but still decides below
    // which records are kept and played.
    const int count = SettingInt("wndCount", 6);
    if (IsLayoutCount(count)) {
        m_windowCount = count;
        SetLayout(count - 1, FALSE, FALSE);
    }
    std::string rights = m_rights;
    if (!IsInSemicolonList(rights, "5")) {
        // Without the live-view right nothing plays, and nothing is kept for later.
        if (m_browse) m_browse->DeleteWindows(-1, -1);
        EmptyTourFile();
        return;
    }
    // Drops the records beyond the restored windows: a count of 6 deletes 6 to 35, a negative one
    // 0 to 35, and 36 has none beyond it.
    if (m_browse && count <= kLastWindowIndex) m_browse->DeleteWindows(count < 0 ? 0 : count, kLastWindowIndex);
    // A negative count stays negative or becomes 0 here, so AutoPlay starts no worker for it.
    AutoPlay(0, count % 256);
}

void CZRTVideoView::AutoPlay(int first, int count) {
    if (!m_panel || !m_browse || m_stopAutoPlay) return;
    if (!m_restore) m_restore = std::make_unique<CViewThreads>();
    for (int window = first; window < count && !m_stopAutoPlay; ++window) {
        // Counted before Start, because the worker may finish and lower the count before Start
        // returns; a failed Start takes the count back.
        ++m_workers;
        const bool started = m_restore->Start("restore-" + std::to_string(window), [this, window] {
            PlayFromBrowseRecord(window);
            --m_workers;
            WakeDispatchingWaiters();
        });
        if (!started) --m_workers;
    }
}

void CZRTVideoView::PlayFromBrowseRecord(int window) {
    // Checked again on the worker, since a stop may have come after AutoPlay started it.
    if (m_stopAutoPlay || !m_browse || !m_panel) return;
    BrowseWindowRecord record{};
    std::string idPath, namePath;
    if (m_browse->LoadWindow(window, record, idPath, namePath) != 1) return;
    COrganDevDlg* panel = m_panel.get();
    // The panel is read on the user-interface thread and the worker goes on with the result. The
    // worker blocks here, so that thread must keep serving such calls while it waits for the
    // workers.
    const PlaySettings settings = RunOnUiThread([panel] { return OrganPlayer::Snapshot(*panel); });
    CViewThreads* threads = m_restore.get();
    // stop_all ends the restore for good; the view's closing too.
    auto abandoned = [this, threads] { return m_stopAutoPlay.load() || (threads && threads->WaitForStop(0) == 1); };
    // False means give up: a stop request ends the wait early, and the check after it also looks
    // at m_stopAutoPlay.
    auto stagger = [this, threads, window, abandoned] {
        if (threads && threads->WaitForStop(static_cast<uint32_t>(window * kRestoreStaggerMs)) == 1) return false;
        return !abandoned();
    };
    panel->PlayBrowseRecord(window, record, idPath, namePath, settings, abandoned, stagger);
}

// A negative window means all of them. Tours stop first, then the stored records go, so that the
// next login does not bring the closed windows back, and the play window stops last.
void CZRTVideoView::CloseWindows(BOOL tour, int window) {
    if (!m_playWnd) return;
    // A tour left running would play its next channel into the closed window.
    if (tour && m_tours) {
        if (window < 0)
            m_tours->StopAll();
        else
            m_tours->StopWindow(window);
    }
    if (window < 0) {
        // Raised before records and streams go, so that workers asking abandoned() from here on
        // give up instead of refilling a window.
        m_stopAutoPlay = true;
        if (m_restore) m_restore->RequestStop();
        if (m_browse) m_browse->DeleteWindows(-1, -1);
        m_playWnd->StopAll(FALSE);
        // Lowered again while the view lives on; during the closing it stays up, and later
        // AutoPlay calls return at once.
        if (!m_closing) m_stopAutoPlay = false;
        return;
    }
    if (m_browse) m_browse->DeleteWindows(window, window);
    HWND zoomWindow{};
    RECT zoomSource{};
    const bool zoomed = GetDigitalZoom(&zoomWindow, &zoomSource);
    // Comes before StopWindow, while the window still has its stream to hand on. The zoom window
    // and area are passed only when a zoom is active, otherwise both are null.
    m_playWnd->MoveSharedStream(window, TRUE, zoomed ? zoomWindow : HWND{}, zoomed ? &zoomSource : nullptr, 255, -1);
    m_playWnd->StopWindow(window);
}

// The tree loses the node only when both ids are given; the windows are searched either way, but
// only for an id of type code AV.
void CZRTVideoView::OnNodeRemoved(const std::string& nodeId, const std::string& domainId) {
    IZNodeTree* tree = m_panel ? m_panel->GetNodeTree() : nullptr;
    if (tree && !nodeId.empty() && !domainId.empty()) tree->RemoveNode(nodeId.c_str(), domainId.c_str(), nullptr);
    if (StrCompareNoCase(GetGuIdField(nodeId, kGuIdTypeCode), "AV") != 0 || !m_playWnd) return;
    const std::string stream = GetGuIdField(nodeId, kGuIdStreamBase);
    const std::string number = GetGuIdField(nodeId, kGuIdChannelNo);
    const int all = m_playWnd->GetWindowCount(TRUE);
    for (int i = 0; i < all && !m_closing; ++i) {
        ZPlayChannelInfo info{};
        if (m_playWnd->GetChannelInfo(i, &info) != 0) continue;
        const std::string channel = TextFromField(info.channelId, sizeof(info.channelId));
        // Two fields are compared instead of the whole id, so a window whose channel id differs
        // elsewhere is closed too.
        if (TextFromField(info.domainId, sizeof(info.domainId)) == domainId &&
            StrCompareNoCase(GetGuIdField(channel, kGuIdStreamBase), stream) == 0 &&
            StrCompareNoCase(GetGuIdField(channel, kGuIdChannelNo), number) == 0)
            CloseWindows(TRUE, i);
    }
}

void CZRTVideoView::OnChildDomainDeleted(const std::string& domainId) {
    IZNodeTree* tree = m_panel ? m_panel->GetNodeTree() : nullptr;
    if (!tree || domainId.empty()) return;
    NodeInfo removed{};
    removed.kind = kNodeDomain;
    // On 0 the operator sees no pop-up and the windows stay. Otherwise the name and domain id used
    // below are those the call left in removed.
    if (tree->RemoveNode(domainId.c_str(), domainId.c_str(), &removed) == 0) return;
    const std::string name = TextFromField(removed.name, sizeof(removed.name));
    ShowToast(Text("history", "devlist"), FillName(Text("msg", "msg_del_domain"), AnsiToWide(name)), 0, std::wstring(),
              0);
    if (!m_playWnd) return;
    const std::string removedDomain = TextFromField(removed.domainId, sizeof(removed.domainId));
    const int all = m_playWnd->GetWindowCount(TRUE);
    for (int i = 0; i < all && !m_closing; ++i) {
        ZPlayChannelInfo info{};
        if (m_playWnd->GetChannelInfo(i, &info) != 0) continue;
        const std::string route = TextFromField(info.domainRoute, sizeof(info.domainRoute));
        // Also closes windows whose route passes through the removed domain. The empty check is
        // needed because find of an empty string returns 0, which would match every window.
        if (StrCompareNoCase(TextFromField(info.domainId, sizeof(info.domainId)), removedDomain) == 0 ||
            (!removedDomain.empty() && route.find(removedDomain) != std::string::npos))
            CloseWindows(TRUE, i);
    }
}
