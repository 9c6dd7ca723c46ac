/*
 * Hands the frame's hooks on to a single CHisView. MakeView must have run before the other hooks,
 * which use the view directly; only OnNotify tests for it first.
 */
#include "plugins/hisvideo/CHisFrameWnd.h"

CHisFrameWnd::CHisFrameWnd(HisPlayWndFactory playWnd, std::string pluginFolder)
    : m_playWndFactory(std::move(playWnd)), m_pluginFolder(std::move(pluginFolder)) {}

QWidget* CHisFrameWnd::MakeView(CToolTipCtrl* tooltips) {
    m_view = new CHisView(tooltips, this, m_playWndFactory, m_pluginFolder);
    return m_view;
}

void CHisFrameWnd::OnViewCreated() { m_view->OnCreate(); }

void CHisFrameWnd::OnSession(const TableSession& session) {
    m_view->InitSession(session.command, session.sessionId.c_str(), session.rootAreaId.c_str(),
                        session.rootAreaName.c_str(), session.rights.c_str());
}

void CHisFrameWnd::OnShutdown() { m_view->Shutdown(); }

int CHisFrameWnd::OnVisibility(intptr_t state) { return m_view->OnTableShow(state); }

int CHisFrameWnd::OnLinkLost() { return m_view->OnLinkLost(); }

void CHisFrameWnd::OnLockState(intptr_t unlocked) { m_view->OnTableEnable(unlocked); }

// A display setting of 1 arrives as a pointer with the value 1 and must not be dereferenced. The
// view pointer turns null when the view is destroyed, and the setting is then dropped; the answer
// is 1 either way.
int CHisFrameWnd::OnNotify(int type, void* data, int, int) {
    // The value itself travels in place of the data pointer.
    if (type == TableNotifyDisplaySetting && m_view)
        m_view->SetInterceptShow(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    return 1;
}
