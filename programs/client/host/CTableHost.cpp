/*
 * Loads the client tables from shared libraries, keeps them by id in m_tables and passes the
 * session data, controls and notifications to them. LoadTable enters a table only after its
 * version check, creation and window set-up have worked, so each entry has both a table and a
 * content window. InitTables then hands over the session and a callback, through which tables ask
 * this host for one another. SelectTab moves the single current tab, and CloseAll takes the tables
 * down before their code.
 */
#include "client/host/CTableHost.h"

#include "client/models/TableCatalog.h"
#include "common/StringUtil.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

CTableHost::CTableHost(std::string folder) : m_folder(std::move(folder)) {}

CTableHost::~CTableHost() { CloseAll(); }

void CTableHost::SetSessionFacts(const std::string& rights, int moduleSets, int cmsType) {
    m_rights = rights;
    m_moduleSets = moduleSets;
    m_cmsType = cmsType;
}

bool CTableHost::LibraryExists(int id) const {
    const TableDescriptor* descriptor = FindTable(id);
    if (!descriptor) return false;
    struct stat info {};
    const std::string path = m_folder + TableLibraryFile(descriptor->library);
    // A directory of the same name does not count; stat follows links, so a link to a regular file
    // does.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CTableHost::ShouldLoad(int id) const {
    return TableAllowed(id, m_rights, m_moduleSets, m_cmsType) && LibraryExists(id);
}

bool CTableHost::LoadTable(int id, const std::wstring& caption, HWND parent) {
    // A second load keeps the existing table and does not apply the new caption.
    if (IsLoaded(id)) return true;
    const TableDescriptor* descriptor = FindTable(id);
    if (!descriptor) return false;
    // The entry reaches m_tables only at the end, so a failed step leaves the id unloaded, with
    // the reason in m_lastError.
    auto entry = std::make_unique<TableEntry>();
    const std::string file = TableLibraryFile(descriptor->library);
    // Only the installation folder's own file, never a search path.
    if (!entry->library.Open(m_folder + file)) {
        m_lastError = entry->library.LastError();
        return false;
    }
    // Before anything of the module runs: a module built for another interface is never used.
    auto version = entry->library.Get<ZClientTableVersionFn>("ZClientTableVersion");
    if (!version) {
        m_lastError = file + " exports no ZClientTableVersion (built for an older plug-in interface); not loaded";
        return false;
    }
    const uint32_t moduleVersion = version();
    if (moduleVersion != kClientTableVersion) {
        m_lastError = file + " is built for plug-in interface version " + std::to_string(moduleVersion) +
                      ", the client's is " + std::to_string(kClientTableVersion) + "; not loaded";
        return false;
    }
    auto create = entry->library.Get<ZCreateClientTableFn>("ZCreateClientTable");
    if (!create) {
        m_lastError = "no ZCreateClientTable";
        return false;
    }
    IZClientTable* table = create();
    if (!table) {
        m_lastError = "ZCreateClientTable gave no table";
        return false;
    }
    const RECT empty{0, 0, 0, 0};
    // 0 means success. The number moves on even when Create fails, so a later table does not get
    // the same one.
    if (table->Create(parent, &empty, m_creationNumber++) != 0) {
        table->Close();
        m_lastError = "Create failed";
        return false;
    }
    table->SetCaption(caption);
    QWidget* frame = WidgetFromHandle(table->GetHwnd());
    QWidget* content = nullptr;
    if (frame) {
        // Only direct children are searched, so a widget nested deeper cannot be taken for the
        // content. The first one is moved into the host's widget, and the frame it came from stays
        // hidden.
        const QList<QWidget*> children = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (!children.isEmpty()) content = children.first();
    }
    if (!content) {
        table->Close();
        m_lastError = "no content window";
        return false;
    }
    if (QWidget* host = WidgetFromHandle(parent)) {
        content->setParent(host);
        content->hide();
    }
    frame->hide();
    entry->table = table;
    entry->content = WindowHandle(content);
    m_tables[id] = std::move(entry);
    m_lastError.clear();
    return true;
}

IZClientTable* CTableHost::Table(int id) const {
    auto it = m_tables.find(id);
    return it == m_tables.end() ? nullptr : it->second->table;
}

HWND CTableHost::ContentWindow(int id) const {
    auto it = m_tables.find(id);
    return it == m_tables.end() ? nullptr : it->second->content;
}

std::vector<int> CTableHost::LoadedIds() const {
    std::vector<int> ids;
    for (const auto& [id, entry] : m_tables) ids.push_back(id);
    return ids;
}

