#pragma once
// The play threads and batch workers of the organisation panel. They run off
// the user-interface thread; every window call they make (play window, tree,
// favourites, pop-ups) is posted to that thread, queued where no answer is
// read and waited for where one is.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "collect/FavoriteItem.h"
#include "common/WinTypes.h"
#include "nodetree/NodeInfo.h"

class CLocalBrowseStrategy;
class COrganDevDlg;
class IZevoCommand;

// What a play needs of the panel and the view, read on the user-interface
// thread when the play starts.
struct PlaySettings {
    IZevoCommand* command = nullptr;
    std::string sessionId;
    int transport = 0;
    int mute = 1;
    int cmsVersionType = 0;
    CLocalBrowseStrategy* browse = nullptr;
};

#include <cstdint>

// One channel on its way to a window.
struct ChannelPlay {
    int window = -1;
    BOOL fromOperator = FALSE;
    int connectType = 0;
    std::string guId;
    int level = 0;
    std::string domainId;
    std::string route;
    uint32_t ptz = 0;
    // Filled after the URL request.
    std::string caption;
    std::string idPath;
    std::string namePath;
    // Favourites only: the names of the notice shown when the CMS answers 1.
    bool favorite = false;
    bool haveNames = false;
    std::string deviceName;
    std::string channelName;
    // Restores: the entry is in the live-browse file already; the play ends
    // when `abandoned` says so and waits for `stagger` before its request.
    bool remember = true;
    std::function<bool()> abandoned;
    std::function<bool()> stagger;
};

class OrganPlayer {
public:
    static PlaySettings Snapshot(COrganDevDlg& panel);
    // Runs `work` on a thread of its own, counted in the panel's busy counter.
    // Starts a play worker; false when none could be started.
    static bool Start(COrganDevDlg& panel, std::function<void()> work);
    // Queues `call` for the user-interface thread; dropped when the panel is gone by then.
    static void Post(COrganDevDlg& panel, std::function<void()> call);

    // The road every single play takes; `describe` fills caption and paths.
    static void RunChannelPlay(COrganDevDlg& panel, ChannelPlay play, const PlaySettings& settings,
                               const std::function<void(ChannelPlay&)>& describe);
    static void PlayNodeInWindow(COrganDevDlg& panel, int window, NodeInfo node, BOOL fromOperator, int connectType,
                                 const PlaySettings& settings);
    static void PlayFavoriteInWindow(COrganDevDlg& panel, int window, FavoriteItem item, BOOL fromOperator,
                                     int connectType, const PlaySettings& settings);
    static void PlayDeviceWorker(COrganDevDlg& panel, int first, NodeInfo device, const PlaySettings& settings);
    static void PlayAreaWorker(COrganDevDlg& panel, int first, int areaNodeId, const PlaySettings& settings);
    static void PlayFavoriteDeviceWorker(COrganDevDlg& panel, int first, FavoriteItem device,
                                         const PlaySettings& settings);
    static void PlayFavoriteRootWorker(COrganDevDlg& panel, int first, int rootId, const PlaySettings& settings);

private:
    // A batch's last step, on the user-interface thread.
    template <typename Item, typename PlayOne>
    static void PostBatch(COrganDevDlg& panel, int first, int end, std::vector<std::pair<int, Item>> assigned,
                          bool closeDialogs, PlayOne playOne);
};
