/*
 * Hosts the client's tables as tabs, with a ticker strip, a lock button and the current user along
 * the bottom. CreateContent loads the tables and makes a button for each tab, InitTables then
 * gives them the session and subscribes to server events, and queued events are delivered from a
 * timer on this window. Button clicks and requests from tables arrive as messages in WindowProc.
 * The locked flag is shared with the frame: ToggleLock sets it, but leaves clearing it to the
 * caller that checked the operator. Destroy takes everything down in a fixed order and may be
 * called repeatedly.
 */
#include "client/host/CChildView.h"

#include "client/host/INoticeWindow.h"
#include "client/models/TableCatalog.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "controls/SkinImage.h"
#include "language/IZLanguage.h"
#include "palette/Palette.h"
#include "platform/Clock.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowTimer.h"

#include <QPainter>
#include <QResizeEvent>

#include <sys/stat.h>

namespace {

constexpr UINT kDeliveryTimer = 0;
// Height of the bottom strip; Layout and paintEvent both use it, so the ticker and the user
// picture line up.
constexpr int kStripHeight = 18;

}  // namespace

// m_events is built with a reference to m_tables, so m_tables must be declared before it. The
// three callables let the forwarder post to the UI thread and start or stop the 100 ms delivery
// timer without knowing this widget.
CChildView::CChildView(Services services, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_tables(m_services.folder),
      m_events(m_tables, m_services.language,
               CServerEventForwarder::UiAccess{[](std::function<void()> call) { PostToUiThread(std::move(call)); },
                                               [this] { SetTimer(WindowHandle(this), kDeliveryTimer, 100); },
                                               [this] { KillTimer(WindowHandle(this), kDeliveryTimer); }}),
      m_logo(12, this),
      m_lockButton(12, this) {
    // Tables without a normal picture have no tab and are skipped. Buttons are later handed the
    // addresses of these member images, so the images have to stay in place while the buttons
    // exist.
    for (const TableDescriptor& table : TableCatalog()) {
        if (!table.normalPicture) continue;
        TabPictures& pictures = m_tabPictures[table.id];
        LoadSkinImage(table.normalPicture, pictures.normal);
        LoadSkinImage(table.selectedPicture, pictures.selected);
        LoadSkinImage(table.pressedPicture, pictures.pressed);
    }
    LoadSkinImage("realtime\\cu_logo_neutral.jpg", m_logoNormal);
    LoadSkinImage("realtime\\cu_sel_logo_neutral.jpg", m_logoWarning);
    LoadSkinImage("realtime\\cu_lock_open.jpg", m_lockOpen);
    LoadSkinImage("realtime\\cu_lock_close.jpg", m_lockClosed);
    LoadSkinImage("custom\\cu_keyboard_normal.jpg", m_keyboardNormal);
    LoadSkinImage("custom\\cu_keyboard_sel.jpg", m_keyboardSelected);
    LoadSkinImage("custom\\cu_keyboard_hit.jpg", m_keyboardHit);
    LoadSkinImage("realtime\\cu_user_bk.jpg", m_userPicture);
    SetDlgCtrlID(this, 0xE901);
    // The table host reports tab changes through this hook, which keeps the button pictures in
    // step with the selected table.
    m_tables.SetTabButtonHook([this](int id, bool pressed) { SetTabPictures(id, pressed); });
}

// Covers a view that is deleted without an earlier Destroy.
CChildView::~CChildView() { Destroy(); }

std::wstring CChildView::Text(const wchar_t* section, const wchar_t* key) const {
    return m_services.language ? m_services.language->GetText(section, key) : std::wstring();
}

void CChildView::SetSessionFacts(const std::string& rights, int moduleSets, int cmsType) {
    m_tables.SetSessionFacts(rights, moduleSets, cmsType);
}

void CChildView::CreateContent() {
    // The folder is joined without a separator, so it must end in one: "/opt/client/" gives
    // "/opt/client/log". If the directory is already there, mkdir fails and changes nothing, which
    // is why its result is not read.
    const std::string logFolder = m_services.folder + "log";
    ::mkdir(logFolder.c_str(), 0700);

    SetDlgCtrlID(&m_logo, IDC_HOST_LOGO);
    m_logo.SetSharedImages(&m_logoNormal, &m_logoNormal);
    m_logo.SetTextColors(Palette::kResourceLogoText);
    m_logo.SetMultiLine(true);
    m_logo.SetTextOffset(6, 6);
    // Picture buttons without a text of their own, named for assistive tools.
    m_logo.setAccessibleName(QString::fromStdWString(Text(L"public", L"p_title")));
    m_lockButton.setAccessibleName(QString::fromStdWString(Text(L"public", L"p_lock")));
    if (m_services.startMonitor) {
        CResourceMonitor::Sources sources;
        sources.idleMs = m_services.idleMs;
        sources.cpuPercent = [](int& percent) { return MeasureCpuPercent(SystemClock(), percent); };
        sources.memory = [](uint64_t& total, uint64_t& used) { return ReadMemoryFigures(total, used); };
        CResourceMonitor::Actions actions;
        ShellFlags* flags = m_services.flags;
        actions.isLocked = [flags] { return flags && flags->locked.load() != 0; };
        // The flag is tested again when the posted call runs. The operator may have locked by hand
        // in the meantime, and ToggleLock would then take its unlock branch.
        actions.lock = [this, flags] {
            m_uiCalls.Post([this, flags] {
                if (flags && !flags->locked.load()) ToggleLock();
            });
        };
        // Widgets may be touched only on the UI thread, so the text and look are copied into a
        // posted call. The picture is set only when the look changed; the text is set each time.
        actions.display = [this](const std::wstring& text, bool lookChanged, bool warning) {
            m_uiCalls.Post([this, text, lookChanged, warning] {
                if (lookChanged) {
                    const QImage* picture = warning ? &m_logoWarning : &m_logoNormal;
                    m_logo.SetSharedImages(picture, picture);
                }
                m_logo.setText(QString::fromStdWString(text));
            });
        };
        m_monitor = std::make_unique<CResourceMonitor>(SystemClock(), std::move(sources), std::move(actions),
                                                       Text(L"public", L"sys_info"));
        m_monitor->Start();
    }

    SetDlgCtrlID(&m_lockButton, IDC_HOST_LOCK);
    m_lockButton.SetSharedImages(&m_lockOpen, &m_lockOpen);

    // Places the caption to the right of the picture's first third: a tab picture 90 pixels wide
    // gives 90 / 3 + 5 = 35. All tabs start from the live video picture, and captionOffsetExtra
    // adjusts single ones.
    const int captionOffset = m_tabPictures[kTableLiveVideo].normal.width() / 3 + 5;
    const HWND self = WindowHandle(this);
    for (const TableDescriptor& table : TableCatalog()) {
        if (!table.normalPicture || !m_tables.ShouldLoad(table.id)) continue;
        // The keyboard button belongs to the TV wall table. It starts hidden until host message
        // 103 shows it, and is removed again below if that table fails to load.
        if (table.id == kTableTvWall) {
            m_keyboard = std::make_unique<CImgButton>(12, this);
            SetDlgCtrlID(m_keyboard.get(), IDC_HOST_KEYBOARD);
            m_keyboard->SetSharedImages(&m_keyboardNormal, &m_keyboardSelected);
            m_keyboard->setAccessibleName(QString::fromStdWString(Text(L"public", L"p_keyboard")));
            m_keyboard->hide();
        }
        const std::wstring caption = Text(Utf8ToWide(table.captionSection).c_str(), L"rttable");
        auto button = std::make_unique<CImgButton>(12, this);
        button->setText(QString::fromStdWString(caption));
        // The control id is the table id, so WindowProc can pass a clicked button's id straight to
        // SelectTab.
        SetDlgCtrlID(button.get(), table.id);
        TabPictures& pictures = m_tabPictures[table.id];
        button->SetSharedImages(&pictures.normal, &pictures.selected);
        button->SetTextColors(Palette::kHostTabText, Palette::kHostTabText);
        button->SetTextOffset(captionOffset + table.captionOffsetExtra, -1);
        button->show();
        m_tabButtons[table.id] = std::move(button);
        if (!m_tables.LoadTable(table.id, caption, self)) {
            LogWrite("LoadTableModule error = %s", m_tables.LastLoadError().c_str());
            // A table that could not be had is absent: no tab that shows nothing.
            m_tabButtons.erase(table.id);
            if (table.id == kTableTvWall) m_keyboard.reset();
        }
    }
    // The ticker has no tab and its library is optional: a failed load is logged only when the
    // library exists.
    if (!m_tables.LoadTable(kTableAlarmTicker, std::wstring(), self) && m_tables.LibraryExists(kTableAlarmTicker)) {
        LogWrite("LoadTableModule error = %s", m_tables.LastLoadError().c_str());
    }
    // All contents are hidden first, so that only the ticker and the table chosen by SelectTab
    // come up.
    for (int id : m_tables.LoadedIds()) {
        if (QWidget* content = WidgetFromHandle(m_tables.ContentWindow(id))) content->hide();
    }
    if (QWidget* ticker = WidgetFromHandle(m_tables.ContentWindow(kTableAlarmTicker))) ticker->show();
    m_tables.SelectTab(kTableLiveVideo);
    // Brings a view created under a set locked flag into the locked look. ToggleLock cannot serve
    // here, since it would read the set flag as a request to unlock.
    if (m_services.flags && m_services.flags->locked.load()) {
        m_tables.ControlAll(TableControlLockState, 0, 0);
        m_lockButton.SetSharedImages(&m_lockClosed, &m_lockClosed);
        setEnabled(false);
    }
    Layout();
}

// Tables receive the session before the subscription starts, so events do not reach tables that
// know no session yet.
void CChildView::InitTables(IZevoCommand* command, const std::wstring& sessionId, const std::wstring& domainId,
                            const std::wstring& domainName, const std::wstring& rootAreaId,
                            const std::wstring& rootAreaName, const std::string& rights) {
    m_tables.InitTables(command, sessionId, domainId, domainName, rootAreaId, rootAreaName, rights);
    m_events.Subscribe(command);
}

// The view is responsible for releasing the window it holds, either when another or null replaces
// it or in Destroy. Setting the same window again must not release it, hence the comparison.
void CChildView::SetNoticeWindow(INoticeWindow* window) {
    if (m_notice && m_notice != window) m_notice->Release();
    m_notice = window;
    m_events.SetNoticeWindow(window);
}

void CChildView::NotifyLinkLost() { m_tables.ControlAll(TableControlLinkLost, 0, 0); }

void CChildView::NotifySysCommand(int command) { m_tables.NotifySysCommand(command); }

// Unlocks when the flag is set and locks otherwise. The unlock branch leaves the flag alone;
// CMainFrame::PromptUnlock clears it after this call. The last argument to the tables is 1 for
// unlocked and 0 for locked. Locking disables the whole view, so the lock button cannot be clicked
// to unlock.
void CChildView::ToggleLock() {
    ShellFlags* flags = m_services.flags;
    if (flags && flags->locked.load()) {
        m_tables.ControlAll(TableControlLockState, 0, 1);
        m_lockButton.SetSharedImages(&m_lockOpen, &m_lockOpen);
        setEnabled(true);
        return;
    }
    m_tables.ControlAll(TableControlLockState, 0, 0);
    m_lockButton.SetSharedImages(&m_lockClosed, &m_lockClosed);
    if (flags) flags->locked = 1;
    setEnabled(false);
}

// The mark is set before any work, so a call that comes back in during the teardown returns at
// once. The monitor stops first because it posts calls to this view. The forwarder forgets the
// notice window before that is released, and the queued events and posted calls that remain are
// dropped at the end.
void CChildView::Destroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    if (m_monitor) m_monitor->Stop();
    // Subscriptions go before the tables, so no handler meets a closed table.
    m_events.Unsubscribe();
    m_tables.CloseAll();
    m_tabButtons.clear();
    m_events.SetNoticeWindow(nullptr);
    if (m_notice) m_notice->Release();
    m_notice = nullptr;
    m_events.DropQueued();
    m_uiCalls.Shutdown();
}

