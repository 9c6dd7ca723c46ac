/*
 * Runs the live view's device panel: a device tree and a favourites tree behind two tabs, whose
 * clicks, drops and menus become plays and parameter sheets. The trees report to WindowProc, which
 * passes on to OnTreeNotify, OnFavoriteNotify or OnCommand. A right click stores the item in
 * m_selection before the menu opens, and the menu command later works from that selection. Plays
 * go to m_player, capability lookups to m_queries and sheets to m_sheets, with m_session as the
 * shared login state. Init begins the session and resumes the player; OnLinkLost stops the player
 * before it ends the session.
 */
#include "plugins/rtvideo/organ/COrganDevDlg.h"

#include <QAbstractItemView>
#include <QPainter>

#include "collect/IZCollectWnd.h"
#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CWatchedWindow.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "controls/ZMenuEx.h"
#include "language/IZLanguage.h"
#include "nodetree/IZNodeTree.h"
#include "palette/Palette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/api/UserRights.h"
#include "plugins/rtvideo/organ/IOrganPanelOwner.h"
#include "plugins/rtvideo/organ/LastLogin.h"
#include "plugins/rtvideo/organ/OrganFavorites.h"
#include "plugins/rtvideo/organ/OrganPlayer.h"
#include "plugins/rtvideo/organ/OrganSheets.h"
#include "plugins/rtvideo/organ/PlayKey.h"
#include "plugins/rtvideo/pages/ChannelTarget.h"
#include "xml/IZXmlParser.h"

namespace {

constexpr COLORREF kButtonStripColour = Palette::kOrganButtonStrip;

// A value of the client's shared settings ("" when missing).
std::string Setting(const char* section, const char* key) {
    IZXmlParser* parser = ZevoCreateParser();
    if (!parser) return "";
    std::string value;
    if (ICuConfig* config = parser->GetConfig()) {
        value = TextOrEmpty(config->GetValue(section, key));
        config->Release();
    }
    parser->Release();
    return value;
}

// Tells a missing value from an empty one, which Setting returns alike as "".
bool HasSetting(const char* section, const char* key) {
    IZXmlParser* parser = ZevoCreateParser();
    if (!parser) return false;
    bool present = false;
    if (ICuConfig* config = parser->GetConfig()) {
        present = config->GetValue(section, key) != nullptr;
        config->Release();
    }
    parser->Release();
    return present;
}

// True only for a definite difference. If the parser or the config cannot be had the answer is
// false, and Init then keeps the favourites.
bool CurrentLoginDiffers(IZevoCommand* command) {
    IZXmlParser* parser = ZevoCreateParser();
    if (!parser) return false;
    bool differs = false;
    if (ICuConfig* config = parser->GetConfig()) {
        differs = LastLogin(*config).Compare(LastLogin::Current(command)) == LastLogin::Match::Different;
        config->Release();
    }
    parser->Release();
    return differs;
}


QColor Colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Names the item views inside the window, not the window itself. Views created after this call
// stay unnamed.
void NameTreeOf(HWND window, const QString& name) {
    QWidget* widget = WidgetFromHandle(window);
    if (!widget) return;
    for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>()) view->setAccessibleName(name);
}

}  // namespace

