#pragma once
// What every client table does the same way: an invisible frame window whose
// only child is the plug-in's view, which the host moves into its own tab
// area. The table keeps the login data for a view made later, sizes the view
// while it holds it, owns the tooltip control of the view's buttons, deletes
// the view and itself on Close, and routes the host's Control codes and
// Notify records to the view. Records that arrive on the command channel's
// worker (alarms, removed nodes, deleted domains) are copied and handed to
// the view on the user-interface thread; the worker never waits for it. A run
// of alarms (TableNotifyAlarms) is copied and handed over in one piece.
//
// A plug-in's table derives from this class, makes its view in MakeView and
// answers the On... calls it needs; the rest keep their defaults.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/ui/UiWorker.h"
#include "plugins/api/IZClientTable.h"
#include "plugins/kit/TableSession.h"

class CToolTipCtrl;

class CClientTableBase : public QWidget, public IZClientTable {
public:
    CClientTableBase();
    ~CClientTableBase() override;

    int Init(IZevoCommand* command, const char* sessionId, const char* domainId, const char* domainName,
             const char* rootAreaId, const char* rootAreaName, const char* rights) final;
    int Create(HWND parent, const RECT* rect, int number) final;
    // Keeps the value; the one before.
    int SetUserData(int value) override;
    // The frame once Create made the view, else null.
    HWND GetHwnd() final;
    int Close() final;
    void SetCaption(const std::wstring& caption) final;
    int Control(int code, intptr_t a, intptr_t b) final;
    int Notify(int type, void* data, int length, int flag) final;

    const std::wstring& Caption() const { return m_caption; }
    CToolTipCtrl* Tooltips() const { return m_tooltips.get(); }
    // The window Create was given, where the view sends its requests to the host.
    HWND Host() const { return m_host; }
    // The session's user, as the host logged in (HostViewMessage 105); empty
    // without a host that answers.
    std::string HostSessionUser() const;

protected:
    // The plug-in's view, a child of this frame.
    virtual QWidget* MakeView(CToolTipCtrl* tooltips) = 0;
    // After the view is made, sized and shown (and before a session is handed on).
    virtual void OnViewCreated() {}
    // The login data, once the view exists.
    virtual void OnSession(const TableSession& session) = 0;
    // The view's last call before it is deleted.
    virtual void OnShutdown() {}

    // Control codes; the view exists for all but OnPeerCallback.
    virtual void OnPeerCallback(ClientTableCallback /*callback*/, void* /*user*/) {}
    virtual int OnVisibility(intptr_t /*state*/) { return 0; }
    virtual int OnLinkLost() { return 0; }
    virtual void OnLockState(intptr_t /*unlocked*/) {}
    virtual void OnStart() {}
    virtual void OnKeyboard() {}

    // Whether Notify records of `type` arrive off the user-interface thread:
    // they are copied and handed to OnPostedNotice there.
    virtual bool IsPostedNotice(int /*type*/) const { return false; }
    // A posted record (its bytes as the sender gave them), on the user-interface thread.
    virtual void OnPostedNotice(int /*type*/, const std::string& /*record*/) {}
    // A run of posted alarms (the records' bytes one after another), on the
    // user-interface thread; by default each goes to OnPostedNotice as a
    // TableNotifyAlarm, in order.
    virtual void OnPostedAlarms(const std::string& records);
    // A posted record's bytes into its struct; false when they are too few.
    template <class Record>
    static bool CopyRecord(const std::string& bytes, Record& record) {
        if (bytes.size() < sizeof record) return false;
        std::memcpy(&record, bytes.data(), sizeof record);
        return true;
    }
    // Every other Notify, on the caller's thread; the answer goes back to the caller.
    virtual int OnNotify(int /*type*/, void* /*data*/, int /*length*/, int /*flag*/) { return 1; }

    void resizeEvent(QResizeEvent* event) override;

private:
    int NotifyAlarms(void* data, int length, int flag);

    HWND m_host = nullptr;
    int m_userData = 0;
    std::wstring m_caption;
    TableSession m_session;
    bool m_hasSession = false;
    std::unique_ptr<CToolTipCtrl> m_tooltips;
    // The host moves the view into its own window, which may go first: then the view is gone too.
    QPointer<QWidget> m_view;
    CUiWorker m_worker;  // last: it goes first, and with it every record not yet handed over
};
