/*
 * Plays channels in the view's windows. An entry copies the settings and hands the work to a
 * worker; there a ChannelPlay is filled in and RunChannelPlay gets the media URL and posts the
 * window changes to the user-interface thread. A batch worker only assigns windows to channels,
 * and each channel then goes back through the panel as a play of its own. PlayBrowseRecord and
 * PlayPreview start no worker and run on their caller's thread. The stop flag is tested between
 * steps, so a request under way finishes first.
 */
#include "plugins/rtvideo/organ/OrganPlayer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "collect/IZCollectWnd.h"
#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "device/DeviceErrors.h"
#include "device/IDeviceConfig.h"
#include "language/IZLanguage.h"
#include "language/TextTemplate.h"
#include "nodetree/IZNodeTree.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/IOrganPanelOwner.h"
#include "plugins/rtvideo/organ/OrganDeviceQueries.h"
#include "plugins/rtvideo/organ/OrganFavorites.h"
#include "plugins/rtvideo/organ/OrganSession.h"
#include "plugins/rtvideo/organ/PlayKey.h"

namespace {

// Upper limit for the route in a URL request, applied even if the field itself is larger.
constexpr size_t kRequestRouteWidth = 260;

std::string ServerOf(IZevoCommand* command) {
    // Zeroed first, so a null command or a call that writes nothing gives an empty host.
    char host[128] = {};
    if (command) command->GetServer(host, sizeof host);
    return TextFromField(host, sizeof host);
}

}  // namespace

OrganPlayer::OrganPlayer(COrganDevDlg& panel, IOrganPanelOwner& owner, const OrganSession& session,
                         OrganDeviceQueries& queries, IZLanguage* language, StartWorker startWorker)
    : m_panel(panel), m_owner(owner), m_session(session), m_queries(queries), m_startWorker(std::move(startWorker)) {
    // Read once here, so the workers use these copies and not the language object. With no
    // language the texts stay empty and plays still run.
    if (language) {
        m_texts.getUrl = language->GetTextA("public", "p_geturl");
        m_texts.playUrl = language->GetTextA("public", "p_play_url");
        m_texts.getP2PId = language->GetTextA("public", "p_get_p2pid");
        m_texts.favoriteTitle = language->GetText(L"msg", L"msg_favorite");
        m_texts.favoriteNotice = language->GetText(L"msg", L"msg_favorite1");
    }
}

OrganPlayer::~OrganPlayer() { Shutdown(); }

void OrganPlayer::Shutdown() {
    // Set before the worker is shut down, so that running work sees it at its next check. The
    // destructor calls this again, so it may run twice.
    m_stop = true;
    m_worker.Shutdown();
}

// Entries call this before they start a worker. A change of transport or sound made afterwards
// affects later plays, not the one already started.
PlaySettings OrganPlayer::Snapshot() {
    PlaySettings settings;
    settings.command = m_session.Command();
    settings.sessionId = m_session.SessionId();
    settings.transport = m_owner.GetTransport();
    settings.mute = m_owner.GetMuteFlag();
    settings.cmsVersionType = m_owner.GetCmsVersionType();
    settings.browse = m_owner.GetBrowseStrategy();
    return settings;
}

PlaySettings OrganPlayer::Snapshot(COrganDevDlg& panel) { return panel.Player().Snapshot(); }

bool OrganPlayer::Start(std::function<void()> work) {
    // No thread: no play.
    if (m_startWorker) return m_startWorker(std::move(work));
    return m_worker.Run("organ-play", std::move(work));
}

void OrganPlayer::Post(std::function<void()> call) { m_worker.Post(std::move(call)); }

