#pragma once
// The live-video client table: an invisible frame window that carries the
// live view until the host moves the view into its own window. It passes the
// login data to the view, routes the host's Control codes and Notify records,
// and hands channels' map locations to the e-map table through the host.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "client/api/IZClientTable.h"
#include "device/DeviceRecords.h"
#include "platform/ui/UiWorker.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "plugins/rtvideo/view/ILiveViewHost.h"

class CToolTipCtrl;

class CZRTVideoTable : public QWidget, public IZClientTable, public ILiveViewHost {
public:
    explicit CZRTVideoTable(PlayWndFactory playWnd = nullptr);
    ~CZRTVideoTable() override;

    int Init(IZevoCommand* command, const char* sessionId, const char* domainId, const char* domainName,
             const char* rootAreaId, const char* rootAreaName, const char* rights) override;
    int Create(HWND parent, const RECT* rect, int number) override;
    int SetUserData(int value) override;
    HWND GetHwnd() override;
    int Close() override;
    void SetCaption(const std::wstring& caption) override;
    int Control(int code, intptr_t a, intptr_t b) override;
    int Notify(int type, void* data, int length, int flag) override;

    HWND HostWindow() const override { return m_host; }
    CToolTipCtrl* Tooltips() override { return m_tooltips.get(); }
    int HandOverMapLocation(const std::wstring& text, const GuMapLocation& location) override;

    // The view's digital-zoom dialog while it is open: its window, render window
    // and at most *count zoom areas (*count becomes the number written); 1, else 0.
    int GetZoomState(HWND* window, int* count, HWND* render, RECT* areas);

    CZRTVideoView* View() const { return m_view; }
    size_t CallbackCount() const { return m_callbacks.size(); }
    const std::wstring& Caption() const { return m_caption; }

private:
    struct HostCallback {
        int code;
        void* user;
        ClientTableCallback callback;
    };

    // Notify 0, 3 and 6: copies the record and hands it to the view on the user-interface thread.
    void PostToView(int type, const void* data, int length);

    PlayWndFactory m_playWndFactory;
    std::vector<HostCallback> m_callbacks;  // appended by Control 1, never removed
    HWND m_host = nullptr;
    std::string m_sessionId, m_rootAreaId, m_rootAreaName;
    std::wstring m_caption;
    std::unique_ptr<CToolTipCtrl> m_tooltips;
    std::wstring m_handOverText;
    GuMapLocation m_handOverLocation{};
    // The host moves the view into its own window, which may go first: then the view is gone too.
    QPointer<CZRTVideoView> m_view;
    // Last: it goes first, dropping the records handed over and not yet run.
    CUiWorker m_worker;
};