// A tree or favourites window supplied in parts is used as it is; a null one is replaced by a
// newly created one. The session comes before the queries and the player because both are built on
// it.
COrganDevDlg::COrganDevDlg(IOrganPanelOwner& owner, QWidget* parent, OrganPanelParts parts)
    : QWidget(parent),
      m_owner(owner),
      m_tree(parts.tree ? parts.tree : ZevoCreateNodeTree()),
      m_favorites(parts.favorites ? parts.favorites : ZevoCreateCollectWnd()),
      m_language(ZevoCreateLanguage()),
      m_texts(std::make_unique<Texts>()),
      m_session(std::move(parts.makeDeviceConfig)),
      m_queries(m_session),
      m_sheets(std::make_unique<OrganSheets>(*this)),
      m_player(
          std::make_unique<OrganPlayer>(*this, owner, m_session, m_queries, m_language, std::move(parts.startWorker))) {
    SetDlgCtrlID(this, kTemplateId);
    Texts& t = *m_texts;
    t.devOffline = m_language->GetText(L"public", L"p_dev_offline");
    t.devOnline = m_language->GetText(L"public", L"p_dev_online");
    t.dev = m_language->GetText(L"realtime", L"dev");
    t.devStatusTitle = m_language->GetText(L"DevStatus", L"rttable");
    LoadSkinImage("realtime\\cu_tree_left_border.jpg", t.left);
    LoadSkinImage("realtime\\cu_tree_top.jpg", t.top);
    LoadSkinImage("realtime\\cu_tree_bottom.jpg", t.bottom);
    LoadSkinImage("realtime\\cu_tree_right.jpg", t.right);

    const HWND self = WindowHandle(this);
    // The trees start without a size; ShowTab at the end of the constructor lays them out.
    const RECT empty{0, 0, 0, 0};
    // Create answers 0 on success. Only then is the panel set as the window that gets the tree's
    // notifications.
    if (m_tree && m_tree->Create(self, &empty, IDC_ORGAN_TREE) == 0) m_tree->SetNotifyWindow(self);
    if (m_favorites) {
        const std::string favoriteName = m_language->GetTextA("realtime", "favorite");
        if (m_favorites->Create(self, &empty, IDC_ORGAN_FAVORITES, favoriteName.c_str()) == 0) {
            m_favorites->SetNotifyWindow(self);
        }
    }

    m_refreshButton = new CImgButton(12, this);
    SetDlgCtrlID(m_refreshButton, IDC_ORGAN_REFRESH);
    m_refreshButton->SetImages("realtime\\cu_update_dev.jpg", "realtime\\cu_sel_update_dev.jpg");
    m_refreshButton->SetToolTip(m_owner.GetToolTip(), m_language->GetText(L"realtime", L"refresh").c_str());
    m_devListTab = new CImgButton(12, this);
    SetDlgCtrlID(m_devListTab, IDC_ORGAN_DEVLIST_TAB);
    m_devListTab->setText(QString::fromStdWString(m_language->GetText(L"history", L"devlist")));
    m_favoriteTab = new CImgButton(12, this);
    SetDlgCtrlID(m_favoriteTab, IDC_ORGAN_FAVORITE_TAB);
    m_favoriteTab->setText(QString::fromStdWString(m_language->GetText(L"realtime", L"favorite")));
    for (CImgButton* button : {m_refreshButton, m_devListTab, m_favoriteTab}) button->show();
    // Each tree is named after its tab, so assistive tools tell them apart.
    NameTreeOf(m_tree ? m_tree->GetHwnd() : HWND{}, m_devListTab->text());
    NameTreeOf(m_favorites ? m_favorites->GetHwnd() : HWND{}, m_favoriteTab->text());

    // Has to follow the loading of the pictures and the making of the buttons, because ShowTab
    // sets button images and ends in LayoutChildren, which reads the sizes of both.
    ShowTab(IDC_ORGAN_DEVLIST_TAB);
    // Without the setting m_loginLanguage keeps its initial value; Setting alone could not show
    // that the value is missing.
    if (HasSetting("culogin", "login_lang")) m_loginLanguage = StrToInt(Setting("culogin", "login_lang"));
}

COrganDevDlg::~COrganDevDlg() {
    // The play threads use the tree, the caches and the session: they end first.
    m_player->Shutdown();
    // Calls posted by OnChildDomainState hold a pointer to this panel, so the queue is shut down
    // while the members they use still exist.
    m_uiCalls.Shutdown();
    m_queries.Clear();
    if (m_favorites) m_favorites->Destroy();
    if (m_language) m_language->Release();
}

IVideoPlayWnd* COrganDevDlg::GetPlayWnd() const { return m_owner.GetPlayWnd(); }

int COrganDevDlg::GetCmsVersionType() const { return m_owner.GetCmsVersionType(); }

bool COrganDevDlg::IsStopped() const { return m_player->IsStopped(); }