void OrganPlayer::CloseDialogsFor(int first, int last) {
    const int selected = m_owner.GetViewSelectedWindow();
    // Both ends are included. Dialogs are closed only if the selected window lies in the range:
    // for windows 4 to 8, a selected window 9 keeps its dialogs.
    if (selected >= first && selected <= last) m_owner.CloseChannelDialogs();
}
// Runs one play from start to end: waiting prompt, media URL, description, P2P id if needed, saved
// record, stagger, then the play itself. A failed request leaves its caption and error text in the
// window; a stopped or abandoned play ends without a further message. `describe` fills in the
// caption and paths when they are not known beforehand.
void OrganPlayer::RunChannelPlay(ChannelPlay play, const PlaySettings& settings,
                                 const std::function<void(ChannelPlay&)>& describe) {
    IOrganPanelOwner& owner = m_owner;
    const std::string& getUrlText = m_texts.getUrl;
    const std::string& playUrlText = m_texts.playUrl;
    const std::string& getP2PIdText = m_texts.getP2PId;
    const std::wstring& favoriteTitle = m_texts.favoriteTitle;
    const std::wstring& favoriteNotice = m_texts.favoriteNotice;
    if (IsStopped()) return;
    const int window = play.window;
    // The same key goes into the URL request, the play record and the saved browse record.
    const std::string key = BuildPlayKey(window, play.guId.c_str(), play.level);

    ZMediaUrlRequest request{};
    request.media = 0;
    request.connectMode = play.connectType != 0 ? 1 : 0;
    CopyTextToField(request.guId, sizeof request.guId, key.c_str());
    CopyTextToField(request.domainId, sizeof request.domainId, play.domainId.c_str());
    CopyTextToField(request.route, std::min(sizeof request.route, kRequestRouteWidth), play.route.c_str());
    CopyTextToField(request.cmsIp, sizeof request.cmsIp, ServerOf(settings.command).c_str());

    // The play window is looked up again in each posted call, since it may be gone by the time the
    // call runs.
    auto playWnd = [&owner] { return owner.GetPlayWnd(); };
    Post([playWnd, window, getUrlText] {
        if (IVideoPlayWnd* wnd = playWnd()) wnd->SetWndPromptText(window, getUrlText.c_str());
    });

    ZMediaUrlAnswer answer{};
    // This error stands if no configuration object can be made, so the play then fails with a
    // message like any other.
    int32_t result = ZDEV_ERR_NO_CHANNEL;
    // This play's own object: other plays and the sheets ask on theirs at the same time.
    if (const DeviceConfigPtr config =
            m_session.NewDeviceConfig(settings.command, settings.sessionId, "", play.domainId)) {
        result = config->GetMediaURL(&request, &answer);
    }
    // An empty callback would throw when called, so a play without one gets a test that is always
    // false.
    const std::function<bool()> abandoned = play.abandoned ? play.abandoned : [] { return false; };
    if (IsStopped() || abandoned()) return;
    // Called before the result is checked, because a failed play shows its caption too, and after
    // the stop check, because it may have to wait for the user-interface thread.
    describe(play);

    const std::string caption = play.caption;
    if (result != 0) {
        const std::string prompt = m_panel.GetErrorText(result, playUrlText);
        Post([playWnd, window, caption, prompt] {
            if (IVideoPlayWnd* wnd = playWnd()) {
                wnd->SetWndCaption(window, caption.c_str());
                wnd->SetWndPromptText(window, prompt.c_str());
            }
        });
        // The extra notice is for a favourite that failed with result 1, and only if its device
        // and channel names are known; other failures show the prompt alone.
        if (play.favorite && result == 1 && play.haveNames) {
            const std::wstring text =
                FillTemplate(favoriteNotice, {Utf8ToWide(play.deviceName), Utf8ToWide(play.channelName)}, {});
            Post([&owner, favoriteTitle, text] { owner.ShowNotice(favoriteTitle, text); });
        }
        return;
    }

    ZPlayChannelInfo info{};
    info.connectMode = kConnectLive;
    CopyField(info.url, answer.url);
    CopyField(info.decoder, answer.decodeName);
    CopyTextToField(info.domainId, sizeof info.domainId, play.domainId.c_str());
    CopyTextToField(info.channelId, sizeof info.channelId, key.c_str());
    info.ptz = play.ptz;
    info.transport = static_cast<uint32_t>(settings.transport);
    // The level as chosen, so adaptive stays adaptive here, while the key holds the level that
    // BuildPlayKey worked out for the window.
    info.streamLevelMode = static_cast<uint8_t>(play.level);
    info.mute = static_cast<uint8_t>(settings.mute);
    info.connectType = static_cast<uint8_t>(play.connectType);
    CopyTextToField(info.domainRoute, sizeof info.domainRoute, play.route.c_str());

    if (play.connectType == kConnectTypeP2P) {
        const int p2p = m_queries.GetP2PId(&info, info.p2pId);
        // The P2P query can take time, so the play may have been stopped or replaced meanwhile.
        if (IsStopped() || abandoned()) return;
        if (p2p != 0) {
            std::string prompt;
            // The code is shown without its sign: -8001 appears as "[8001]" after the text.
            StrFormat(prompt, "%s[%d]", getP2PIdText.c_str(), p2p < 0 ? -p2p : p2p);
            Post([playWnd, window, caption, prompt] {
                if (IVideoPlayWnd* wnd = playWnd()) {
                    wnd->SetWndCaption(window, caption.c_str());
                    wnd->SetWndPromptText(window, prompt.c_str());
                }
            });
            return;
        }
    }
    // Takes the waiting prompt away now that everything needed for the play has been obtained.
    Post([playWnd, window] {
        if (IVideoPlayWnd* wnd = playWnd()) wnd->SetWndPromptText(window, nullptr);
    });

    BrowseWindowRecord entry{};
    entry.connMode = static_cast<uint8_t>(play.connectType);
    // Copied from the play record, so guId holds the full play key and not the bare channel id.
    CopyField(entry.guId, info.channelId);
    CopyField(entry.withReg, info.domainId);
    entry.isPTZ = static_cast<uint8_t>(info.ptz);
    entry.netProtocol = static_cast<uint8_t>(info.transport);
    entry.codecLevel = static_cast<uint8_t>(play.level);
    entry.fiterAudio = info.mute;
    CopyField(entry.domainPath, info.domainRoute);
    // A failing write does not stop the play.
    if (settings.browse && play.remember) settings.browse->SaveWindow(window, entry, play.idPath, play.namePath);
    // Comes after the record is saved and right before the play is posted; a false answer ends the
    // play there.
    if (play.stagger && !play.stagger()) return;

    const BOOL fromOperator = play.fromOperator;
    const std::string idPath = play.idPath;
    const std::string namePath = play.namePath;
    // The call runs later, when this function may have returned, so everything except the owner is
    // captured by value. `abandoned` is asked once more because time passes in the queue.
    Post([&owner, window, fromOperator, caption, idPath, namePath, info, abandoned] {
        IVideoPlayWnd* wnd = owner.GetPlayWnd();
        if (!wnd || abandoned()) return;
        // An operator's play first moves a stream shared with this window elsewhere, before the
        // window is reused. Batch plays pass FALSE, since StopBatchWindows has already done this
        // for their windows.
        if (fromOperator) {
            HWND zoomWindow{};
            RECT zoomSource{};
            const bool zoomed = owner.GetDigitalZoom(&zoomWindow, &zoomSource);
            wnd->MoveSharedStream(window, TRUE, zoomed ? zoomWindow : HWND{}, zoomed ? &zoomSource : nullptr, 255, -1);
        }
        wnd->SetWndCaption(window, caption.c_str());
        wnd->PlayWindow(window, &info, idPath.c_str(), namePath.c_str(), owner.GetDecoderCallback(),
                        owner.GetDecoderUser(), TRUE);
    });
}

