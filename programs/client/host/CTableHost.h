#pragma once
// The loaded client tables: loads each plug-in by absolute path from the
// installation folder, creates its windows, hands it the session, relays
// requests between tables and closes them. User-interface thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedLibrary.h"
#include "plugins/api/IZClientTable.h"

class IZevoCommand;

class CTableHost {
public:
    // `folder`: the installation folder, with its trailing "/".
    explicit CTableHost(std::string folder);
    ~CTableHost();
    CTableHost(const CTableHost&) = delete;
    CTableHost& operator=(const CTableHost&) = delete;

    // Set by start-up before any table is loaded.
    void SetSessionFacts(const std::string& rights, int moduleSets, int cmsType);
    const std::string& Rights() const { return m_rights; }

    // Whether the table's condition holds and its library file exists.
    bool ShouldLoad(int id) const;
    bool LibraryExists(int id) const;

    // Loads the table and moves its content window into `parent`. A library
    // that cannot be loaded, lacks the factory, yields no table, fails Create
    // or gives no content window leaves the table absent.
    bool LoadTable(int id, const std::wstring& caption, HWND parent);

    bool IsLoaded(int id) const { return m_tables.count(id) != 0; }
    IZClientTable* Table(int id) const;
    HWND ContentWindow(int id) const;
    std::vector<int> LoadedIds() const;

    // Init, Control 0 and 1 to every table, then Control 5 to live video.
    void InitTables(IZevoCommand* command, const std::wstring& sessionId, const std::wstring& domainId,
                    const std::wstring& domainName, const std::wstring& rootAreaId, const std::wstring& rootAreaName,
                    const std::string& rights);

    void ControlAll(int code, intptr_t a, intptr_t b);
    // Notify to one table when it is loaded; 0 otherwise.
    int NotifyTable(int id, int type, void* data, int length, int flag);
    void NotifyAll(int type, void* data, int length, int flag);

    // Tab selection: the current tab and the hook that sets tab-button pictures
    // (id, true for the pressed look).
    int CurrentTab() const { return m_currentTab; }
    void SelectTab(int id);
    void SetTabButtonHook(std::function<void(int id, bool pressed)> hook) { m_tabButtonHook = std::move(hook); }
    void NotifySysCommand(int command);

    // The host's answer to a table's callback.
    int OnTableCallback(int type, IZClientTable* sender);
    static int ClientTableCallback(int type, IZClientTable* sender, void* user);

    // Closes every table, then unloads its library once the calls posted to
    // the user-interface thread before have run.
    void CloseAll();

    // Why the last load failed ("" after a success), for the log.
    const std::string& LastLoadError() const { return m_lastError; }

private:
    struct TableEntry {
        SharedLibrary library;
        IZClientTable* table = nullptr;
        HWND content = nullptr;
    };
    int IdOf(IZClientTable* table) const;
    void ShowContent(int id, bool show);

    std::string m_folder;
    std::string m_rights;
    int m_moduleSets = 0;
    int m_cmsType = 0;
    std::map<int, std::unique_ptr<TableEntry>> m_tables;
    int m_currentTab = -1;
    int m_creationNumber = 3600;
    std::function<void(int, bool)> m_tabButtonHook;
    std::string m_lastError;
};
