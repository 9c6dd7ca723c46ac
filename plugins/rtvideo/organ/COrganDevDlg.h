#pragma once
// The organisation panel: the left-hand panel of the live view. It shows the
// CMS organisation in a device tree and the operator's favourites behind two
// tab buttons, starts live video from either (double click, drop, context
// menu), opens the parameter sheets of what the operator chose, reports
// devices and child domains going on- and offline, and keeps the device
// capability cache and the P2P id cache for the whole plug-in.
//
// Its parts, each with one job: the login's values (OrganSession), what it
// asks the CMS besides plays (OrganDeviceQueries), what plays a node in the
// view (OrganPlayer), which sheet or dialog it opens (OrganSheets) and the
// item last chosen (OrganSelection). The panel's destructor waits
// (dispatching posted calls) until the last play thread has ended.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "collect/FavoriteItem.h"
#include "common/WinTypes.h"
#include "device/config/DeviceAbilityCache.h"
#include "nodetree/NodeInfo.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/UiWorker.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/organ/OrganDeviceQueries.h"
#include "plugins/rtvideo/organ/OrganMenus.h"
#include "plugins/rtvideo/organ/OrganPanelParts.h"
#include "plugins/rtvideo/organ/OrganSelection.h"
#include "plugins/rtvideo/organ/OrganSession.h"

struct BrowseWindowRecord;
struct PlaySettings;

class CImgButton;
class IOrganPanelOwner;
class IVideoPlayWnd;
class IZCollectWnd;
class IZLanguage;
class IZNodeTree;
class IZevoCommand;
class OrganPlayer;
class OrganSheets;
struct ChildDomainState;
struct PuOnlineState;

// Control ids of the panel.
constexpr UINT IDC_ORGAN_REFRESH = 6500;
constexpr UINT IDC_ORGAN_DEVLIST_TAB = 6501;
constexpr UINT IDC_ORGAN_FAVORITE_TAB = 6502;
constexpr UINT IDC_ORGAN_TREE = 3001;
constexpr UINT IDC_ORGAN_FAVORITES = 2221;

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
    // Closes the view's channel dialogs when its selected window is one of first..last.
    void CloseDialogsFor(int first, int last);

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
    // Plays a channel into a page's own preview window, asking the CMS for the
    // URL (and the P2P id) only when the record does not hold it yet. User-interface thread.
    void PlayPreview(HWND window, ZPlayChannelInfo* channel);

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
    IZLanguage* GetLanguage() const { return m_language; }
    IZevoCommand* GetCommand() const { return m_session.Command(); }
    IVideoPlayWnd* GetPlayWnd() const;
    std::string GetSessionId() const { return m_session.SessionId(); }
    std::string GetOwnDomainId() const { return m_session.OwnDomainId(); }
    int GetLoginLanguage() const { return m_loginLanguage; }
    int GetCmsVersionType() const;
    bool IsStopped() const;
    int BusyCount() const;
    bool IsAreaPlaying() const;
    size_t CachedAbilityCount() const { return m_queries.CachedAbilityCount(); }
    // Tab shown: IDC_ORGAN_DEVLIST_TAB or IDC_ORGAN_FAVORITE_TAB.
    UINT GetActiveTab() const { return m_activeTab; }

    // The panel's parts.
    const OrganSession& Session() const { return m_session; }
    OrganPlayer& Player() { return *m_player; }
    OrganSheets& Sheets() { return *m_sheets; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Texts {
        // The notices.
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
    void OpenVideoParams();
    void OpenAlarmParams();
    void ShowTab(UINT tab);
    void Refresh();
    void TrackMenu(const std::vector<OrganMenuItem>& items, const POINT& point);
    int ConnectTypeOfPlays();
    void PlaySelected(int connectType);
    void LayoutChildren();

    IOrganPanelOwner& m_owner;
    IZNodeTree* m_tree = nullptr;
    IZCollectWnd* m_favorites = nullptr;
    IZLanguage* m_language = nullptr;
    std::unique_ptr<Texts> m_texts;
    CImgButton* m_refreshButton = nullptr;
    CImgButton* m_devListTab = nullptr;
    CImgButton* m_favoriteTab = nullptr;
    UINT m_activeTab = 0;

    bool m_favoritesCompared = false;
    int m_loginLanguage = 0;
    OrganSelection m_selection;

    OrganSession m_session;
    OrganDeviceQueries m_queries;
    std::unique_ptr<OrganSheets> m_sheets;
    // The play threads use the tree, the caches and the session: they end first.
    std::unique_ptr<OrganPlayer> m_player;
    // Calls of other threads carried out on the user-interface thread while the panel lives.
    CUiWorker m_uiCalls;
};
