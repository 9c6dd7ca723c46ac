#include "plugins/rtvideo/organ/OrganPlayer.h"

#include <utility>
#include <vector>

#include "collect/IZCollectWnd.h"
#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "device/DeviceErrors.h"
#include "device/IDeviceConfig.h"
#include "language/TextTemplate.h"
#include "nodetree/IZNodeTree.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/IOrganPanelOwner.h"
#include "plugins/rtvideo/organ/PlayKey.h"

namespace {

constexpr int kRootNodeId = 1;
constexpr size_t kRequestRouteWidth = 260;

std::string ServerOf(IZevoCommand* command) {
    char host[128] = {};
    if (command) command->GetServer(host, sizeof host);
    return TextFromField(host, sizeof host);
}

std::string Field(const char* field, size_t size) { return TextFromField(field, size); }

}  // namespace

PlaySettings OrganPlayer::Snapshot(COrganDevDlg& panel) {
    PlaySettings settings;
    settings.command = panel.GetCommand();
    settings.sessionId = panel.GetSessionId();
    settings.transport = panel.m_owner.GetTransport();
    settings.mute = panel.m_owner.GetMuteFlag();
    settings.cmsVersionType = panel.m_owner.GetCmsVersionType();
    settings.browse = panel.m_owner.GetBrowseStrategy();
    return settings;
}

bool OrganPlayer::Start(COrganDevDlg& panel, std::function<void()> work) {
    // No thread: no play.
    if (panel.m_startWorker) return panel.m_startWorker(std::move(work));
    return panel.m_worker.Run("organ-play", std::move(work));
}

void OrganPlayer::Post(COrganDevDlg& panel, std::function<void()> call) { panel.m_worker.Post(std::move(call)); }

namespace {

// The common road of a tree channel and a favourite: URL, record, P2P id,
// live-browse entry, play. `describe` fills caption and paths.
}  // namespace

