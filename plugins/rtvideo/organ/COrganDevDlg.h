#pragma once
// The organisation panel: the left-hand panel of the live view. It shows the
// CMS organisation in a device tree and the operator's favourites behind two
// tab buttons, starts live video from either (double click, drop, context
// menu), reports devices and child domains going on- and offline, and keeps
// the device capability cache and the P2P id cache for the whole plug-in.
//
// Plays run on threads of their own, so the user-interface thread never waits
// for the CMS; every window call those threads make is posted to the
// user-interface thread. The panel's destructor waits (dispatching posted
// calls) until the last of them has ended.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>
#include <functional>

#include "collect/FavoriteItem.h"
#include "common/WinTypes.h"
#include "nodetree/NodeInfo.h"
#include "pages/PageTarget.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/UiWorker.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/organ/DeviceAbilityCache.h"
#include "plugins/rtvideo/organ/OrganMenus.h"

struct BrowseWindowRecord;
struct PlaySettings;

class CImgButton;
class IDeviceConfig;
class IOrganPanelOwner;
class IVideoPlayWnd;
class IZCollectWnd;
class IZLanguage;
class IZNodeTree;
class IZevoCommand;
struct ChildDomainState;
struct PuOnlineState;

// Control ids of the panel.
constexpr UINT IDC_ORGAN_REFRESH = 6500;
constexpr UINT IDC_ORGAN_DEVLIST_TAB = 6501;
constexpr UINT IDC_ORGAN_FAVORITE_TAB = 6502;
constexpr UINT IDC_ORGAN_TREE = 3001;
constexpr UINT IDC_ORGAN_FAVORITES = 2221;

// Rights the panel tests.
constexpr const char* kRightParameters = "3";
constexpr const char* kRightPlay = "5";
constexpr const char* kRightAlarmOutput = "7";

// Result of GetP2PId when it is given no channel record or no device interface.
constexpr int kP2PIdNoRecord = -8001;

// The objects the panel works with; null ones are made by their libraries'
// factories (tests hand in their own). The panel owns them all.
struct OrganPanelParts {
    IZNodeTree* tree = nullptr;
    IZCollectWnd* favorites = nullptr;
    IDeviceConfig* devConfig = nullptr;
    // Starts a play worker running the task; false when no worker could be
    // started (the task then never runs). Empty: a detached thread.
    std::function<bool(std::function<void()> task)> startWorker;
};

class COrganDevDlg : public QWidget, public IMessageHandler {
public:
    static constexpr int kTemplateId = 2000;

    // Creates the panel's window and runs its creation steps: texts, the tree
    // and favourites windows, the buttons, the device-list tab.
    COrganDevDlg(IOrganPanelOwner& owner, QWidget* parent, OrganPanelParts parts = {});
    ~COrganDevDlg() override;
    COrganDevDlg(const COrganDevDlg&) = delete;
    COrganDevDlg& operator=(const COrganDevDlg&) = delete;

    // After every login, with the values the host gave the client table.
    void Init(IZevoCommand* command, const char* sessionId, const char* domainId, const char* domainName,
              const char* rootAreaId, const char* rootAreaName, const char* rights);
    // The CMS link is lost: running plays end, caches are emptied, the tree is cleared.
    void OnLinkLost();
    void OnPuOnlineState(const PuOnlineState& state);
    // May come on the command channel's worker: carried out on the user-interface thread.
    void OnChildDomainState(const ChildDomainState& state);

    // 1 when the user holds the right; else the rights message and 0.
    int CheckRight(const char* right);
    int ShowMessageBox(UINT style, HWND parent, const std::wstring& text, const std::wstring& caption);
    // Selects the channel's node in the tree; the id path names it, so the tree needs no play key.
    void LocateChannel(const char* domainId, const char* domainRoute, const char* playKey, const std::wstring& idPath);

    // Device capability cache.
    int FindDeviceAbility(DeviceAbilityRecord* out, const char* key);
    int GetDeviceAbility(const ZPlayChannelInfo* channel, int channelNumber, DeviceAbilityRecord* out);

    // Plays (right 5), user-interface thread. Single plays start one thread;
    // the others a batch worker that expands the drop into its channels.
    void PlayNode(int window, const NodeInfo& node, BOOL fromOperator, int connectType);
    void PlayFavorite(int window, const FavoriteItem& item, BOOL fromOperator, int connectType);
    // Plays a window remembered in the live-browse file, on the calling
    // (restore) thread: `settings` were read on the user-interface thread;
    // `abandoned` ends the play before the answer is used and before the
    // request; `stagger` waits before the request (false: abandoned).
    void PlayBrowseRecord(int window, const BrowseWindowRecord& record, const std::string& idPath,
                          const std::string& namePath, const PlaySettings& settings, std::function<bool()> abandoned,
                          std::function<bool()> stagger);
    void PlayDevice(int firstWindow, const NodeInfo& device);
    void PlayArea(int firstWindow, int areaNodeId);
    void PlayFavoriteDevice(int firstWindow, const FavoriteItem& device);
    void PlayFavoriteRoot(int firstWindow, int rootItemId);