void CTableHost::InitTables(IZevoCommand* command, const std::wstring& sessionId, const std::wstring& domainId,
                            const std::wstring& domainName, const std::wstring& rootAreaId,
                            const std::wstring& rootAreaName, const std::string& rights) {
    // The tables get bare pointers into these strings, so they must live until the last Init has
    // returned.
    const std::string session = WideToAnsi(sessionId), domain = WideToAnsi(domainId), name = WideToAnsi(domainName),
                      rootId = WideToAnsi(rootAreaId), rootName = WideToAnsi(rootAreaName);
    for (const auto& [id, entry] : m_tables) {
        IZClientTable* table = entry->table;
        table->Init(command, session.c_str(), domain.c_str(), name.c_str(), rootId.c_str(), rootName.c_str(),
                    rights.c_str());
        const intptr_t callback = reinterpret_cast<intptr_t>(&CTableHost::ClientTableCallback);
        // Comes back as the user argument of ClientTableCallback, which casts it to this class
        // again.
        const intptr_t user = reinterpret_cast<intptr_t>(this);
        table->Control(TableControlHostCallback, callback, user);
        table->Control(TableControlPeerCallback, callback, user);
    }
    // Live video starts only after every table has been through Init and has its callback.
    if (IZClientTable* live = Table(kTableLiveVideo)) live->Control(TableControlStart, 0, 0);
}

void CTableHost::ControlAll(int code, intptr_t a, intptr_t b) {
    for (const auto& [id, entry] : m_tables) entry->table->Control(code, a, b);
}

// A table that is not loaded gives 0, so callers may name tables the session does not have.
int CTableHost::NotifyTable(int id, int type, void* data, int length, int flag) {
    IZClientTable* table = Table(id);
    return table ? table->Notify(type, data, length, flag) : 0;
}

void CTableHost::NotifyAll(int type, void* data, int length, int flag) {
    for (const auto& [id, entry] : m_tables) entry->table->Notify(type, data, length, flag);
}

void CTableHost::ShowContent(int id, bool show) {
    QWidget* content = WidgetFromHandle(ContentWindow(id));
    if (!content) return;
    content->setVisible(show);
    if (show) content->setFocus(Qt::OtherFocusReason);
}

// The old table hears that it is hidden before anything moves, and the new content is shown before
// the old is hidden, so there is no moment without either. While m_currentTab is -1, the steps for
// the old tab find no table and do nothing.
void CTableHost::SelectTab(int id) {
    if (id == m_currentTab) return;
    if (IZClientTable* current = Table(m_currentTab)) current->Control(TableControlVisibility, 0, 0);
    if (m_tabButtonHook) m_tabButtonHook(id, true);
    ShowContent(id, true);
    ShowContent(m_currentTab, false);
    if (m_tabButtonHook && m_currentTab != -1) m_tabButtonHook(m_currentTab, false);
    m_currentTab = id;
    if (IZClientTable* table = Table(id)) table->Control(TableControlVisibility, 0, 1);
}

void CTableHost::NotifySysCommand(int command) {
    if (m_currentTab != kTableLiveVideo && m_currentTab != kTableRecordedVideo && m_currentTab != kTableEMap) return;
    // The command takes the place of the 0 or 1 that SelectTab sends with the same control code.
    if (IZClientTable* table = Table(m_currentTab)) table->Control(TableControlVisibility, 0, command);
}

int CTableHost::IdOf(IZClientTable* table) const {
    for (const auto& [id, entry] : m_tables) {
        if (entry->table == table) return id;
    }
    return -1;
}

// Introduces one table to another on the sender's request, by a Notify to the sender. Its data
// argument is the peer table itself, not a record, and the flag differs by peer: 0 for the map, 1
// for the ticker, 2 for the alarm list. Unknown senders, other types and peers not loaded give 0.
int CTableHost::OnTableCallback(int type, IZClientTable* sender) {
    const int senderId = IdOf(sender);
    if (senderId < 0) return 0;
    if (type == 1 && senderId == kTableLiveVideo) {
        IZClientTable* map = Table(kTableEMap);
        return map ? sender->Notify(TableNotifyPeer, map, 4, 0) : 0;
    }
    if (type == 1 && senderId == kTableAlarmTicker) {
        IZClientTable* list = Table(kTableAlarmList);
        if (!list) return 0;
        // The list is shown before the ticker hands its alarms over.
        SelectTab(kTableAlarmList);
        return sender->Notify(TableNotifyPeer, list, 4, 2);
    }
    if (type == 6 && senderId == kTableLiveVideo) {
        IZClientTable* ticker = Table(kTableAlarmTicker);
        if (!ticker) return 0;
        sender->Notify(TableNotifyPeer, ticker, 4, 1);
        // Type 6 reports 1 once the ticker is there, whatever the sender's Notify returned; the
        // type 1 cases pass that result on.
        return 1;
    }
    return 0;
}

int CTableHost::ClientTableCallback(int type, IZClientTable* sender, void* user) {
    return user ? static_cast<CTableHost*>(user)->OnTableCallback(type, sender) : 0;
}

void CTableHost::CloseAll() {
    // Shared with the call posted below, so the libraries outlive this function and, when the
    // destructor runs it, the host as well.
    auto libraries = std::make_shared<std::vector<SharedLibrary>>();
    for (auto& [id, entry] : m_tables) {
        // The table goes before the code that implements it.
        entry->table->Close();
        entry->table = nullptr;
        libraries->push_back(std::move(entry->library));
    }
    m_tables.clear();
    // Calls a table posted to the user-interface thread before it closed may
    // still wait there: its code stays mapped until those have run.
    RunAfterPostedCalls([libraries] { libraries->clear(); });
}