int COrganDevDlg::BusyCount() const { return m_player->BusyCount(); }

bool COrganDevDlg::IsAreaPlaying() const { return m_player->IsAreaPlaying(); }

// Starts a login on the panel, both the first one and one after OnLinkLost. The session begins
// before the tree is filled, and the player resumes last, when session, tree and favourites are
// ready for it.
void COrganDevDlg::Init(IZevoCommand* command, const char* sessionId, const char* domainId, const char* domainName,
                        const char* rootAreaId, const char* rootAreaName, const char* rights) {
    // Done only until the favourites have been compared, so a later Init leaves this text as it
    // is.
    if (!m_favoritesCompared && m_tree) m_tree->SetText(LastLogin::Current(nullptr).user.c_str(), 1);
    m_session.Begin(command, TextOrEmpty(sessionId), TextOrEmpty(rights), TextOrEmpty(domainId));
    if (m_tree) {
        // Nodes of the previous login go first, so the tree does not mix two of them.
        m_tree->Clear();
        m_tree->SetText(TextOrEmpty(domainId).c_str(), 2);
        m_tree->SetText(TextOrEmpty(domainName).c_str(), 3);
        m_tree->Init(command, TextOrEmpty(sessionId).c_str(), TextOrEmpty(rootAreaId).c_str(),
                     TextOrEmpty(rootAreaName).c_str());
    }
    if (!m_favoritesCompared && m_favorites) {
        // Set whatever the comparison says, so a later Init on the same panel does not compare
        // again.
        m_favoritesCompared = true;
        // Only a login known to differ from the recorded one empties the
        // favourites: a missing record (a first start) keeps them.
        if (CurrentLoginDiffers(command)) m_favorites->Clear();
    }
    m_player->Resume();
}

// The player stops first because its threads use the session, the cached answers and the tree,
// which are ended and emptied next.
void COrganDevDlg::OnLinkLost() {
    m_player->Stop();
    m_session.End();
    m_queries.Clear();
    if (m_tree) m_tree->Clear();
}

// Drops the cached answers together with the tree's nodes, so capabilities are not served from
// before the refresh. Without a link nothing is cleared, and the old tree stays visible.
void COrganDevDlg::Refresh() {
    if (!m_session.IsLinkUp()) return;
    m_queries.Clear();
    if (m_tree) m_tree->Reload();
}

void COrganDevDlg::OnPuOnlineState(const PuOnlineState& state) {
    if (!m_tree) return;
    NodeInfo node{};
    const std::string puId = TextFromField(state.puid, sizeof state.puid);
    const std::string domainId = TextFromField(state.domainId, sizeof state.domainId);
    // A result of 0 ends this without a notice. Otherwise node is expected to be filled, since the
    // notice takes the name and domain from it.
    if (m_tree->SetNodeState(puId.c_str(), domainId.c_str(), state.puState, &node) == 0) return;
    const Texts& t = *m_texts;
    const std::wstring text = t.dev + L"[" + Utf8ToWide(TextFromField(node.domainId, sizeof node.domainId)) + L":" +
                              Utf8ToWide(TextFromField(node.name, sizeof node.name)) + L"]" +
                              (state.puState ? t.devOnline : t.devOffline);
    m_owner.ShowNotice(t.devStatusTitle, text);
}

void COrganDevDlg::OnChildDomainState(const ChildDomainState& state) {
    // The lambda may run after this call has returned, so it holds its own copy of the state, not
    // the caller's reference.
    const ChildDomainState copy = state;
    auto show = [this, copy] {
        if (!m_tree) return;
        NodeInfo node{};
        node.kind = copy.kind;
        CopyField(node.id, copy.nodeId);
        CopyField(node.domainId, copy.domainId);
        node.state = copy.childState;
        // The name was not set above, so the notice shows what this call leaves in node.name.
        if (m_tree->UpdateNodeState(&node) == 0) return;
        const Texts& t = *m_texts;
        const std::wstring text = m_language->GetText(L"realtime", L"sub_domain") + L"[" +
                                  Utf8ToWide(TextFromField(copy.domainId, sizeof copy.domainId)) + L":" +
                                  Utf8ToWide(TextFromField(node.name, sizeof node.name)) + L"]" +
                                  (copy.childState ? t.devOnline : t.devOffline);
        m_owner.ShowNotice(m_language->GetText(L"realtime", L"dev_tree_state"), text);
    };
    // The tree and the notice belong to the user-interface thread. There the work is done at once;
    // from another thread it is queued and this call returns before it has run.
    if (IsUiThread()) {
        show();
    } else {
        m_uiCalls.Post(show);
    }
}