// Returns null for a table without a tab, one that failed to load, or after Destroy; callers must
// check.
CImgButton* CChildView::TabButton(int id) {
    auto it = m_tabButtons.find(id);
    return it == m_tabButtons.end() ? nullptr : it->second.get();
}

void CChildView::SetTabPictures(int id, bool pressed) {
    CImgButton* button = TabButton(id);
    if (!button) return;
    TabPictures& pictures = m_tabPictures[id];
    // The first picture shows the tab's state and the second stays the same, so selecting a tab
    // changes only the first.
    button->SetSharedImages(pressed ? &pictures.pressed : &pictures.normal, &pictures.selected);
}

LRESULT CChildView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Relies on the ids of the tab tables forming one unbroken range that the lock and
        // keyboard ids stay out of.
        if (id >= kTableLiveVideo && id <= kTableCustomer) {
            m_tables.SelectTab(id);
        } else if (id == IDC_HOST_LOCK) {
            ToggleLock();
        } else if (id == IDC_HOST_KEYBOARD) {
            if (IZClientTable* wall = m_tables.Table(kTableTvWall)) wall->Control(TableControlKeyboard, 0, 0);
        }
        return 0;
    }
    case WM_HOSTVIEW_MESSAGE:
        return OnHostViewMessage(wParam, lParam);
    case WM_TIMER:
        if (wParam == kDeliveryTimer) m_events.DeliverQueued();
        return 0;
    default:
        return 0;
    }
}

