#include "plugins/rtvideo/organ/COrganDevDlg.h"

#include <QAbstractItemView>
#include <QPainter>

#include "client/api/ClientRecords.h"
#include "collect/IZCollectWnd.h"
#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/Palette.h"
#include "controls/SkinImage.h"
#include "controls/ZMenuEx.h"
#include "device/DeviceErrors.h"
#include "device/IDeviceConfig.h"
#include "device/ZevoDevice.h"
#include "language/IZLanguage.h"
#include "nodetree/IZNodeTree.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/organ/IOrganPanelOwner.h"
#include "plugins/rtvideo/organ/LastLogin.h"
#include "plugins/rtvideo/organ/OrganPlayer.h"
#include "plugins/rtvideo/organ/PlayKey.h"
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

void NameTreeOf(HWND window, const QString& name) {
    QWidget* widget = WidgetFromHandle(window);
    if (!widget) return;
    for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>()) view->setAccessibleName(name);
}

void TileHorizontally(QPainter& painter, const QImage& picture, int left, int right, int top) {
    if (picture.isNull() || picture.width() <= 0) return;
    for (int x = left; x < right; x += picture.width()) painter.drawImage(x, top, picture);
}

void TileVertically(QPainter& painter, const QImage& picture, int left, int top, int bottom) {
    if (picture.isNull() || picture.height() <= 0) return;
    for (int y = top; y < bottom; y += picture.height()) painter.drawImage(left, y, picture);
}

}  // namespace

COrganDevDlg::COrganDevDlg(IOrganPanelOwner& owner, QWidget* parent, OrganPanelParts parts)
    : QWidget(parent),
      m_owner(owner),
      m_tree(parts.tree ? parts.tree : ZevoCreateNodeTree()),
      m_favorites(parts.favorites ? parts.favorites : ZevoCreateCollectWnd()),
      m_devConfig(parts.devConfig ? parts.devConfig : CreateDevConfig()),
      m_language(ZevoCreateLanguage()),
      m_texts(std::make_unique<Texts>()),
      m_startWorker(std::move(parts.startWorker)) {
    SetDlgCtrlID(this, kTemplateId);
    Texts& t = *m_texts;
    t.getUrl = m_language->GetTextA("public", "p_geturl");
    t.playUrl = m_language->GetTextA("public", "p_play_url");
    t.getP2PId = m_language->GetTextA("public", "p_get_p2pid");
    t.favoriteTitle = m_language->GetText(L"msg", L"msg_favorite");
    t.favoriteNotice = m_language->GetText(L"msg", L"msg_favorite1");
    t.devOffline = m_language->GetText(L"public", L"p_dev_offline");
    t.devOnline = m_language->GetText(L"public", L"p_dev_online");
    t.dev = m_language->GetText(L"realtime", L"dev");
    t.devStatusTitle = m_language->GetText(L"DevStatus", L"rttable");
    LoadSkinImage("realtime\\cu_tree_left_border.jpg", t.left);
    LoadSkinImage("realtime\\cu_tree_top.jpg", t.top);
    LoadSkinImage("realtime\\cu_tree_bottom.jpg", t.bottom);
    LoadSkinImage("realtime\\cu_tree_right.jpg", t.right);

    const HWND self = WindowHandle(this);
    const RECT empty{0, 0, 0, 0};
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

    ShowTab(IDC_ORGAN_DEVLIST_TAB);
    if (HasSetting("culogin", "login_lang")) m_loginLanguage = StrToInt(Setting("culogin", "login_lang"));
}

COrganDevDlg::~COrganDevDlg() {
    m_stop = true;
    // The play threads use the tree, the caches and the device object: they end first.
    m_worker.Shutdown();
    ClearCaches();
    if (m_favorites) m_favorites->Destroy();
    if (m_devConfig) m_devConfig->Release();
    if (m_language) m_language->Release();
}

IZevoCommand* COrganDevDlg::GetCommand() const {
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return m_command;
}

IVideoPlayWnd* COrganDevDlg::GetPlayWnd() const { return m_owner.GetPlayWnd(); }

std::string COrganDevDlg::GetSessionId() const {
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return m_sessionId;
}