// Tells the operator about a missing right itself, so callers only have to stop on 0. It opens a
// message box and belongs in operator actions, not in loops.
int COrganDevDlg::CheckRight(const char* right) {
    if (m_session.HasRight(right)) return 1;
    ShowMessageBox(MB_ICONEXCLAMATION, WindowHandle(parentWidget()), m_language->GetText(L"public", L"p_right_control"),
                   m_language->GetText(L"public", L"p_prompt"));
    return 0;
}

int COrganDevDlg::ShowMessageBox(UINT style, HWND parent, const std::wstring& text, const std::wstring& caption) {
    return m_owner.ShowMessageBox(style, parent, text, caption);
}

// The third parameter is not used; the node is found by domain, route and id path.
void COrganDevDlg::LocateChannel(const char* domainId, const char* domainRoute, const char*,
                                 const std::wstring& idPath) {
    if (m_tree) m_tree->LocateNode(TextOrEmpty(domainId).c_str(), TextOrEmpty(domainRoute).c_str(), 0, idPath);
}

std::string COrganDevDlg::GetErrorText(int code, const std::string& fallback) {
    // The sign is dropped, so -12 and 12 both look up "Z12". Widening to 64 bits before negating
    // matters for the lowest int, whose positive value does not fit into an int.
    const std::string key = "Z" + std::to_string(code < 0 ? -static_cast<int64_t>(code) : code);
    std::string text = m_language ? m_language->GetTextA("Zerrcode", key.c_str()) : std::string();
    // The language table's text is converted to ANSI, while the fallback is returned as the caller
    // gave it.
    return text.empty() ? fallback : Utf8ToAnsi(text);
}

std::wstring COrganDevDlg::GetErrorTextW(int code, const std::wstring& fallback) {
    const std::string key = "Z" + std::to_string(code < 0 ? -static_cast<int64_t>(code) : code);
    std::wstring text = m_language ? m_language->GetText(L"Zerrcode", Utf8ToWide(key).c_str()) : std::wstring();
    return text.empty() ? fallback : text;
}

int COrganDevDlg::ConnectTypeOfPlays() {
    return m_owner.GetCmsVersionType() == 1 ? kConnectTypeP2P : kConnectTypeNormal;
}

// The channel dialogs follow the selected window, so they close only when that window is about to
// be replaced. Both ends count; a range whose last is below its first closes nothing.
void COrganDevDlg::CloseDialogsFor(int first, int last) {
    const int selected = m_owner.GetViewSelectedWindow();
    if (selected >= first && selected <= last) m_owner.CloseChannelDialogs();
}

// ---- Queries and plays: the panel's parts do the work ----

int COrganDevDlg::FindDeviceAbility(DeviceAbilityRecord* out, const char* key) {
    return m_queries.FindDeviceAbility(out, key);
}

int COrganDevDlg::GetDeviceAbility(const ZPlayChannelInfo* channel, int channelNumber, DeviceAbilityRecord* out) {
    return m_queries.GetDeviceAbility(channel, channelNumber, out);
}

int COrganDevDlg::GetP2PId(const ZPlayChannelInfo* channel, char* out) { return m_queries.GetP2PId(channel, out); }

// This and the play calls down to PlayFavoriteRoot test the live-view right before the player
// hears of the request. Without it the operator sees CheckRight's message and no play starts.
void COrganDevDlg::PlayNode(int window, const NodeInfo& node, BOOL fromOperator, int connectType) {
    if (CheckRight(kRightLiveView)) m_player->PlayNode(window, node, fromOperator, connectType);
}