void OrganPlayer::RunChannelPlay(COrganDevDlg& panel, ChannelPlay play, const PlaySettings& settings,
                                 const std::function<void(ChannelPlay&)>& describe) {
    IOrganPanelOwner& owner = panel.m_owner;
    const COrganDevDlg::Texts& texts = *panel.m_texts;
    const std::string& getUrlText = texts.getUrl;
    const std::string& playUrlText = texts.playUrl;
    const std::string& getP2PIdText = texts.getP2PId;
    const std::wstring& favoriteTitle = texts.favoriteTitle;
    const std::wstring& favoriteNotice = texts.favoriteNotice;
    if (panel.IsStopped()) return;
    const int window = play.window;
    const std::string key = panel.BuildPlayKey(window, play.guId.c_str(), play.level);

    ZMediaUrlRequest request{};
    request.media = 0;
    request.connectMode = play.connectType != 0 ? 1 : 0;
    CopyTextToField(request.guId, sizeof request.guId, key.c_str());
    CopyTextToField(request.domainId, sizeof request.domainId, play.domainId.c_str());
    CopyTextToField(request.route, std::min(sizeof request.route, kRequestRouteWidth), play.route.c_str());
    CopyTextToField(request.cmsIp, sizeof request.cmsIp, ServerOf(settings.command).c_str());

    auto playWnd = [&owner] { return owner.GetPlayWnd(); };
    OrganPlayer::Post(panel, [playWnd, window, getUrlText] {
        if (IVideoPlayWnd* wnd = playWnd()) wnd->SetWndPromptText(window, getUrlText.c_str());
    });

    ZMediaUrlAnswer answer{};
    int32_t result = ZDEV_ERR_NO_CHANNEL;
    if (IDeviceConfig* config = panel.GetDeviceConfig()) {
        std::lock_guard<std::recursive_mutex> lock(panel.m_devConfigMutex);
        config->Attach(settings.command, "", play.domainId.c_str(), settings.sessionId.c_str());
        result = config->GetMediaURL(&request, &answer);
    }
    const std::function<bool()> abandoned = play.abandoned ? play.abandoned : [] { return false; };
    if (panel.IsStopped() || abandoned()) return;
    describe(play);

    const std::string caption = play.caption;
    if (result != 0) {
        const std::string prompt = panel.GetErrorText(result, playUrlText);
        OrganPlayer::Post(panel, [playWnd, window, caption, prompt] {
            if (IVideoPlayWnd* wnd = playWnd()) {
                wnd->SetWndCaption(window, caption.c_str());
                wnd->SetWndPromptText(window, prompt.c_str());
            }
        });
        if (play.favorite && result == 1 && play.haveNames) {
            const std::wstring text =
                FillTemplate(favoriteNotice, {Utf8ToWide(play.deviceName), Utf8ToWide(play.channelName)}, {});
            OrganPlayer::Post(panel, [&owner, favoriteTitle, text] { owner.ShowNotice(favoriteTitle, text); });
        }
        return;
    }

    ZPlayChannelInfo info{};
    info.connectMode = kConnectLive;
    CopyTextToField(info.url, sizeof info.url, Field(answer.url, sizeof answer.url).c_str());
    CopyTextToField(info.decoder, sizeof info.decoder, Field(answer.decodeName, sizeof answer.decodeName).c_str());
    CopyTextToField(info.domainId, sizeof info.domainId, play.domainId.c_str());
    CopyTextToField(info.channelId, sizeof info.channelId, key.c_str());
    info.ptz = play.ptz;
    info.transport = static_cast<uint32_t>(settings.transport);
    info.streamLevelMode = static_cast<uint8_t>(play.level);
    info.mute = static_cast<uint8_t>(settings.mute);
    info.connectType = static_cast<uint8_t>(play.connectType);
    CopyTextToField(info.domainRoute, sizeof info.domainRoute, play.route.c_str());

    if (play.connectType == kConnectTypeP2P) {
        const int p2p = panel.GetP2PId(&info, info.p2pId);
        if (panel.IsStopped() || abandoned()) return;
        if (p2p != 0) {
            std::string prompt;
            StrFormat(prompt, "%s[%d]", getP2PIdText.c_str(), p2p < 0 ? -p2p : p2p);
            OrganPlayer::Post(panel, [playWnd, window, caption, prompt] {
                if (IVideoPlayWnd* wnd = playWnd()) {
                    wnd->SetWndCaption(window, caption.c_str());
                    wnd->SetWndPromptText(window, prompt.c_str());
                }
            });
            return;
        }
    }
    OrganPlayer::Post(panel, [playWnd, window] {
        if (IVideoPlayWnd* wnd = playWnd()) wnd->SetWndPromptText(window, nullptr);
    });

    BrowseWindowRecord entry{};
    entry.connMode = static_cast<uint8_t>(play.connectType);
    CopyTextToField(entry.guId, sizeof entry.guId, Field(info.channelId, sizeof info.channelId).c_str());
    CopyTextToField(entry.withReg, sizeof entry.withReg, Field(info.domainId, sizeof info.domainId).c_str());
    entry.isPTZ = static_cast<uint8_t>(info.ptz);
    entry.netProtocol = static_cast<uint8_t>(info.transport);
    entry.codecLevel = static_cast<uint8_t>(play.level);
    entry.fiterAudio = info.mute;
    CopyTextToField(entry.domainPath, sizeof entry.domainPath,
                    Field(info.domainRoute, sizeof info.domainRoute).c_str());
    // A failing write does not stop the play.
    if (settings.browse && play.remember) settings.browse->SaveWindow(window, entry, play.idPath, play.namePath);
    if (play.stagger && !play.stagger()) return;

    const BOOL fromOperator = play.fromOperator;
    const std::string idPath = play.idPath;
    const std::string namePath = play.namePath;
    OrganPlayer::Post(panel, [&owner, window, fromOperator, caption, idPath, namePath, info, abandoned] {
        IVideoPlayWnd* wnd = owner.GetPlayWnd();
        if (!wnd || abandoned()) return;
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

void OrganPlayer::PlayNodeInWindow(COrganDevDlg& panel, int window, NodeInfo node, BOOL fromOperator, int connectType,
                                   const PlaySettings& settings) {
    ChannelPlay play;
    play.window = window;
    play.fromOperator = fromOperator;
    play.connectType = connectType;
    play.guId = Field(node.id, sizeof node.id);
    play.level = node.streamLevel;
    play.domainId = Field(node.domainId, sizeof node.domainId);
    play.route = BuildRouteText(node.routeCount, node.route);
    play.ptz = static_cast<uint32_t>(node.attributes) & 1u;
    IZNodeTree* tree = panel.GetNodeTree();
    auto describe = [tree, node](ChannelPlay& p) {
        RunOnUiThread([&] {
            const std::string channelId = Field(node.id, sizeof node.id);
            const std::string channelName = Field(node.name, sizeof node.name);
            NodeInfo parent{};
            const int parentId = tree ? tree->GetParentId(node.nodeId) : 0;
            if (!tree || parentId <= 0 || tree->GetNodeInfo(parentId, &parent) == 0) {
                p.caption = WindowCaption("", AnsiToUtf8(channelName));
                p.idPath = channelId;
                p.namePath = channelName;
                return;
            }
            p.caption = WindowCaption(AnsiToUtf8(Field(parent.name, sizeof parent.name)), AnsiToUtf8(channelName));
            p.idPath = Field(parent.id, sizeof parent.id) + "\\" + channelId;
            p.namePath = Field(parent.name, sizeof parent.name) + "\\" + channelName;
            // Up to the root, each ancestor in front.
            NodeInfo current = parent;
            for (int guard = 0; current.nodeId != kRootNodeId && guard < 64; ++guard) {
                NodeInfo above{};
                const int aboveId = tree->GetParentId(current.nodeId);
                if (aboveId <= 0 || tree->GetNodeInfo(aboveId, &above) == 0) break;
                p.idPath = Field(above.id, sizeof above.id) + "\\" + p.idPath;
                p.namePath = Field(above.name, sizeof above.name) + "\\" + p.namePath;
                current = above;
            }
        });
    };
    RunChannelPlay(panel, play, settings, describe);
}

void OrganPlayer::PlayFavoriteInWindow(COrganDevDlg& panel, int window, FavoriteItem item, BOOL fromOperator,
                                       int connectType, const PlaySettings& settings) {
    ChannelPlay play;
    play.window = window;
    play.fromOperator = fromOperator;
    play.connectType = connectType;
    play.guId = Field(item.typeID, sizeof item.typeID);
    play.level = item.streamLevel;
    play.domainId = Field(item.domainID, sizeof item.domainID);
    play.route = Field(item.domainPath, sizeof item.domainPath);
    play.ptz = item.typeAttr & 1u;
    play.favorite = true;
    const std::string name = Field(item.name, sizeof item.name);
    const std::string namePath = Field(item.videoPathName, sizeof item.videoPathName);
    play.haveNames = FavoriteNames(namePath, play.deviceName, play.channelName);
    play.caption = FavoriteCaption(name, namePath);
    play.idPath = Utf8ToAnsi(Field(item.videoPathID, sizeof item.videoPathID));
    play.namePath = Utf8ToAnsi(namePath);
    RunChannelPlay(panel, play, settings, [](ChannelPlay&) {});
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
        wnd->MoveSharedStream(window, TRUE, zoomed ? zoomWindow : HWND{}, zoomed ? &zoomSource : nullptr, first, last);
        wnd->StopWindow(window);
    }
}

int WindowCountOf(IOrganPanelOwner& owner) {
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
    return settings.cmsVersionType == 1 ? kConnectTypeP2P : kConnectTypeNormal;
}

}  // namespace

// The batch's last step, on the user-interface thread: empty windows first..end-1
// (closing their dialogs when asked), then play each assigned item in its window.
template <typename Item, typename PlayOne>
void OrganPlayer::PostBatch(COrganDevDlg& panel, int first, int end, std::vector<std::pair<int, Item>> assigned,
                            bool closeDialogs, PlayOne playOne) {
    COrganDevDlg* target = &panel;
    Post(panel, [target, assigned = std::move(assigned), first, end, closeDialogs, playOne] {
        if (target->IsStopped()) return;
        if (closeDialogs) target->CloseDialogsFor(first, end - 1);
        std::vector<int> windows;
        for (const auto& entry : assigned) windows.push_back(entry.first);
        StopBatchWindows(target->m_owner, windows, first, end - 1);
        for (const auto& entry : assigned) playOne(*target, entry.first, entry.second);
    });
}


void OrganPlayer::PlayDeviceWorker(COrganDevDlg& panel, int first, NodeInfo device, const PlaySettings& settings) {
    if (panel.IsStopped()) return;
    const int count = WindowCountOf(panel.m_owner);
    std::vector<std::pair<int, NodeInfo>> assigned;
    int w = first;
    for (const NodeInfo& child : TreeChildren(panel.GetNodeTree(), device.nodeId)) {
        if (panel.IsStopped() || w >= count) break;
        if (child.kind == kNodeVideoChannel) assigned.emplace_back(w++, child);
    }
    if (panel.IsStopped() || assigned.empty()) return;
    const int connectType = BatchConnectType(settings);
    PostBatch(panel, first, w, std::move(assigned), false,
              [connectType](COrganDevDlg& target, int window, const NodeInfo& item) {
                  target.PlayNode(window, item, FALSE, connectType);
              });
}

void OrganPlayer::PlayAreaWorker(COrganDevDlg& panel, int first, int areaNodeId, const PlaySettings& settings) {
    AreaPlayGuard guard(panel.m_areaPlaying);
    if (panel.IsStopped()) return;
    const int count = WindowCountOf(panel.m_owner);
    std::vector<std::pair<int, NodeInfo>> assigned;
    int w = first;
    for (const NodeInfo& child : TreeChildren(panel.GetNodeTree(), areaNodeId)) {
        if (panel.IsStopped() || w >= count) break;
        if (child.kind != kNodeDevice || child.state == 0) continue;
        for (const NodeInfo& channel : TreeChildren(panel.GetNodeTree(), child.nodeId)) {
            if (panel.IsStopped() || w >= count) break;
            if (channel.kind == kNodeVideoChannel) assigned.emplace_back(w++, channel);
        }
    }
    if (panel.IsStopped() || assigned.empty()) return;
    const int connectType = BatchConnectType(settings);
    PostBatch(panel, first, w, std::move(assigned), true,
              [connectType](COrganDevDlg& target, int window, const NodeInfo& item) {
                  target.PlayNode(window, item, FALSE, connectType);
              });
}

void OrganPlayer::PlayFavoriteDeviceWorker(COrganDevDlg& panel, int first, FavoriteItem device,
                                           const PlaySettings& settings) {
    if (panel.IsStopped()) return;
    const int count = WindowCountOf(panel.m_owner);
    std::vector<std::pair<int, FavoriteItem>> assigned;
    int w = first;
    for (const FavoriteItem& child : FavoriteChildren(panel.GetCollectWnd(), device.id)) {
        if (panel.IsStopped() || w >= count) break;
        if (child.type == kFavoriteChannel) assigned.emplace_back(w++, child);
    }
    if (panel.IsStopped() || assigned.empty()) return;
    const int connectType = BatchConnectType(settings);
    PostBatch(panel, first, w, std::move(assigned), false,
              [connectType](COrganDevDlg& target, int window, const FavoriteItem& item) {
                  target.PlayFavorite(window, item, FALSE, connectType);
              });
}

void OrganPlayer::PlayFavoriteRootWorker(COrganDevDlg& panel, int first, int rootId, const PlaySettings& settings) {
    AreaPlayGuard guard(panel.m_areaPlaying);
    if (panel.IsStopped()) return;
    const int count = WindowCountOf(panel.m_owner);
    std::vector<std::pair<int, FavoriteItem>> assigned;
    int w = first;
    for (const FavoriteItem& child : FavoriteChildren(panel.GetCollectWnd(), rootId)) {
        if (panel.IsStopped() || w >= count) break;
        if (child.type != kFavoriteDevice) continue;
        for (const FavoriteItem& channel : FavoriteChildren(panel.GetCollectWnd(), child.id)) {
            if (panel.IsStopped() || w >= count) break;
            if (channel.type == kFavoriteChannel) assigned.emplace_back(w++, channel);
        }
    }
    if (panel.IsStopped() || assigned.empty()) return;
    const int connectType = BatchConnectType(settings);
    PostBatch(panel, first, w, std::move(assigned), true,
              [connectType](COrganDevDlg& target, int window, const FavoriteItem& item) {
                  target.PlayFavorite(window, item, FALSE, connectType);
              });
}

// ---- The panel's play entries ----

void COrganDevDlg::PlayNode(int window, const NodeInfo& node, BOOL fromOperator, int connectType) {
    if (!CheckRight(kRightPlay)) return;
    CWaitCursor wait;
    const PlaySettings settings = OrganPlayer::Snapshot(*this);
    OrganPlayer::Start(*this, [this, window, node, fromOperator, connectType, settings] {
        OrganPlayer::PlayNodeInWindow(*this, window, node, fromOperator, connectType, settings);
    });
}

void COrganDevDlg::PlayFavorite(int window, const FavoriteItem& item, BOOL fromOperator, int connectType) {
    if (!CheckRight(kRightPlay)) return;
    CWaitCursor wait;
    const PlaySettings settings = OrganPlayer::Snapshot(*this);
    OrganPlayer::Start(*this, [this, window, item, fromOperator, connectType, settings] {
        OrganPlayer::PlayFavoriteInWindow(*this, window, item, fromOperator, connectType, settings);
    });
}

void COrganDevDlg::PlayDevice(int firstWindow, const NodeInfo& device) {
    if (!CheckRight(kRightPlay)) return;
    const PlaySettings settings = OrganPlayer::Snapshot(*this);
    OrganPlayer::Start(*this, [this, firstWindow, device, settings] {
        OrganPlayer::PlayDeviceWorker(*this, firstWindow, device, settings);
    });
}

void COrganDevDlg::PlayArea(int firstWindow, int areaNodeId) {
    if (!CheckRight(kRightPlay)) return;
    if (m_areaPlaying.exchange(true)) return;
    const PlaySettings settings = OrganPlayer::Snapshot(*this);
    // The flag waits for the worker to end it; without a worker it ends here.
    const bool started = OrganPlayer::Start(*this, [this, firstWindow, areaNodeId, settings] {
        OrganPlayer::PlayAreaWorker(*this, firstWindow, areaNodeId, settings);
    });
    if (!started) m_areaPlaying = false;
}

void COrganDevDlg::PlayFavoriteDevice(int firstWindow, const FavoriteItem& device) {
    if (!CheckRight(kRightPlay)) return;
    const PlaySettings settings = OrganPlayer::Snapshot(*this);
    OrganPlayer::Start(*this, [this, firstWindow, device, settings] {
        OrganPlayer::PlayFavoriteDeviceWorker(*this, firstWindow, device, settings);
    });
}

void COrganDevDlg::PlayFavoriteRoot(int firstWindow, int rootItemId) {
    if (!CheckRight(kRightPlay)) return;
    if (m_areaPlaying.exchange(true)) return;
    const PlaySettings settings = OrganPlayer::Snapshot(*this);
    // The flag waits for the worker to end it; without a worker it ends here.
    const bool started = OrganPlayer::Start(*this, [this, firstWindow, rootItemId, settings] {
        OrganPlayer::PlayFavoriteRootWorker(*this, firstWindow, rootItemId, settings);
    });
    if (!started) m_areaPlaying = false;
}

void COrganDevDlg::PlayBrowseRecord(int window, const BrowseWindowRecord& record, const std::string& idPath,
                                    const std::string& namePath, const PlaySettings& settings,
                                    std::function<bool()> abandoned, std::function<bool()> stagger) {
    ChannelPlay play;
    play.window = window;
    play.connectType = record.connMode;
    play.guId = Field(record.guId, sizeof record.guId);
    play.level = record.codecLevel;
    play.domainId = Field(record.withReg, sizeof record.withReg);
    play.route = Field(record.domainPath, sizeof record.domainPath);
    play.ptz = record.isPTZ;
    play.caption = AnsiToUtf8(BrowseCaption(namePath));
    play.idPath = idPath;
    play.namePath = namePath;
    play.remember = false;
    play.abandoned = std::move(abandoned);
    play.stagger = std::move(stagger);
    // The window plays as it was connected: its own transport and sound setting.
    PlaySettings own = settings;
    own.transport = record.netProtocol;
    own.mute = record.fiterAudio;
    OrganPlayer::RunChannelPlay(*this, std::move(play), own, [](ChannelPlay&) {});
}

std::string COrganDevDlg::BuildPlayKey(int window, const char* guId, int level) {
    int effective = level;
    if (level == kStreamLevelAdaptive) {
        effective = RunOnUiThread([&] { return EffectiveStreamLevel(m_owner.GetPlayWnd(), window, level); });
    }
    return FormatPlayKey(TextOrEmpty(guId), effective);
}