void COrganDevDlg::Init(IZevoCommand* command, const char* sessionId, const char* domainId, const char* domainName,
                        const char* rootAreaId, const char* rootAreaName, const char* rights) {
    if (!m_favoritesCompared && m_tree) m_tree->SetText(LastLogin::Current(nullptr).user.c_str(), 1);
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        m_sessionId = TextOrEmpty(sessionId);
        m_command = command;
        m_rights = TextOrEmpty(rights);
        m_ownDomainId = TextOrEmpty(domainId);
        m_linkUp = true;
    }
    if (m_tree) {
        m_tree->Clear();
        m_tree->SetText(TextOrEmpty(domainId).c_str(), 2);
        m_tree->SetText(TextOrEmpty(domainName).c_str(), 3);
        m_tree->Init(command, TextOrEmpty(sessionId).c_str(), TextOrEmpty(rootAreaId).c_str(),
                     TextOrEmpty(rootAreaName).c_str());
    }
    if (!m_favoritesCompared && m_favorites) {
        m_favoritesCompared = true;
        // Only a login known to differ from the recorded one empties the
        // favourites: a missing record (a first start) keeps them.
        if (CurrentLoginDiffers(command)) m_favorites->Clear();
    }
    m_stop = false;
}

void COrganDevDlg::OnLinkLost() {
    m_stop = true;
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        m_linkUp = false;
    }
    ClearCaches();
    if (m_tree) m_tree->Clear();
}

void COrganDevDlg::ClearCaches() {
    m_abilities.Clear();
    std::lock_guard<std::mutex> lock(m_p2pMutex);
    m_p2pIds.clear();
}

void COrganDevDlg::Refresh() {
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        if (!m_linkUp) return;
    }
    ClearCaches();
    if (m_tree) m_tree->Reload();
}

void COrganDevDlg::OnPuOnlineState(const PuOnlineState& state) {
    if (!m_tree) return;
    NodeInfo node{};
    const std::string puId = TextFromField(state.puid, sizeof state.puid);
    const std::string domainId = TextFromField(state.domainId, sizeof state.domainId);
    if (m_tree->SetNodeState(puId.c_str(), domainId.c_str(), state.puState, &node) == 0) return;
    const Texts& t = *m_texts;
    const std::wstring text = t.dev + L"[" + Utf8ToWide(TextFromField(node.domainId, sizeof node.domainId)) + L":" +
                              Utf8ToWide(TextFromField(node.name, sizeof node.name)) + L"]" +
                              (state.puState ? t.devOnline : t.devOffline);
    m_owner.ShowNotice(t.devStatusTitle, text);
}

void COrganDevDlg::OnChildDomainState(const ChildDomainState& state) {
    const ChildDomainState copy = state;
    auto show = [this, copy] {
        if (!m_tree) return;
        NodeInfo node{};
        node.kind = copy.kind;
        CopyTextToField(node.id, sizeof node.id, TextFromField(copy.nodeId, sizeof copy.nodeId).c_str());
        CopyTextToField(node.domainId, sizeof node.domainId,
                        TextFromField(copy.domainId, sizeof copy.domainId).c_str());
        node.state = copy.childState;
        if (m_tree->UpdateNodeState(&node) == 0) return;
        const Texts& t = *m_texts;
        const std::wstring text = m_language->GetText(L"realtime", L"sub_domain") + L"[" +
                                  Utf8ToWide(TextFromField(copy.domainId, sizeof copy.domainId)) + L":" +
                                  Utf8ToWide(TextFromField(node.name, sizeof node.name)) + L"]" +
                                  (copy.childState ? t.devOnline : t.devOffline);
        m_owner.ShowNotice(m_language->GetText(L"realtime", L"dev_tree_state"), text);
    };
    if (IsUiThread()) {
        show();
    } else {
        m_worker.Post(show);
    }
}

int COrganDevDlg::CheckRight(const char* right) {
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        std::string rights = m_rights;
        if (IsInSemicolonList(rights, right)) return 1;
    }
    ShowMessageBox(MB_ICONEXCLAMATION, WindowHandle(parentWidget()), m_language->GetText(L"public", L"p_right_control"),
                   m_language->GetText(L"public", L"p_prompt"));
    return 0;
}

int COrganDevDlg::ShowMessageBox(UINT style, HWND parent, const std::wstring& text, const std::wstring& caption) {
    return m_owner.ShowMessageBox(style, parent, text, caption);
}

void COrganDevDlg::LocateChannel(const char* domainId, const char* domainRoute, const char*,
                                 const std::wstring& idPath) {
    if (m_tree) m_tree->LocateNode(TextOrEmpty(domainId).c_str(), TextOrEmpty(domainRoute).c_str(), 0, idPath);
}

