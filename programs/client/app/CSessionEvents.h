#pragma once
// What the client does when the CMS session reports an event: link lost,
// logged in again, domain changed, forced offline. Events arrive on the
// command channel's worker and are handled on the user-interface thread;
// those not yet handled when this object goes are dropped.
#include <string>

#include "client/app/CoalescedRun.h"
#include "client/app/ShowMessageBox.h"
#include "platform/ui/UiWorker.h"

class CMainFrame;
class CZNetClient;
class IZLanguage;
struct ShellFlags;

class CSessionEvents {
public:
    CSessionEvents(CZNetClient* session, IZLanguage* language, ShellFlags* flags, MessageBoxFn messageBox);

    // The frame once it is shown (events before then only force an exit).
    void SetFrame(CMainFrame* frame) { m_frame = frame; }

    // The rights list of the session's current permission word, rebuilt
    // (never appended to) each time.
    const std::string& RebuildRights();
    const std::string& Rights() const { return m_rights; }

    // The session's callback: hands the event to the user-interface thread.
    static int OnSessionEvent(int code, CZNetClient* session, void* user);
    // Handles an event on the user-interface thread.
    void Handle(int code);
    // Ends the open modal windows and menus, shows the message and closes the
    // frame without asking from the outermost event loop; runs once.
    void ForceExit(const std::wstring& message);

private:
    void ReinitialiseHost();
    std::wstring Text(const wchar_t* section, const wchar_t* key) const;

    CZNetClient* m_session;
    IZLanguage* m_language;
    ShellFlags* m_flags;
    MessageBoxFn m_messageBox;
    CMainFrame* m_frame = nullptr;
    std::string m_rights;
    bool m_forcedExit = false;
    // Logins again and domain renames re-initialise the tables, whose requests
    // wait on the CMS: a burst of them runs one at a time, merged.
    CCoalescedRun m_reinitialise;
    // Events reach the user-interface thread through it, only while this object lives.
    CUiWorker m_ui;
};
