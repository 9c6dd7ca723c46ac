#include "plugins/hisvideo/CHisFrameWnd.h"

#include "common/StringUtil.h"
#include "controls/CToolTipCtrl.h"
#include "platform/ui/WindowHandle.h"

CHisFrameWnd::CHisFrameWnd(HisPlayWndFactory playWnd, std::string pluginFolder)
    : m_playWndFactory(std::move(playWnd)), m_pluginFolder(std::move(pluginFolder)) {}

CHisFrameWnd::~CHisFrameWnd() { delete m_view.data(); }

int CHisFrameWnd::Init(IZevoCommand* command, const char* sessionId, const char*, const char*, const char* rootAreaId,
                       const char* rootAreaName, const char* rights) {
    m_command = command;
    m_sessionId = TextOrEmpty(sessionId);
    m_rootAreaId = TextOrEmpty(rootAreaId);
    m_rootAreaName = TextOrEmpty(rootAreaName);
    m_rights = TextOrEmpty(rights);
    m_hasSession = true;
    if (m_view)
        m_view->InitSession(command, m_sessionId.c_str(), m_rootAreaId.c_str(), m_rootAreaName.c_str(),
                            m_rights.c_str());
    return 0;
}

int CHisFrameWnd::Create(HWND, const RECT* rect, int) {
    if (m_view) return 0;
    if (rect) setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    m_tooltips = std::make_unique<CToolTipCtrl>();
    m_tooltips->Activate(true);
    // The view is the frame's first child: the host takes exactly that window.
    m_view = new CHisView(m_tooltips.get(), this, m_playWndFactory, m_pluginFolder);
    m_view->setGeometry(0, 0, width(), height());
    m_view->OnCreate();
    m_view->show();
    // Init may have come first.
    if (m_hasSession)
        m_view->InitSession(m_command, m_sessionId.c_str(), m_rootAreaId.c_str(), m_rootAreaName.c_str(),
                            m_rights.c_str());
    return 0;
}

int CHisFrameWnd::SetUserData(int value) {
    const int previous = m_userData;
    m_userData = value;
    return previous;
}

HWND CHisFrameWnd::GetHwnd() { return m_view ? WindowHandle(this) : nullptr; }

void CHisFrameWnd::resizeEvent(QResizeEvent*) {
    if (m_view && m_view->parentWidget() == this) m_view->setGeometry(0, 0, width(), height());
}

int CHisFrameWnd::Close() {
    if (m_view) m_view->Shutdown();
    // The host may have moved the view into its own window: it goes with the table.
    delete m_view.data();
    // The host unloads the plug-in right after Close: nothing of the table may be left for later.
    delete this;
    return 0;
}

void CHisFrameWnd::SetCaption(const std::wstring& caption) { m_caption = caption; }

int CHisFrameWnd::Control(int code, intptr_t, intptr_t b) {
    if (!m_view) return 0;
    switch (code) {
    case TableControlVisibility:
        return m_view->OnTableShow(b);
    case TableControlLinkLost:
        return m_view->OnLinkLost();
    case TableControlLockState:
        m_view->OnTableEnable(b);
        return 0;
    default:
        return 0;
    }
}

int CHisFrameWnd::Notify(int type, void* data, int, int) {
    // The value itself travels in place of the data pointer.
    if (type == TableNotifyDisplaySetting && m_view)
        m_view->SetInterceptShow(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    return 1;
}