void OrganPlayer::PlayNodeInWindow(int window, NodeInfo node, BOOL fromOperator, int connectType,
                                   const PlaySettings& settings) {
    ChannelPlay play;
    play.window = window;
    play.fromOperator = fromOperator;
    play.connectType = connectType;
    play.guId = TextFromField(node.id, sizeof node.id);
    play.level = node.streamLevel;
    play.domainId = TextFromField(node.domainId, sizeof node.domainId);
    play.route = BuildRouteText(node.routeCount, node.route);
    // Bit 0 of the attributes is the PTZ flag.
    play.ptz = static_cast<uint32_t>(node.attributes) & 1u;
    IZNodeTree* tree = m_panel.GetNodeTree();
    auto describe = [tree, node](ChannelPlay& p) {
        // The tree belongs to the user-interface thread. The call is waited for, so capturing the
        // local references is fine.
        RunOnUiThread([&] {
            const std::string channelId = TextFromField(node.id, sizeof node.id);
            const std::string channelName = TextFromField(node.name, sizeof node.name);
            NodeInfo parent{};
            const int parentId = tree ? tree->GetParentId(node.nodeId) : 0;
            // With no readable parent the caption has an empty device part and the paths hold the
            // channel alone, so the play still goes on.
            if (!tree || parentId <= 0 || tree->GetNodeInfo(parentId, &parent) == 0) {
                p.caption = WindowCaption("", AnsiToUtf8(channelName));
                p.idPath = channelId;
                p.namePath = channelName;
                return;
            }
            p.caption =
                WindowCaption(AnsiToUtf8(TextFromField(parent.name, sizeof parent.name)), AnsiToUtf8(channelName));
            // Paths keep the tree's ANSI text, while the caption above was converted to UTF-8. The
            // channel is added after NodePaths, which overwrites both strings.
            NodePaths(tree, parent, p.idPath, p.namePath);
            p.idPath += "\\" + channelId;
            p.namePath += "\\" + channelName;
        });
    };
    RunChannelPlay(play, settings, describe);
}