std::string COrganDevDlg::GetErrorText(int code, const std::string& fallback) {
    const std::string key = "Z" + std::to_string(code < 0 ? -static_cast<int64_t>(code) : code);
    std::string text = m_language ? m_language->GetTextA("Zerrcode", key.c_str()) : std::string();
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

void COrganDevDlg::CloseDialogsFor(int first, int last) {
    const int selected = m_owner.GetViewSelectedWindow();
    if (selected >= first && selected <= last) m_owner.CloseChannelDialogs();
}

// ---- Tabs, layout and painting ----

void COrganDevDlg::ShowTab(UINT tab) {
    m_activeTab = tab;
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
        const int w = std::max(button->GetImageWidth(), button == m_refreshButton ? 0 : 60);
        const int h = std::max(button->GetImageHeight(), 20);
        button->setGeometry(x, 0, w, h);
        x += w;
    }
    const int buttonHeight = m_devListTab->height();
    const Texts& t = *m_texts;
    const QRect area(t.left.width(), t.top.height() + buttonHeight,
                     std::max(0, width() - t.right.width() - t.left.width()),
                     std::max(0, height() - t.bottom.height() - t.top.height() - buttonHeight));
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
    TileHorizontally(painter, t.top, t.left.width(), width() - t.right.width(), strip);
    TileVertically(painter, t.left, 0, strip, height());
    TileVertically(painter, t.right, width() - t.right.width(), strip, height());
    TileHorizontally(painter, t.bottom, 0, width(), height() - t.bottom.height());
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
    ZMenuEx menu(this);
    for (const OrganMenuItem& item : items) {
        if (item.id == 0) {
            menu.AppendMenu(MF_SEPARATOR);
        } else {
            menu.AppendMenu(MF_STRING | (item.checked ? MF_CHECKED : 0), item.id,
                            m_language->GetText(L"realtime", Utf8ToWide(item.key).c_str()));
        }
    }
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, WindowHandle(this));
}

LRESULT COrganDevDlg::OnTreeNotify(NodeTreeNotify* notify) {
    if (!notify) return 0;
    NodeInfo& node = notify->node;
    if (node.kind == kNodeDevice && node.state == 0) {
        notify->result = 0;
        return 0;
    }
    IVideoPlayWnd* playWnd = m_owner.GetPlayWnd();
    switch (notify->event) {
    case kNodeTreeRightClick:
        m_selectedNode = node;
        m_menuSource = 0;
        TrackMenu(TreeMenuItems(node, m_ownDomainId), notify->point);
        break;
    case kNodeTreeDoubleClick:
        if (node.kind == kNodeVideoChannel && playWnd) {
            const int target = playWnd->GetSelectedWindow();
            if (target >= 0) {
                CloseDialogsFor(target, target);
                PlayNode(target, node, TRUE, ConnectTypeOfPlays());
            }
        }
        break;
    case kNodeTreeBeginDrag:
        notify->result =
            static_cast<int32_t>(reinterpret_cast<intptr_t>(playWnd ? WindowHandle(playWnd->GetWnd()) : HWND{}));
        return 0;
    case kNodeTreeDragMove:
        notify->result = 1;
        break;
    case kNodeTreeDrop: {
        const int target = playWnd ? playWnd->HitTest(&notify->point) : -1;
        if (target >= 0) {
            if (node.kind == kNodeVideoChannel) {
                CloseDialogsFor(target, target);
                PlayNode(target, node, TRUE, ConnectTypeOfPlays());
            } else if (node.kind == kNodeDevice) {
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

LRESULT COrganDevDlg::OnFavoriteNotify(FavoriteNotify* notify) {
    if (!notify) return 0;
    FavoriteItem& item = notify->item;
    IVideoPlayWnd* playWnd = m_owner.GetPlayWnd();
    switch (notify->event) {
    case kFavoriteRightClick:
        m_selectedFavorite = item;
        m_menuSource = 1;
        TrackMenu(FavoriteMenuItems(item, m_ownDomainId), notify->point);
        break;
    case kFavoriteDoubleClick:
        m_menuSource = 1;
        m_selectedFavorite = item;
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
        m_menuSource = 1;
        m_selectedFavorite = item;
        const int target = playWnd ? playWnd->HitTest(&notify->point) : -1;
        if (target >= 0) {
            if (item.type == kFavoriteChannel) {
                CloseDialogsFor(target, target);
                PlayFavorite(target, item, TRUE, ConnectTypeOfPlays());
            } else if (item.type == kFavoriteDevice) {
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