// Requests numbered by wParam, where the meaning of lParam differs from case to case: packed
// numbers, a plain value or a pointer. The result is 0 except when the user name was written.
LRESULT CChildView::OnHostViewMessage(WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
    case 100:
        if (m_monitor)
            m_monitor->SetIdleLock(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        break;
    case 101:
        // lParam must point to at least 196 readable bytes here, and to 4 in the next case,
        // because those sizes are passed on with the pointer.
        m_tables.NotifyTable(kTableEMap, TableNotifyMapPreview, reinterpret_cast<void*>(lParam), 196, 0);
        break;
    case 102:
        m_tables.NotifyTable(kTableRecordedVideo, TableNotifyDisplaySetting, reinterpret_cast<void*>(lParam), 4, 0);
        break;
    case 103:
        if (!m_keyboard) break;
        // 0 and 1 switch between the normal and the hit picture, and only while the button is
        // visible; 2 shows it and 3 hides it. Other values do nothing.
        if (lParam == 0 && m_keyboard->isVisible()) m_keyboard->SetSharedImages(&m_keyboardNormal, &m_keyboardSelected);
        if (lParam == 1 && m_keyboard->isVisible()) m_keyboard->SetSharedImages(&m_keyboardHit, &m_keyboardSelected);
        if (lParam == 2) m_keyboard->show();
        if (lParam == 3) m_keyboard->hide();
        break;
    case 104:
        // The text must be zero-terminated. It is copied into a string of its own before it is
        // passed on, and a null pointer is ignored.
        if (lParam && m_services.setSessionPassword) {
            m_services.setSessionPassword(std::wstring(reinterpret_cast<const wchar_t*>(lParam)));
        }
        break;
    case kHostViewSessionUser:
        if (!lParam) break;
        // lParam is the caller's buffer and needs room for kSessionUserSize bytes. The name is
        // written as UTF-8, and 1 tells the caller that the buffer was filled.
        CopyTextToField(reinterpret_cast<char*>(lParam), kSessionUserSize, WideToUtf8(m_services.userName).c_str());
        return 1;
    default:
        break;
    }
    return 0;
}