void OrganPlayer::PlayFavoriteInWindow(int window, FavoriteItem item, BOOL fromOperator, int connectType,
                                       const PlaySettings& settings) {
    ChannelPlay play;
    play.window = window;
    play.fromOperator = fromOperator;
    play.connectType = connectType;
    play.guId = TextFromField(item.typeID, sizeof item.typeID);
    play.level = item.streamLevel;
    play.domainId = TextFromField(item.domainID, sizeof item.domainID);
    play.route = TextFromField(item.domainPath, sizeof item.domainPath);
    play.ptz = item.typeAttr & 1u;
    play.favorite = true;
    // A favourite carries its own names and paths, so no tree lookup is needed and the describe
    // step passed below does nothing.
    const std::string name = TextFromField(item.name, sizeof item.name);
    const std::string namePath = TextFromField(item.videoPathName, sizeof item.videoPathName);
    play.haveNames = FavoriteNames(namePath, play.deviceName, play.channelName);
    play.caption = FavoriteCaption(name, namePath);
    // Favourites store their paths as UTF-8; they are turned back into ANSI to match the paths of
    // a tree node's play.
    play.idPath = Utf8ToAnsi(TextFromField(item.videoPathID, sizeof item.videoPathID));
    play.namePath = Utf8ToAnsi(namePath);
    RunChannelPlay(play, settings, [](ChannelPlay&) {});
}