void COrganDevDlg::PlayFavorite(int window, const FavoriteItem& item, BOOL fromOperator, int connectType) {
    if (CheckRight(kRightLiveView)) m_player->PlayFavorite(window, item, fromOperator, connectType);
}

void COrganDevDlg::PlayDevice(int firstWindow, const NodeInfo& device) {
    if (CheckRight(kRightLiveView)) m_player->PlayDevice(firstWindow, device);
}

void COrganDevDlg::PlayArea(int firstWindow, int areaNodeId) {
    if (CheckRight(kRightLiveView)) m_player->PlayArea(firstWindow, areaNodeId);
}

void COrganDevDlg::PlayFavoriteDevice(int firstWindow, const FavoriteItem& device) {
    if (CheckRight(kRightLiveView)) m_player->PlayFavoriteDevice(firstWindow, device);
}

void COrganDevDlg::PlayFavoriteRoot(int firstWindow, int rootItemId) {
    if (CheckRight(kRightLiveView)) m_player->PlayFavoriteRoot(firstWindow, rootItemId);
}

// Goes to the player without CheckRight, so no message box opens from here. The two callbacks are
// moved, and the caller's copies must not be used afterwards.
void COrganDevDlg::PlayBrowseRecord(int window, const BrowseWindowRecord& record, const std::string& idPath,
                                    const std::string& namePath, const PlaySettings& settings,
                                    std::function<bool()> abandoned, std::function<bool()> stagger) {
    m_player->PlayBrowseRecord(window, record, idPath, namePath, settings, std::move(abandoned), std::move(stagger));
}

void COrganDevDlg::PlayPreview(HWND window, ZPlayChannelInfo* channel) { m_player->PlayPreview(window, channel); }

std::string COrganDevDlg::BuildPlayKey(int window, const char* guId, int level) {
    return m_player->BuildPlayKey(window, guId, level);
}

// ---- Tabs, layout and painting ----

void COrganDevDlg::ShowTab(UINT tab) {
    m_activeTab = tab;
    // Any id other than the device list's shows the favourites, so exactly one of the two trees is
    // visible.
    const bool devices = tab == IDC_ORGAN_DEVLIST_TAB;
    m_devListTab->SetImages(devices ? "realtime\\cu_list_press_btn.jpg" : "realtime\\cu_list_btn.jpg",
                            "realtime\\cu_list_sel_btn.jpg");
    m_favoriteTab->SetImages(devices ? "realtime\\cu_list_btn.jpg" : "realtime\\cu_list_press_btn.jpg",
                             "realtime\\cu_list_sel_btn.jpg");
    if (QWidget* tree = m_tree ? WidgetFromHandle(m_tree->GetHwnd()) : nullptr) tree->setVisible(devices);
    if (QWidget* favorites = m_favorites ? WidgetFromHandle(m_favorites->GetHwnd()) : nullptr) {
        favorites->setVisible(!devices);
    }
    LayoutChildren();
}

void COrganDevDlg::LayoutChildren() {
    int x = 0;
    for (CImgButton* button : {m_refreshButton, m_devListTab, m_favoriteTab}) {
        // The text tabs are at least 60 wide and 20 high, so they stay usable without a picture;
        // the refresh button may shrink to no width. With image widths of 0 the tabs lie at 0 to
        // 60 and 60 to 120.
        const int w = std::max(button->GetImageWidth(), button == m_refreshButton ? 0 : 60);
        const int h = std::max(button->GetImageHeight(), 20);
        button->setGeometry(x, 0, w, h);
        x += w;
    }
    // paintEvent takes its strip from the same button, so the painted border and the trees stay
    // aligned.
    const int buttonHeight = m_devListTab->height();
    const Texts& t = *m_texts;
    // The trees fill what the strip and the four border pictures leave. In a panel 400 high with a
    // strip of 20 and top and bottom pictures of 6, they start at 26 and are 368 high. The limits
    // at 0 keep a very small panel from giving negative sizes.
    const QRect area(t.left.width(), t.top.height() + buttonHeight,
                     std::max(0, width() - t.right.width() - t.left.width()),
                     std::max(0, height() - t.bottom.height() - t.top.height() - buttonHeight));
    // Both trees get the same area, the hidden one too.
    for (HWND child : {m_tree ? m_tree->GetHwnd() : HWND{}, m_favorites ? m_favorites->GetHwnd() : HWND{}}) {
        if (QWidget* widget = WidgetFromHandle(child)) widget->setGeometry(area);
    }
}