void CChildView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

// Works from the current sizes of the buttons, so it runs again at the end of CreateContent as
// well as on each resize.
void CChildView::Layout() {
    const int cx = width(), cy = height();
    m_logo.move(cx - m_logo.width(), 0);
    m_lockButton.move(cx - m_lockButton.width() - 6, cy - m_lockButton.height());
    // x ends up as the right edge of the ticker. With a width of 1280 the user area starts at
    // 1074, and a keyboard button 40 wide moves x to 1034. The button counts even while hidden, so
    // showing it does not cover the ticker.
    int x = cx - 206;
    if (m_keyboard) {
        m_keyboard->move(x - m_keyboard->width(), cy - m_keyboard->height());
        x -= m_keyboard->width();
    }
    int left = 0, y0 = 0;
    for (auto& [id, button] : m_tabButtons) {
        button->move(left, 0);
        left += button->width();
        y0 = button->height();
    }
    for (int id : m_tables.LoadedIds()) {
        QWidget* content = WidgetFromHandle(m_tables.ContentWindow(id));
        if (!content) continue;
        if (id == kTableAlarmTicker) {
            content->setGeometry(0, cy - kStripHeight, std::max(0, x), kStripHeight);
        } else {
            // Table contents fill the space between tabs and strip: a height of 800 with tabs of
            // 60 leaves 800 - 60 - 18 = 722. Without tabs y0 stays 0.
            content->setGeometry(0, y0, cx, std::max(0, cy - y0 - kStripHeight));
        }
    }
}

void CChildView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int cx = width(), cy = height();
    painter.fillRect(rect(), ToQColor(Palette::kHostFace));
    // The picture is drawn in three parts, so its ends keep their shape while the middle
    // stretches: 20 + 156 + 30 = 206 pixels. The ends use up 50 source pixels, so a picture must
    // be wider than that; one of 80 has 30 left to stretch over 156.
    if (!m_userPicture.isNull() && m_userPicture.width() > 50) {
        const int top = cy - kStripHeight;
        painter.drawImage(QPoint(cx - 206, top), m_userPicture, QRect(0, 0, 20, m_userPicture.height()));
        painter.drawImage(QRect(cx - 186, top, 156, m_userPicture.height()), m_userPicture,
                          QRect(20, 0, m_userPicture.width() - 50, m_userPicture.height()));
        painter.drawImage(QPoint(cx - 30, top), m_userPicture,
                          QRect(m_userPicture.width() - 30, 0, 30, m_userPicture.height()));
    }
    // Built on the first paint and then kept, so a later change of the user name would not show.
    // The name is cut to 260 characters.
    if (m_userText.empty()) m_userText = Text(L"culogin", L"cur_user") + m_services.userName.substr(0, 260);
    painter.setPen(ToQColor(Palette::kHostText));
    painter.setFont(MakeFont("宋体", 11, true));
    // The right end leaves room for the lock button, measured from the open lock picture plus 13
    // pixels.
    const QRect area(QPoint(cx - 204, cy - kStripHeight), QPoint(cx - m_lockOpen.width() - 13, cy));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdWString(m_userText));
}