namespace {

// Stops the windows a batch fills, moving their shared streams out of the range first.
void StopBatchWindows(IOrganPanelOwner& owner, const std::vector<int>& windows, int first, int last) {
    IVideoPlayWnd* wnd = owner.GetPlayWnd();
    if (!wnd) return;
    HWND zoomWindow{};
    RECT zoomSource{};
    const bool zoomed = owner.GetDigitalZoom(&zoomWindow, &zoomSource);
    for (int window : windows) {
        // The shared stream is moved before the stop, which would otherwise end it for the other
        // windows too. The range first to last is passed so that it does not land in a window this
        // batch is about to fill.
        wnd->MoveSharedStream(window, TRUE, zoomed ? zoomWindow : HWND{}, zoomed ? &zoomSource : nullptr, first, last);
        wnd->StopWindow(window);
    }
}

int WindowCountOf(IOrganPanelOwner& owner) {
    // Workers call this, and the window is asked on its own thread. With no play window the count
    // is 0 and a batch assigns nothing.
    return RunOnUiThread([&owner] {
        IVideoPlayWnd* wnd = owner.GetPlayWnd();
        return wnd ? wnd->GetWindowCount(FALSE) : 0;
    });
}

// Clears the one-area-at-a-time flag when the worker ends, whichever way.
class AreaPlayGuard {
public:
    explicit AreaPlayGuard(std::atomic<bool>& flag) : m_flag(flag) {}
    ~AreaPlayGuard() { m_flag = false; }
    AreaPlayGuard(const AreaPlayGuard&) = delete;
    AreaPlayGuard& operator=(const AreaPlayGuard&) = delete;

private:
    std::atomic<bool>& m_flag;
};

std::vector<NodeInfo> TreeChildren(IZNodeTree* tree, int nodeId) {
    // The children are collected in one call on the user-interface thread, so a worker never walks
    // the tree itself. Nodes that cannot be read are left out, and a null tree gives an empty
    // list.
    return RunOnUiThread([&] {
        std::vector<NodeInfo> children;
        if (!tree) return children;
        for (int child = tree->GetFirstChildId(nodeId); child > 0; child = tree->GetNextSiblingId(child)) {
            NodeInfo info{};
            if (tree->GetNodeInfo(child, &info)) children.push_back(info);
        }
        return children;
    });
}

std::vector<FavoriteItem> FavoriteChildren(IZCollectWnd* favorites, int id) {
    // Works as TreeChildren does, for the favourites.
    return RunOnUiThread([&] {
        std::vector<FavoriteItem> children;
        if (!favorites) return children;
        for (int child = favorites->GetFirstChildId(id); child > 0; child = favorites->GetNextSiblingId(child)) {
            FavoriteItem item{};
            if (favorites->GetItemInfo(child, &item)) children.push_back(item);
        }
        return children;
    });
}

int BatchConnectType(const PlaySettings& settings) {
    // CMS version type 1 makes all channels of a batch connect by P2P.
    return settings.cmsVersionType == 1 ? kConnectTypeP2P : kConnectTypeNormal;
}

// The two trees a batch plays from, as the batch sees them: an item's
// children, which items are channels, which devices of an area play, and the
// panel's play of one channel.
struct NodeBatchTree {
    using Item = NodeInfo;
    IZNodeTree* tree;
    std::vector<NodeInfo> Children(int id) const { return TreeChildren(tree, id); }
    static int IdOf(const NodeInfo& item) { return item.nodeId; }
    static bool IsChannel(const NodeInfo& item) { return item.kind == kNodeVideoChannel; }
    // Devices whose state is 0 are left out of an area's play. A favourite has no such test, so
    // each favourite device counts.
    static bool PlaysAsDevice(const NodeInfo& item) { return item.kind == kNodeDevice && item.state != 0; }
    static void Play(COrganDevDlg& panel, int window, const NodeInfo& item, int connectType) {
        // Goes through the panel and not straight to the player. FALSE marks it as not an
        // operator's play, as the batch has already freed the window.
        panel.PlayNode(window, item, FALSE, connectType);
    }
};

struct FavoriteBatchTree {
    using Item = FavoriteItem;
    IZCollectWnd* favorites;
    std::vector<FavoriteItem> Children(int id) const { return FavoriteChildren(favorites, id); }
    static int IdOf(const FavoriteItem& item) { return item.id; }
    static bool IsChannel(const FavoriteItem& item) { return item.type == kFavoriteChannel; }
    static bool PlaysAsDevice(const FavoriteItem& item) { return item.type == kFavoriteDevice; }
    static void Play(COrganDevDlg& panel, int window, const FavoriteItem& item, int connectType) {
        panel.PlayFavorite(window, item, FALSE, connectType);
    }
};

// The devices of an area (or of the favourites' root) whose channels a batch plays.
template <typename Tree>
std::vector<typename Tree::Item> PlayingDevices(const Tree& tree, int areaId) {
    std::vector<typename Tree::Item> devices;
    for (const auto& child : tree.Children(areaId))
        if (Tree::PlaysAsDevice(child)) devices.push_back(child);
    return devices;
}

}  // namespace

// The batch's last step, on the user-interface thread: empty windows first..end-1
// (closing their dialogs when asked), then play each assigned item in its window.
template <typename Item, typename PlayOne>
void OrganPlayer::PostBatch(int first, int end, std::vector<std::pair<int, Item>> assigned, bool closeDialogs,
                            PlayOne playOne) {
    Post([this, assigned = std::move(assigned), first, end, closeDialogs, playOne] {
        // Tested again because the player may have been stopped while the call was queued.
        if (IsStopped()) return;
        if (closeDialogs) m_panel.CloseDialogsFor(first, end - 1);
        // All windows are emptied before the first play starts. Stopping and playing them one by
        // one could move a shared stream into a window that has just been given its new play.
        std::vector<int> windows;
        for (const auto& entry : assigned) windows.push_back(entry.first);
        StopBatchWindows(m_owner, windows, first, end - 1);
        // Each channel plays as the operator's own play would, right check included.
        for (const auto& entry : assigned) playOne(m_panel, entry.first, entry.second);
    });
}


