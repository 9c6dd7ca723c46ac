/*
 * Brings back the windows remembered from the last session, and closes windows while forgetting
 * their records. StartAfterLogin() compares the login with the recorded one, then either clears
 * the records or restores the layout and lets AutoPlay() start one worker per window. The workers
 * share two flags and an event with the closing code: once all windows were closed or Shutdown()
 * has run, m_ended stays set and no restore starts again. Removals of a channel or child domain
 * search the windows and pass each match to CloseWindows().
 */
#include "plugins/rtvideo/view/CLiveRestore.h"

#include "common/GuIdField.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "language/TextTemplate.h"
#include "nodetree/IZNodeTree.h"
#include "palette/Palette.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/UserRights.h"
#include "plugins/rtvideo/models/CTourRunner.h"
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/LastLogin.h"
#include "plugins/rtvideo/organ/OrganPlayer.h"
#include "plugins/rtvideo/view/CLiveTours.h"
#include "plugins/rtvideo/view/ILiveRestoreView.h"
#include "plugins/rtvideo/view/LiveViewLayout.h"
#include "xml/ICuConfig.h"

namespace {

constexpr int kRestoreStaggerMs = 20;
constexpr int kLastWindowIndex = 35;

bool IsLayoutCount(int count) {
    for (int layout : kLayoutWindowCounts)
        if (layout == count) return true;
    return false;
}

}  // namespace

CLiveRestore::CLiveRestore(ILiveRestoreView& view, CLiveTours& tours) : m_view(view), m_tours(tours) {
    m_endedEvent.Create(nullptr, 1);
}

CLiveRestore::~CLiveRestore() { Shutdown(); }

void CLiveRestore::StartAfterLogin() {
    ICuConfig* config = m_view.Config();
    if (!config) return;
    CLocalBrowseStrategy* browse = m_view.GetBrowseStrategy();
    LastLogin last(*config);
    const LoginIdentity current = LastLogin::Current(m_view.CommandChannel());
    const bool sameLogin = last.Compare(current) == LastLogin::Match::Same;
    if (!sameLogin) {
        // Another operator (or another CMS) sees nothing of the last one's windows and tours.
        if (browse) browse->DeleteWindows(-1, -1);
        m_tours.EmptyTourFile();
        // A failed write is logged and no more: the old records are already gone, and the login
        // goes on.
        if (!last.Record(current)) LogWrite("the last login could not be written to the settings file");
        config->SetValue("TVWall", "serial_auto", "0");
        return;
    }
    // With auto_play at 0 the window records go but the tour file stays, unlike in the branches
    // for another login or a missing right.
    if (m_view.SettingInt("auto_play", 1) == 0) {
        if (browse) browse->DeleteWindows(-1, -1);
        return;
    }
    const int count = m_view.SettingInt("wndCount", 6);
    // A count that matches no known layout leaves the view's layout as it is.
    if (IsLayoutCount(count)) m_view.RestoreLayout(count);
    std::string rights = m_view.Rights();
    if (!IsInSemicolonList(rights, kRightLiveView)) {
        // Without the live-view right nothing plays, and nothing is kept for later.
        if (browse) browse->DeleteWindows(-1, -1);
        m_tours.EmptyTourFile();
        return;
    }
    // Records beyond the restored count are forgotten: with 6, windows 6 to 35 go and 0 to 5 are
    // played below. A negative count clears from 0 and then plays nothing; 36 or more skips the
    // clearing.
    if (browse && count <= kLastWindowIndex) browse->DeleteWindows(count < 0 ? 0 : count, kLastWindowIndex);
    AutoPlay(0, count % 256);
}

void CLiveRestore::AutoPlay(int first, int count) {
    COrganDevDlg* panel = m_view.Panel();
    // m_ended is tested besides m_stopAutoPlay because closing all windows lowers the latter
    // again.
    if (!panel || !m_view.GetBrowseStrategy() || m_stopAutoPlay || m_ended) return;
    // What the panel's settings are now: every window plays with them.
    const PlaySettings settings = OrganPlayer::Snapshot(*panel);
    // Each job captures its own copy of the window number and settings, since it may run after
    // this method has returned.
    for (int window = first; window < count && !m_stopAutoPlay; ++window)
        m_worker.Run("restore-" + std::to_string(window),
                     [this, window, settings] { PlayFromBrowseRecord(window, settings); });
}

// The workers ask this before they load a record, after their wait, and through the callback
// handed to the panel, so an end is noticed at several stages of a play.
bool CLiveRestore::Abandoned() { return m_stopAutoPlay || m_ended || m_worker.StopRequested(); }

void CLiveRestore::PlayFromBrowseRecord(int window, const PlaySettings& settings) {
    CLocalBrowseStrategy* browse = m_view.GetBrowseStrategy();
    COrganDevDlg* panel = m_view.Panel();
    if (Abandoned() || !browse || !panel) return;
    BrowseWindowRecord record{};
    std::string idPath, namePath;
    // A result of 1 means a remembered window was loaded; with any other the worker ends and its
    // window stays as it is.
    if (browse->LoadWindow(window, record, idPath, namePath) != 1) return;
    auto abandoned = [this] { return Abandoned(); };
    // The windows ask one after another, not all in the same instant.
    auto stagger = [this, window] {
        // Window 0 waits 0 ms, window 5 waits 100 ms. A result of 1 means the ending event came
        // during the wait, so the worker gives up without sitting out its delay.
        if (m_endedEvent.Wait(static_cast<uint32_t>(window * kRestoreStaggerMs)) == 1) return false;
        return !Abandoned();
    };
    panel->PlayBrowseRecord(window, record, idPath, namePath, settings, abandoned, stagger);
}

