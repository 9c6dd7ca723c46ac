// A small client table for the host's tests. Built several times under the
// names of the real tables; its behaviour is chosen at build time:
//   TEST_TABLE_FAIL_CREATE  Create answers -1
//   TEST_TABLE_NO_CONTENT   the frame window has no child
//   TEST_TABLE_VERSION=n    exports plug-in interface version n (default: the client's)
//   TEST_TABLE_NO_VERSION   exports no interface version, as a module of an older interface
// Every call is appended to a log that the test reads with TestTableCalls().
// TestTableWaitInInit(ms) makes Init wait as a CMS request does (posted calls
// keep running); an Init entered inside another logs "Nested".
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "common/ZevoExport.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/api/IZClientTable.h"

namespace {

std::mutex g_logMutex;
std::string g_log;

void Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log += line;
    g_log += ';';
}

class CTestTable;
CTestTable* g_last = nullptr;
int g_initWaitMs = 0;
int g_initDepth = 0;  // user-interface thread only

class CTestTable final : public IZClientTable {
public:
    int Init(IZevoCommand*, const char* sessionId, const char*, const char* domainName, const char*, const char*,
             const char* rights) override {
        Log(std::string("Init ") + sessionId + " " + domainName + " " + rights);
        if (++g_initDepth > 1) Log("Nested");
        if (g_initWaitMs > 0) {
            // Stands for the tables' own CMS requests, which wait this way.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_initWaitMs);
            WaitBusyDispatching([until] { return std::chrono::steady_clock::now() >= until; });
        }
        --g_initDepth;
        return 0;
    }
    int Create(HWND parent, const RECT*, int number) override {
        Log("Create " + std::to_string(number));
        m_parent = parent;
#ifdef TEST_TABLE_FAIL_CREATE
        return -1;
#else
        m_frame = new QWidget(nullptr);
#ifndef TEST_TABLE_NO_CONTENT
        m_content = new QWidget(m_frame);
        m_content->setObjectName(TEST_TABLE_NAME);
#endif
        return 0;
#endif
    }
    int SetUserData(int value) override {
        const int previous = m_user;
        m_user = value;
        return previous;
    }
    HWND GetHwnd() override { return WindowHandle(m_frame); }
    int Close() override {
        Log("Close");
        delete m_content;  // moved into the host; still ours to end
        delete m_frame;
        if (g_last == this) g_last = nullptr;
        delete this;
        return 0;
    }
    void SetCaption(const std::wstring& caption) override {
        Log("SetCaption " + std::string(caption.begin(), caption.end()));
    }
    int Control(int code, intptr_t a, intptr_t b) override {
        Log("Control " + std::to_string(code) + " " + std::to_string(code <= 1 ? 0 : a) + " " +
            std::to_string(code <= 1 ? 0 : b));
        if (code == 1) {
            m_callback = reinterpret_cast<ClientTableCallback>(a);
            m_callbackUser = reinterpret_cast<void*>(b);
        }
        return 0;
    }
    int Notify(int type, void* data, int length, int flag) override {
        std::string line = "Notify " + std::to_string(type) + " " + std::to_string(length) + " " + std::to_string(flag);
        if (type == 0 && data) line += std::string(" ") + static_cast<const char*>(data);  // the alarm id
        for (int at = 0; type == 8 && data && at + static_cast<int>(kAlarmRecordSize) <= length;
             at += static_cast<int>(kAlarmRecordSize))
            line += std::string(" ") + (static_cast<const char*>(data) + at);  // each alarm's id
        if ((type == 4 || type == 6) && data) line += std::string(" ") + static_cast<const char*>(data);
        Log(line);
        return 1;
    }

    // Asks the host as a table does; the answer is logged.
    int AskHost(int type) { return m_callback ? m_callback(type, this, m_callbackUser) : -1; }

private:
    HWND m_parent = nullptr;
    QWidget* m_frame = nullptr;
    QWidget* m_content = nullptr;
    int m_user = 0;
    ClientTableCallback m_callback = nullptr;
    void* m_callbackUser = nullptr;
};

}  // namespace

#ifndef TEST_TABLE_NO_VERSION
#ifndef TEST_TABLE_VERSION
#define TEST_TABLE_VERSION kClientTableVersion
#endif
extern "C" ZEVO_EXPORT uint32_t ZClientTableVersion() {
    Log("ZClientTableVersion");
    return TEST_TABLE_VERSION;
}
#endif

extern "C" ZEVO_EXPORT IZClientTable* ZCreateClientTable() {
    Log("ZCreateClientTable");
    g_last = new CTestTable;
    return g_last;
}

// The calls so far, each followed by ";"; the log is then emptied.
extern "C" ZEVO_EXPORT const char* TestTableCalls() {
    static std::string copy;
    std::lock_guard<std::mutex> lock(g_logMutex);
    copy = g_log;
    g_log.clear();
    return copy.c_str();
}

// Lets the last made table call the host with the type.
extern "C" ZEVO_EXPORT int TestTableAskHost(int type) { return g_last ? g_last->AskHost(type) : -1; }

// Makes every later Init wait `ms` milliseconds while posted calls run (0: none).
extern "C" ZEVO_EXPORT void TestTableWaitInInit(int ms) { g_initWaitMs = ms; }
