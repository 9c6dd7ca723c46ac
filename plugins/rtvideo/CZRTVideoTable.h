#pragma once
// The live-video client table: the plug-in kit's frame with the live view as
// its only child. It routes the host's Control codes and Notify records to
// the view (alarms, removed nodes and deleted domains on the user-interface
// thread), and hands channels' map locations to the e-map table through the host.
#include <QPointer>
#include <string>
#include <vector>

#include "device/DeviceRecords.h"
#include "plugins/kit/CClientTableBase.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "plugins/rtvideo/view/ILiveViewHost.h"

class CZRTVideoTable : public CClientTableBase, public ILiveViewHost {
public:
    explicit CZRTVideoTable(PlayWndFactory playWnd = nullptr);

    int SetUserData(int value) override;

    HWND HostWindow() const override { return Host(); }
    CToolTipCtrl* Tooltips() override { return CClientTableBase::Tooltips(); }
    int HandOverMapLocation(const std::wstring& text, const GuMapLocation& location) override;

    // The view's digital-zoom dialog while it is open: its window, render window
    // and at most *count zoom areas (*count becomes the number written); 1, else 0.
    int GetZoomState(HWND* window, int* count, HWND* render, RECT* areas);

    CZRTVideoView* View() const { return m_view; }
    size_t CallbackCount() const { return m_callbacks.size(); }

protected:
    QWidget* MakeView(CToolTipCtrl* tooltips) override;
    void OnViewCreated() override;
    void OnSession(const TableSession& session) override;
    void OnShutdown() override;
    void OnPeerCallback(ClientTableCallback callback, void* user) override;
    int OnVisibility(intptr_t state) override;
    int OnLinkLost() override;
    void OnLockState(intptr_t unlocked) override;
    void OnStart() override;
    bool IsPostedNotice(int type) const override;
    void OnPostedNotice(int type, const std::string& record) override;
    int OnNotify(int type, void* data, int length, int flag) override;

private:
    struct HostCallback {
        int code;
        void* user;
        ClientTableCallback callback;
    };

    PlayWndFactory m_playWndFactory;
    std::vector<HostCallback> m_callbacks;  // appended by Control 1, never removed
    std::wstring m_handOverText;
    GuMapLocation m_handOverLocation{};
    QPointer<CZRTVideoView> m_view;  // owned by the kit's frame
};
