#pragma once
// The host view: the client area of the main frame. Holds the plug-in tabs
// with their tab buttons, the logo button with the resource figures, the
// bottom strip with the alarm ticker, the user name and the lock button, and
// the forwarding of the CMS pushes to the tables.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QImage>
#include <QWidget>

#include "client/host/CResourceMonitor.h"
#include "client/host/CServerEventForwarder.h"
#include "client/host/CTableHost.h"
#include "controls/CImgButton.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/UiWorker.h"

class IZLanguage;
class IZevoCommand;
class INoticeWindow;

// The flags the application shares with its frame, host and monitor.
struct ShellFlags {
    std::atomic<int> locked{0};
    std::atomic<int> exiting{0};
};

enum HostViewCommand : int {
    IDC_HOST_LOGO = 60551,
    IDC_HOST_LOCK = 60552,
    IDC_HOST_KEYBOARD = 60553,
};

class CChildView : public QWidget, public IMessageHandler {
public:
    struct Services {
        ShellFlags* flags = nullptr;
        IZLanguage* language = nullptr;
        std::string folder;  // installation folder, where the tables are
        // Hands a changed password to the session (HostViewMessage 104).
        std::function<void(const std::wstring&)> setSessionPassword;
        // Idle time of the user; null: never idle.
        std::function<bool(uint32_t&)> idleMs;
        bool startMonitor = true;
        std::wstring userName;  // LOGIN_USER of the remembered login
    };

    CChildView(Services services, QWidget* parent);
    ~CChildView() override;

    // Loads the tables the session allows; called once the frame exists.
    void SetSessionFacts(const std::string& rights, int moduleSets, int cmsType);
    void CreateContent();

    void InitTables(IZevoCommand* command, const std::wstring& sessionId, const std::wstring& domainId,
                    const std::wstring& domainName, const std::wstring& rootAreaId, const std::wstring& rootAreaName,
                    const std::string& rights);
    void NotifyLinkLost();
    void NotifySysCommand(int command);
    void ToggleLock();
    void SelectTab(int id) { m_tables.SelectTab(id); }
    // Stops the monitor, cancels the subscriptions and closes the tables.
    void Destroy();

    // Where the notices show; the view releases it when it is destroyed.
    void SetNoticeWindow(INoticeWindow* window);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CTableHost& Tables() { return m_tables; }
    CServerEventForwarder& Events() { return m_events; }
    CResourceMonitor* Monitor() { return m_monitor.get(); }
    CImgButton* TabButton(int id);
    CImgButton& LogoButton() { return m_logo; }
    CImgButton& LockButton() { return m_lockButton; }
    CImgButton* KeyboardButton() { return m_keyboard.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LRESULT OnHostViewMessage(WPARAM wParam, LPARAM lParam);
    void SetTabPictures(int id, bool pressed);
    void Layout();
    std::wstring Text(const wchar_t* section, const wchar_t* key) const;

    Services m_services;
    CTableHost m_tables;
    CServerEventForwarder m_events;
    INoticeWindow* m_notice = nullptr;
    std::unique_ptr<CResourceMonitor> m_monitor;

    struct TabPictures {
        QImage normal, selected, pressed;
    };
    std::map<int, TabPictures> m_tabPictures;
    std::map<int, std::unique_ptr<CImgButton>> m_tabButtons;
    CImgButton m_logo;
    CImgButton m_lockButton;
    std::unique_ptr<CImgButton> m_keyboard;
    QImage m_logoNormal, m_logoWarning;
    QImage m_lockOpen, m_lockClosed;
    QImage m_keyboardNormal, m_keyboardSelected, m_keyboardHit;
    QImage m_userPicture;
    std::wstring m_userText;
    bool m_destroyed = false;
    CUiWorker m_uiCalls;  // the monitor's calls run on the user-interface thread only while the view lives
};