void CLiveRestore::CloseWindows(BOOL tour, int window) {
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (!playWnd) return;
    CLocalBrowseStrategy* browse = m_view.GetBrowseStrategy();
    // A tour left running would play its next channel into the closed window.
    if (tour) {
        if (window < 0)
            m_tours.Runner().StopAll();
        else
            m_tours.Runner().StopWindow(window);
    }
    if (window < 0) {
        // The flags and the event come before the records and windows go, so that a worker
        // checking from here on gives up instead of playing into a closed view.
        m_stopAutoPlay = true;
        m_ended = true;
        m_endedEvent.Set();
        if (browse) browse->DeleteWindows(-1, -1);
        playWnd->StopAll(FALSE);
        // IsStopped() reads false again while the view lives on, but m_ended stays up and keeps
        // AutoPlay() shut.
        if (!m_view.IsClosing()) m_stopAutoPlay = false;
        return;
    }
    if (browse) browse->DeleteWindows(window, window);
    HWND zoomWindow{};
    RECT zoomSource{};
    const bool zoomed = m_view.GetDigitalZoom(&zoomWindow, &zoomSource);
    // An active digital zoom hands over its window and source rectangle; without one both are
    // null.
    playWnd->MoveSharedStream(window, TRUE, zoomed ? zoomWindow : HWND{}, zoomed ? &zoomSource : nullptr, 255, -1);
    playWnd->StopWindow(window);
}

void CLiveRestore::OnNodeRemoved(const std::string& nodeId, const std::string& domainId) {
    IZNodeTree* tree = m_view.Panel() ? m_view.Panel()->GetNodeTree() : nullptr;
    if (tree && !nodeId.empty() && !domainId.empty()) tree->RemoveNode(nodeId.c_str(), domainId.c_str(), nullptr);
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    // The node has left the tree by now, whatever its kind. Windows are searched just for the type
    // code AV, in any letter case.
    if (StrCompareNoCase(GetGuIdField(nodeId, kGuIdTypeCode), "AV") != 0 || !playWnd) return;
    const std::string stream = GetGuIdField(nodeId, kGuIdStreamBase);
    const std::string number = GetGuIdField(nodeId, kGuIdChannelNo);
    const int all = playWnd->GetWindowCount(TRUE);
    for (int i = 0; i < all && !m_view.IsClosing(); ++i) {
        ZPlayChannelInfo info{};
        if (playWnd->GetChannelInfo(i, &info) != 0) continue;
        const std::string channel = TextFromField(info.channelId, sizeof(info.channelId));
        // The domain must match exactly, the stream base and channel number without regard to
        // case. The search goes on after a match, so a channel shown in several windows is closed
        // in each.
        if (TextFromField(info.domainId, sizeof(info.domainId)) == domainId &&
            StrCompareNoCase(GetGuIdField(channel, kGuIdStreamBase), stream) == 0 &&
            StrCompareNoCase(GetGuIdField(channel, kGuIdChannelNo), number) == 0)
            CloseWindows(TRUE, i);
    }
}

void CLiveRestore::OnChildDomainDeleted(const std::string& domainId) {
    IZNodeTree* tree = m_view.Panel() ? m_view.Panel()->GetNodeTree() : nullptr;
    if (!tree || domainId.empty()) return;
    NodeInfo removed{};
    removed.kind = kNodeDomain;
    // A 0 ends it here, with no toast and no window closed. Otherwise `removed` supplies the name
    // and domain id used below.
    if (tree->RemoveNode(domainId.c_str(), domainId.c_str(), &removed) == 0) return;
    const std::string name = TextFromField(removed.name, sizeof(removed.name));
    m_view.ShowToast(m_view.Text("history", "devlist"),
                     FillTemplate(m_view.Text("msg", "msg_del_domain"), {AnsiToWide(name)}, {}), 0, std::wstring(),
                     Palette::kNoticeAlarmText);
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (!playWnd) return;
    const std::string removedDomain = TextFromField(removed.domainId, sizeof(removed.domainId));
    const int all = playWnd->GetWindowCount(TRUE);
    for (int i = 0; i < all && !m_view.IsClosing(); ++i) {
        ZPlayChannelInfo info{};
        if (playWnd->GetChannelInfo(i, &info) != 0) continue;
        const std::string route = TextFromField(info.domainRoute, sizeof(info.domainRoute));
        // A window matches by its own domain or by a route that contains the removed one. The
        // emptiness test is needed because find() of an empty string succeeds in any route, which
        // would close all windows.
        if (StrCompareNoCase(TextFromField(info.domainId, sizeof(info.domainId)), removedDomain) == 0 ||
            (!removedDomain.empty() && route.find(removedDomain) != std::string::npos))
            CloseWindows(TRUE, i);
    }
}

void CLiveRestore::Shutdown() {
    // The destructor runs this too, possibly after an earlier call. The event must be set before
    // the wait for the workers, or that wait would last as long as their staggered delays.
    m_stopAutoPlay = true;
    m_ended = true;
    m_endedEvent.Set();
    // Restore workers play through the panel: they end before it goes. One
    // may wait for the CMS's answer; the worker's wait keeps the windows painting.
    m_worker.Shutdown();
}
