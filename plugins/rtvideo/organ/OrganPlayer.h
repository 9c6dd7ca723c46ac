#pragma once
// What plays a node of the organisation panel in the live view: single plays
// (a tree channel, a favourite, a remembered window) on a thread each, batches
// (a device, an area, a favourite folder) on a worker that expands the drop
// into its channels, and the preview of a page's channel. The threads run off
// the user-interface thread; every window call they make (play window, tree,
// favourites, pop-ups) is posted to that thread, queued where no answer is
// read and waited for where one is. Each play asks the CMS on a
// device-configuration object of its own.
#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "collect/FavoriteItem.h"
#include "common/WinTypes.h"
#include "nodetree/NodeInfo.h"
#include "platform/ui/UiWorker.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/organ/BrowseWindowRecord.h"
#include "plugins/rtvideo/organ/ChannelPlay.h"
#include "plugins/rtvideo/organ/PlaySettings.h"

class COrganDevDlg;
class IOrganPanelOwner;
class IZLanguage;
class OrganDeviceQueries;
class OrganSession;

class OrganPlayer {
public:
    // Starts a play worker running the task; false when none could be started.
    using StartWorker = std::function<bool(std::function<void()> task)>;

    // `startWorker` empty: the player's own workers.
    OrganPlayer(COrganDevDlg& panel, IOrganPanelOwner& owner, const OrganSession& session, OrganDeviceQueries& queries,
                IZLanguage* language, StartWorker startWorker);
    ~OrganPlayer();
    OrganPlayer(const OrganPlayer&) = delete;
    OrganPlayer& operator=(const OrganPlayer&) = delete;

    // The settings a play started now would use; user-interface thread.
    PlaySettings Snapshot();
    static PlaySettings Snapshot(COrganDevDlg& panel);

    // User-interface thread; the panel has checked the play right.
    void PlayNode(int window, const NodeInfo& node, BOOL fromOperator, int connectType);
    void PlayFavorite(int window, const FavoriteItem& item, BOOL fromOperator, int connectType);
    void PlayDevice(int firstWindow, const NodeInfo& device);
    void PlayArea(int firstWindow, int areaNodeId);
    void PlayFavoriteDevice(int firstWindow, const FavoriteItem& device);
    void PlayFavoriteRoot(int firstWindow, int rootItemId);
    // On the calling (restore) thread; see COrganDevDlg::PlayBrowseRecord.
    void PlayBrowseRecord(int window, const BrowseWindowRecord& record, const std::string& idPath,
                          const std::string& namePath, const PlaySettings& settings, std::function<bool()> abandoned,
                          std::function<bool()> stagger);
    // Plays a channel into a page's own preview window, asking the CMS for the
    // URL (and the P2P id) only when the record does not hold it yet.
    // User-interface thread.
    void PlayPreview(HWND window, ZPlayChannelInfo* channel);

    // The play key of a channel for a window (adaptive level: by the window's size). Any thread.
    std::string BuildPlayKey(int window, const char* guId, int level);

    // Running plays end without playing (the link is lost, the panel goes);
    // Resume lets new ones run again.
    void Stop() { m_stop = true; }
    void Resume() { m_stop = false; }
    bool IsStopped() const { return m_stop.load(); }
    int BusyCount() const { return m_worker.Running(); }
    bool IsAreaPlaying() const { return m_areaPlaying.load(); }
    // Stops and waits for every play thread, the windows painting meanwhile;
    // their window calls are dropped.
    void Shutdown();

private:
    struct Texts {
        std::string getUrl;
        std::string playUrl;
        std::string getP2PId;
        std::wstring favoriteTitle;
        std::wstring favoriteNotice;
    };

    bool Start(std::function<void()> work);
    void Post(std::function<void()> call);
    // The road every single play takes; `describe` fills caption and paths.
    void RunChannelPlay(ChannelPlay play, const PlaySettings& settings,
                        const std::function<void(ChannelPlay&)>& describe);
    void PlayNodeInWindow(int window, NodeInfo node, BOOL fromOperator, int connectType, const PlaySettings& settings);
    void PlayFavoriteInWindow(int window, FavoriteItem item, BOOL fromOperator, int connectType,
                              const PlaySettings& settings);
    void PlayDeviceWorker(int first, NodeInfo device, const PlaySettings& settings);
    void PlayAreaWorker(int first, int areaNodeId, const PlaySettings& settings);
    void PlayFavoriteDeviceWorker(int first, FavoriteItem device, const PlaySettings& settings);
    void PlayFavoriteRootWorker(int first, int rootId, const PlaySettings& settings);
    // The channels below devices of one tree (`Tree`, the worker's view of it) into windows.
    template <typename Tree>
    void PlayBatch(int first, const Tree& tree, const std::vector<typename Tree::Item>& devices, bool closeDialogs,
                   const PlaySettings& settings);
    // A batch's last step, on the user-interface thread.
    template <typename Item, typename PlayOne>
    void PostBatch(int first, int end, std::vector<std::pair<int, Item>> assigned, bool closeDialogs, PlayOne playOne);
    void CloseDialogsFor(int first, int last);

    COrganDevDlg& m_panel;
    IOrganPanelOwner& m_owner;
    const OrganSession& m_session;
    OrganDeviceQueries& m_queries;
    Texts m_texts;
    StartWorker m_startWorker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_areaPlaying{false};
    // The play threads and their window calls; shut down first.
    CUiWorker m_worker;
};