// The channels of `devices`, in order, get the windows from `first` on while
// windows last; the batch then plays them on the user-interface thread.
template <typename Tree>
void OrganPlayer::PlayBatch(int first, const Tree& tree, const std::vector<typename Tree::Item>& devices,
                            bool closeDialogs, const PlaySettings& settings) {
    // Example: with first 4, nine windows and devices of three and four channels, the first device
    // gets 4 to 6 and the second 7 and 8. Then w is 9, the last two channels are dropped and
    // PostBatch gets 4 and 9, the end being exclusive.
    const int count = WindowCountOf(m_owner);
    std::vector<std::pair<int, typename Tree::Item>> assigned;
    int w = first;
    for (const auto& device : devices) {
        if (IsStopped() || w >= count) break;
        for (const auto& channel : tree.Children(Tree::IdOf(device))) {
            if (IsStopped() || w >= count) break;
            // The window number moves on only for a channel, so other children leave no gap.
            if (Tree::IsChannel(channel)) assigned.emplace_back(w++, channel);
        }
    }
    // With nothing to play, nothing is posted and the windows keep what they show.
    if (IsStopped() || assigned.empty()) return;
    const int connectType = BatchConnectType(settings);
    PostBatch(first, w, std::move(assigned), closeDialogs,
              [connectType](COrganDevDlg& target, int window, const typename Tree::Item& item) {
                  Tree::Play(target, window, item, connectType);
              });
}

void OrganPlayer::PlayDeviceWorker(int first, NodeInfo device, const PlaySettings& settings) {
    if (IsStopped()) return;
    // The device was picked directly, so its state is not tested as it is for an area. Dialogs
    // stay open here, whereas the area and root plays ask for them to be closed.
    PlayBatch(first, NodeBatchTree{m_panel.GetNodeTree()}, {device}, false, settings);
}

void OrganPlayer::PlayAreaWorker(int first, int areaNodeId, const PlaySettings& settings) {
    // Made before the stop check, so the early return clears the flag too. It is cleared once the
    // batch has been posted, not when the channels are playing.
    AreaPlayGuard guard(m_areaPlaying);
    if (IsStopped()) return;
    const NodeBatchTree tree{m_panel.GetNodeTree()};
    PlayBatch(first, tree, PlayingDevices(tree, areaNodeId), true, settings);
}

void OrganPlayer::PlayFavoriteDeviceWorker(int first, FavoriteItem device, const PlaySettings& settings) {
    if (IsStopped()) return;
    PlayBatch(first, FavoriteBatchTree{m_panel.GetCollectWnd()}, {device}, false, settings);
}

void OrganPlayer::PlayFavoriteRootWorker(int first, int rootId, const PlaySettings& settings) {
    AreaPlayGuard guard(m_areaPlaying);
    if (IsStopped()) return;
    const FavoriteBatchTree tree{m_panel.GetCollectWnd()};
    PlayBatch(first, tree, PlayingDevices(tree, rootId), true, settings);
}

// ---- Entries ----

void OrganPlayer::PlayNode(int window, const NodeInfo& node, BOOL fromOperator, int connectType) {
    // Shown only while the settings are read and the worker is started, not during the play.
    CWaitCursor wait;
    const PlaySettings settings = Snapshot();
    Start([this, window, node, fromOperator, connectType, settings] {
        PlayNodeInWindow(window, node, fromOperator, connectType, settings);
    });
}

void OrganPlayer::PlayFavorite(int window, const FavoriteItem& item, BOOL fromOperator, int connectType) {
    CWaitCursor wait;
    const PlaySettings settings = Snapshot();
    Start([this, window, item, fromOperator, connectType, settings] {
        PlayFavoriteInWindow(window, item, fromOperator, connectType, settings);
    });
}

void OrganPlayer::PlayDevice(int firstWindow, const NodeInfo& device) {
    const PlaySettings settings = Snapshot();
    Start([this, firstWindow, device, settings] { PlayDeviceWorker(firstWindow, device, settings); });
}

void OrganPlayer::PlayArea(int firstWindow, int areaNodeId) {
    // Reads and sets the flag in one step, so two calls at once cannot both pass. A call made
    // while another is still gathering channels is dropped, not queued.
    if (m_areaPlaying.exchange(true)) return;
    const PlaySettings settings = Snapshot();
    // The flag waits for the worker to end it; without a worker it ends here.
    const bool started =
        Start([this, firstWindow, areaNodeId, settings] { PlayAreaWorker(firstWindow, areaNodeId, settings); });
    if (!started) m_areaPlaying = false;
}

void OrganPlayer::PlayFavoriteDevice(int firstWindow, const FavoriteItem& device) {
    const PlaySettings settings = Snapshot();
    Start([this, firstWindow, device, settings] { PlayFavoriteDeviceWorker(firstWindow, device, settings); });
}