void COrganDevDlg::resizeEvent(QResizeEvent*) { LayoutChildren(); }

void COrganDevDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Texts& t = *m_texts;
    const int strip = m_devListTab->height();
    painter.fillRect(QRect(0, 0, width(), strip), Colour(kButtonStripColour));
    TileAcross(painter, t.top, strip, t.left.width(), width() - t.right.width());
    TileDown(painter, t.left, 0, strip, height());
    TileDown(painter, t.right, width() - t.right.width(), strip, height());
    // Painted last, over the lower ends of the side borders, which run down to the full height.
    TileAcross(painter, t.bottom, height() - t.bottom.height(), 0, width());
}

// ---- Messages ----

LRESULT COrganDevDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_NODETREE_NOTIFY:
        return OnTreeNotify(reinterpret_cast<NodeTreeNotify*>(wParam));
    case WM_FAVORITE_NOTIFY:
        return OnFavoriteNotify(reinterpret_cast<FavoriteNotify*>(wParam));
    case WM_COMMAND:
        OnCommand(static_cast<UINT>(LOWORD(wParam)));
        return 0;
    default:
        return 0;
    }
}

void COrganDevDlg::TrackMenu(const std::vector<OrganMenuItem>& items, const POINT& point) {
    if (items.empty()) return;
    CWatchedWindow<ZMenuEx> menu(this);
    for (const OrganMenuItem& item : items) {
        // Id 0 stands for a separator; for the other items key names an entry in the language
        // table, not the text itself.
        if (item.id == 0) {
            menu->AppendMenu(MF_SEPARATOR);
        } else {
            menu->AppendMenu(MF_STRING | (item.checked ? MF_CHECKED : 0), item.id,
                             m_language->GetText(L"realtime", Utf8ToWide(item.key).c_str()));
        }
    }
    // The panel's own handle is passed, so the chosen id comes back as WM_COMMAND and ends up in
    // OnCommand.
    menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, WindowHandle(this));
}

LRESULT COrganDevDlg::OnTreeNotify(NodeTreeNotify* notify) {
    if (!notify) return 0;
    NodeInfo& node = notify->node;
    // A device with state 0 gets no menu and cannot be dragged or dropped. Only device nodes are
    // tested here; channels and areas go on to the switch.
    if (node.kind == kNodeDevice && node.state == 0) {
        notify->result = 0;
        return 0;
    }
    IVideoPlayWnd* playWnd = m_owner.GetPlayWnd();
    switch (notify->event) {
    case kNodeTreeRightClick:
        // Stored before the menu opens, because the command that follows carries only an id and
        // not the node.
        m_selection.SelectNode(node);
        TrackMenu(TreeMenuItems(node, m_session.OwnDomainId()), notify->point);
        break;
    case kNodeTreeDoubleClick:
        if (node.kind == kNodeVideoChannel && playWnd) {
            const int target = playWnd->GetSelectedWindow();
            if (target >= 0) {
                // The dialogs are closed before the play, as they belong to the channel this
                // window is about to lose.
                CloseDialogsFor(target, target);
                PlayNode(target, node, TRUE, ConnectTypeOfPlays());
            }
        }
        break;
    // The handle of the play window is the answer to the drag, or 0 when there is none. It travels
    // in result while the return value is 0, unlike the move and the drop.
    case kNodeTreeBeginDrag:
        notify->result =
            static_cast<int32_t>(reinterpret_cast<intptr_t>(playWnd ? WindowHandle(playWnd->GetWnd()) : HWND{}));
        return 0;
    case kNodeTreeDragMove:
        notify->result = 1;
        break;
    case kNodeTreeDrop: {
        // -1 means the drop hit no play window, or there is none; nothing is played then.
        const int target = playWnd ? playWnd->HitTest(&notify->point) : -1;
        if (target >= 0) {
            if (node.kind == kNodeVideoChannel) {
                CloseDialogsFor(target, target);
                PlayNode(target, node, TRUE, ConnectTypeOfPlays());
            } else if (node.kind == kNodeDevice) {
                // A device takes one window per child node, so the children are counted to know
                // which windows change. Dropped on window 4, a device with three children covers 4
                // to 6; with none the range is 4 to 3 and no dialog closes.
                int count = 0;
                for (int child = m_tree->GetFirstChildId(node.nodeId); child > 0;
                     child = m_tree->GetNextSiblingId(child)) {
                    ++count;
                }
                CloseDialogsFor(target, target + count - 1);
                PlayDevice(target, node);
            } else if (node.kind == kNodeArea && m_owner.GetCmsVersionType() == 0) {
                PlayArea(target, node.nodeId);
            }
        }
        notify->result = 1;
        break;
    }
    default:
        break;
    }
    return notify->result;
}

