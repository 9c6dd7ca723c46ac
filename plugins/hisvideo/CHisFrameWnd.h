#pragma once
// The recorded-video client table: an invisible frame window whose only child
// is the playback view, which the host moves into its own tab area. It keeps
// the login data, passes the host's Control codes and Notify records on to
// the view, and owns the tooltip control of the view's bar buttons.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "client/api/IZClientTable.h"
#include "plugins/hisvideo/view/CHisView.h"

class CToolTipCtrl;

class CHisFrameWnd : public QWidget, public IZClientTable {
public:
    // The play-window factory and the plug-in folder go to the view (see CHisView).
    explicit CHisFrameWnd(HisPlayWndFactory playWnd = nullptr, std::string pluginFolder = std::string());
    ~CHisFrameWnd() override;

    int Init(IZevoCommand* command, const char* sessionId, const char* domainId, const char* domainName,
             const char* rootAreaId, const char* rootAreaName, const char* rights) override;
    int Create(HWND parent, const RECT* rect, int number) override;
    int SetUserData(int value) override;
    HWND GetHwnd() override;
    int Close() override;
    void SetCaption(const std::wstring& caption) override;
    int Control(int code, intptr_t a, intptr_t b) override;
    int Notify(int type, void* data, int length, int flag) override;

    CHisView* View() const { return m_view; }
    const std::wstring& Caption() const { return m_caption; }
    CToolTipCtrl* Tooltips() const { return m_tooltips.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    HisPlayWndFactory m_playWndFactory;
    std::string m_pluginFolder;
    int m_userData = 0;
    std::wstring m_caption;
    IZevoCommand* m_command = nullptr;
    std::string m_sessionId, m_rootAreaId, m_rootAreaName, m_rights;
    bool m_hasSession = false;
    std::unique_ptr<CToolTipCtrl> m_tooltips;
    // The host moves the view into its own window, which may go first: then the view is gone too.
    QPointer<CHisView> m_view;
};