    // The play key of a channel for a window (adaptive level: by the window's size). Any thread.
    std::string BuildPlayKey(int window, const char* guId, int level);
    // The channel's P2P id into `out` (32 bytes): 0 or an error code. Any thread.
    int GetP2PId(const ZPlayChannelInfo* channel, char* out);
    // The language's text for a result code, or the fallback. Any thread.
    std::string GetErrorText(int code, const std::string& fallback);
    std::wstring GetErrorTextW(int code, const std::wstring& fallback);

    // What the view's restore and the pages use.
    IZNodeTree* GetNodeTree() const { return m_tree; }
    IZCollectWnd* GetCollectWnd() const { return m_favorites; }
    IDeviceConfig* GetDeviceConfig() const { return m_devConfig; }
    IZLanguage* GetLanguage() const { return m_language; }
    IZevoCommand* GetCommand() const;
    IVideoPlayWnd* GetPlayWnd() const;
    // Held around attaching the device-configuration object and its request.
    std::recursive_mutex& DeviceConfigMutex() { return m_devConfigMutex; }
    std::string GetSessionId() const;
    const std::string& GetOwnDomainId() const { return m_ownDomainId; }
    int GetLoginLanguage() const { return m_loginLanguage; }
    bool IsStopped() const { return m_stop.load(); }
    int BusyCount() const { return m_worker.Running(); }
    bool IsAreaPlaying() const { return m_areaPlaying.load(); }
    size_t CachedAbilityCount() const { return m_abilities.Size(); }
    // Tab shown: IDC_ORGAN_DEVLIST_TAB or IDC_ORGAN_FAVORITE_TAB.
    UINT GetActiveTab() const { return m_activeTab; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class OrganPlayer;
    friend class OrganPageContext;
    struct Texts {
        // Prompts of the plays (narrow) and the notices (wide).
        std::string getUrl;
        std::string playUrl;
        std::string getP2PId;
        std::wstring favoriteTitle;
        std::wstring favoriteNotice;
        std::wstring devOffline;
        std::wstring devOnline;
        std::wstring dev;
        std::wstring devStatusTitle;
        // Frame pictures.
        QImage left;
        QImage top;
        QImage bottom;
        QImage right;
    };

    LRESULT OnTreeNotify(NodeTreeNotify* notify);
    LRESULT OnFavoriteNotify(FavoriteNotify* notify);
    void OnCommand(UINT id);
    void ShowTab(UINT tab);
    void Refresh();
    void ClearCaches();
    void TrackMenu(const std::vector<OrganMenuItem>& items, const POINT& point);
    void CloseDialogsFor(int first, int last);
    int ConnectTypeOfPlays();
    void AddDeviceToFavorites(const NodeInfo& device);
    void AddChannelToFavorites(const NodeInfo& channel);
    void PlaySelected(int connectType);
    // The parameter sheets of the device or display channel last right-clicked.
    PageTarget SelectedTarget() const;
    void OpenDeviceParams();
    void OpenScreenParams();
    // The I/O alarm sheet of the alarm input and the trigger of the alarm
    // output last right-clicked in the tree.
    void OpenAlarmParams();
    void OpenAlarmTrigger();
    void LayoutChildren();

    IOrganPanelOwner& m_owner;
    IZNodeTree* m_tree = nullptr;
    IZCollectWnd* m_favorites = nullptr;
    IDeviceConfig* m_devConfig = nullptr;
    IZLanguage* m_language = nullptr;
    std::unique_ptr<Texts> m_texts;
    CImgButton* m_refreshButton = nullptr;
    CImgButton* m_devListTab = nullptr;
    CImgButton* m_favoriteTab = nullptr;
    UINT m_activeTab = 0;

    // Session data: set by Init on the user-interface thread, read by the play threads.
    mutable std::mutex m_sessionMutex;
    IZevoCommand* m_command = nullptr;
    std::string m_sessionId;
    std::string m_rights;
    std::string m_ownDomainId;
    bool m_linkUp = false;
    bool m_favoritesCompared = false;
    int m_loginLanguage = 0;

    // The last right click (or favourite double click or drop).
    NodeInfo m_selectedNode{};
    FavoriteItem m_selectedFavorite{};
    int m_menuSource = 0;  // 0 tree, 1 favourites

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_areaPlaying{false};
    // Tests put a worker start that fails here; empty means the panel's own worker.
    std::function<bool(std::function<void()>)> m_startWorker;

    // Attach followed by a request on the one device-configuration object is one step.
    std::recursive_mutex m_devConfigMutex;
    DeviceAbilityCache m_abilities;
    std::mutex m_p2pMutex;
    std::map<std::string, std::string> m_p2pIds;

    // The play threads and their window calls; shut down first by the destructor.
    CUiWorker m_worker;
};

// Plays a channel into a page's own preview window, asking the CMS for the URL
// (and the P2P id) only when the record does not hold it yet. User-interface thread.
void PlayPreviewVideo(HWND window, ZPlayChannelInfo* channel, COrganDevDlg* panel);