// Follows OnTreeNotify with the favourites' own item types. There is no state test here, and a
// double click and a drop also change the selection, so a later command works on the item last
// used.
LRESULT COrganDevDlg::OnFavoriteNotify(FavoriteNotify* notify) {
    if (!notify) return 0;
    FavoriteItem& item = notify->node;
    IVideoPlayWnd* playWnd = m_owner.GetPlayWnd();
    switch (notify->event) {
    case kFavoriteRightClick:
        m_selection.SelectFavorite(item);
        TrackMenu(FavoriteMenuItems(item, m_session.OwnDomainId()), notify->point);
        break;
    case kFavoriteDoubleClick:
        m_selection.SelectFavorite(item);
        if (item.type == kFavoriteChannel && playWnd) {
            const int target = playWnd->GetSelectedWindow();
            if (target >= 0) {
                CloseDialogsFor(target, target);
                PlayFavorite(target, item, TRUE, ConnectTypeOfPlays());
            }
        }
        notify->result = 1;
        break;
    case kFavoriteBeginDrag:
        notify->result =
            static_cast<int32_t>(reinterpret_cast<intptr_t>(playWnd ? WindowHandle(playWnd->GetWnd()) : HWND{}));
        return 0;
    case kFavoriteDragMove:
        notify->result = 1;
        break;
    case kFavoriteDrop: {
        m_selection.SelectFavorite(item);
        const int target = playWnd ? playWnd->HitTest(&notify->point) : -1;
        if (target >= 0) {
            if (item.type == kFavoriteChannel) {
                CloseDialogsFor(target, target);
                PlayFavorite(target, item, TRUE, ConnectTypeOfPlays());
            } else if (item.type == kFavoriteDevice) {
                // The same count as for a device node, walked through the favourites' own ids.
                int count = 0;
                for (int child = m_favorites->GetFirstChildId(item.id); child > 0;
                     child = m_favorites->GetNextSiblingId(child)) {
                    ++count;
                }
                CloseDialogsFor(target, target + count - 1);
                PlayFavoriteDevice(target, item);
            } else if (item.type == kFavoriteRoot) {
                PlayFavoriteRoot(target, item.id);
            }
        }
        notify->result = 1;
        break;
    }
    default:
        break;
    }
    return notify->result;
}

// ---- Commands: the buttons and the context menus ----

void COrganDevDlg::PlaySelected(int connectType) {
    IVideoPlayWnd* playWnd = m_owner.GetPlayWnd();
    const int target = playWnd ? playWnd->GetSelectedWindow() : -1;
    if (target < 0) return;
    // No range test is needed, since the target is the selected window itself.
    m_owner.CloseChannelDialogs();
    if (m_selection.IsFavorite()) {
        PlayFavorite(target, m_selection.Favorite(), TRUE, connectType);
    } else {
        PlayNode(target, m_selection.Node(), TRUE, connectType);
    }
}