void OrganPlayer::PlayFavoriteRoot(int firstWindow, int rootItemId) {
    // Shares its flag with PlayArea, so an area and the favourites' root cannot be gathered at the
    // same time.
    if (m_areaPlaying.exchange(true)) return;
    const PlaySettings settings = Snapshot();
    // The flag waits for the worker to end it; without a worker it ends here.
    const bool started =
        Start([this, firstWindow, rootItemId, settings] { PlayFavoriteRootWorker(firstWindow, rootItemId, settings); });
    if (!started) m_areaPlaying = false;
}

// Plays a saved window record again. It runs on the calling thread, and the caller can cancel
// through `abandoned` and space the plays out through `stagger`.
void OrganPlayer::PlayBrowseRecord(int window, const BrowseWindowRecord& record, const std::string& idPath,
                                   const std::string& namePath, const PlaySettings& settings,
                                   std::function<bool()> abandoned, std::function<bool()> stagger) {
    ChannelPlay play;
    play.window = window;
    play.connectType = record.connMode;
    play.guId = TextFromField(record.guId, sizeof record.guId);
    play.level = record.codecLevel;
    play.domainId = TextFromField(record.withReg, sizeof record.withReg);
    play.route = TextFromField(record.domainPath, sizeof record.domainPath);
    play.ptz = record.isPTZ;
    // The given paths are ANSI text, so only the caption is converted.
    play.caption = AnsiToUtf8(BrowseCaption(namePath));
    play.idPath = idPath;
    play.namePath = namePath;
    // The play comes from the saved record, so it is not written back.
    play.remember = false;
    play.abandoned = std::move(abandoned);
    play.stagger = std::move(stagger);
    // The window plays as it was connected: its own transport and sound setting.
    PlaySettings own = settings;
    own.transport = record.netProtocol;
    own.mute = record.fiterAudio;
    RunChannelPlay(std::move(play), own, [](ChannelPlay&) {});
}

// Fills the caller's record in place and plays it on a window outside the grid. Any failure
// returns without a message. A record that comes back with its URL is played again without a new
// request.
void OrganPlayer::PlayPreview(HWND window, ZPlayChannelInfo* channel) {
    if (!channel) return;
    if (channel->url[0] == '\0') {
        ZMediaUrlRequest request{};
        request.connectMode = channel->connectType != kConnectTypeNormal ? 1 : 0;  // 0 or 1 on the wire, as for a play
        // The record's channel id is sent as it stands; no play key is built here as for a normal
        // play.
        CopyField(request.guId, channel->channelId);
        const std::string domainId = TextFromField(channel->domainId, sizeof channel->domainId);
        CopyTextToField(request.domainId, sizeof request.domainId, domainId.c_str());
        CopyTextToField(request.route, std::min(sizeof request.route, kRequestRouteWidth),
                        TextFromField(channel->domainRoute, sizeof channel->domainRoute).c_str());
        IZevoCommand* command = m_session.Command();
        CopyTextToField(request.cmsIp, sizeof request.cmsIp, ServerOf(command).c_str());
        const DeviceConfigPtr config =
            m_session.NewDeviceConfig(command, m_session.SessionId(), OrganDeviceQueries::PuIdOf(*channel), domainId);
        if (!config) return;
        ZMediaUrlAnswer answer{};
        if (config->GetMediaURL(&request, &answer) != 0) return;
        CopyField(channel->url, answer.url);
        CopyField(channel->decoder, answer.decodeName);
        // Set only when the URL is obtained here; a record that arrives with a URL keeps its own
        // sound setting.
        channel->mute = 1;
    }
    // An id already in the record is used as it is; only an empty one is asked for.
    if (channel->connectType == kConnectTypeP2P && channel->p2pId[0] == '\0') {
        if (m_queries.GetP2PId(channel, channel->p2pId) != 0) return;
    }
    if (IVideoPlayWnd* wnd = m_owner.GetPlayWnd()) wnd->PlayOnHwnd(window, channel);
}

std::string OrganPlayer::BuildPlayKey(int window, const char* guId, int level) {
    int effective = level;
    // Adaptive has no fixed level, so the one to use is worked out from the play window, on the
    // user-interface thread. Other levels go into the key unchanged and need no switch of thread.
    if (level == kStreamLevelAdaptive) {
        effective = RunOnUiThread([&] { return EffectiveStreamLevel(m_owner.GetPlayWnd(), window, level); });
    }
    return FormatPlayKey(TextOrEmpty(guId), effective);
}