void COrganDevDlg::OpenVideoParams() {
    if (!CheckRight(kRightDeviceParameters)) return;
    // The sheet may change the picture the live view's picture dialog holds.
    m_owner.ClosePictureDialog();
    // The sheet edits the stream the operator chose for the channel: its
    // play key carries that level in place of the GU id's own.
    ZPlayChannelInfo channel = m_selection.ChannelRecord();
    const std::string key =
        BuildPlayKey(-1, TextFromField(channel.channelId, sizeof channel.channelId).c_str(), m_selection.StreamLevel());
    CopyTextToField(channel.channelId, sizeof channel.channelId, key.c_str());
    m_sheets->OpenVideoParams(channel);
}

void COrganDevDlg::OpenAlarmParams() {
    // As the video sheet: the node's play key, at the level chosen for the node.
    ZPlayChannelInfo channel = m_selection.NodeChannelRecord();
    const std::string key = BuildPlayKey(-1, TextFromField(channel.channelId, sizeof channel.channelId).c_str(),
                                         m_selection.Node().streamLevel);
    CopyTextToField(channel.channelId, sizeof channel.channelId, key.c_str());
    m_sheets->OpenAlarmParams(channel);
}

void COrganDevDlg::OnCommand(UINT id) {
    // Level commands are sorted out first. Level 0 is a valid level, so only a negative answer
    // sends the id on to the switch.
    const int level = StreamLevelOfCommand(id);
    if (level >= 0) {
        // The level is stored with the item in the tree it was picked from. A running play is not
        // restarted here; the level counts when a key is next built from the item.
        if (m_selection.IsFavorite()) {
            if (m_favorites) m_favorites->SetStreamLevel(m_selection.Favorite().id, level);
        } else if (m_tree) {
            m_tree->SetStreamLevel(m_selection.Node().nodeId, level);
        }
        return;
    }
    switch (id) {
    case IDM_VIDEO_PARAM:
        OpenVideoParams();
        break;
    case IDC_ORGAN_REFRESH:
        Refresh();
        break;
    case IDC_ORGAN_DEVLIST_TAB:
    case IDC_ORGAN_FAVORITE_TAB:
        ShowTab(id);
        break;
    case IDM_RTP_UDP:
    case IDM_RTP_RTSP:
        // Passes 1 for UDP and 0 for RTSP.
        if (m_tree) m_tree->SetTransport(m_selection.Node().nodeId, id == IDM_RTP_UDP ? 1 : 0);
        break;
    case IDM_FAVORITE_DEV:
        // Needs both windows, as the node is read from one and added to the other.
        if (m_tree && m_favorites) AddDeviceToFavorites(*m_tree, *m_favorites, m_selection.Node());
        break;
    case IDM_FAVORITE_AV:
        if (m_tree && m_favorites) AddChannelToFavorites(*m_tree, *m_favorites, m_selection.Node());
        break;
    case IDM_FAVORITE_DEL:
        if (m_favorites) m_favorites->RemoveItem(m_selection.Favorite().id);
        break;
    case IDM_PLAY_VIDEO:
        PlaySelected(kConnectTypeDirect);
        break;
    case IDM_PLAY_P2P:
        PlaySelected(kConnectTypeP2P);
        break;
    case IDM_DEV_PARAM:
        m_sheets->OpenDeviceParams(m_selection.Target());
        break;
    case IDM_SCREEN_PARAM:
        m_sheets->OpenScreenParams(m_selection.Target());
        break;
    case IDM_ALARM_PARAM:
        OpenAlarmParams();
        break;
    case IDM_TRIGGER_IO:
        // Uses the node's channel record as it stands, without putting in a play key as
        // OpenAlarmParams does.
        m_sheets->OpenAlarmTrigger(ChannelTarget(m_selection.NodeChannelRecord()));
        break;
    default:
        break;
    }
}
