#pragma once
// The interface of a client-table plug-in. Every table library exports
//   extern "C" IZClientTable* ZCreateClientTable();
// which makes one table object; the object has no reference count and lives
// until Close. The operations keep this slot order. Beside it every library
// exports its interface version (ClientTableVersion.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/WinTypes.h"
#include "plugins/api/ClientTableVersion.h"

class IZevoCommand;
class IZClientTable;

// How a table reaches the host: (type, the asking table, the host's user value).
using ClientTableCallback = int (*)(int type, IZClientTable* sender, void* user);

// First argument of Control. Arguments a and b are pointer-wide, because code 0
// and 1 pass the callback and the host's user pointer in them.
enum TableControlCode : int {
    TableControlHostCallback = 0,
    TableControlPeerCallback = 1,
    TableControlVisibility = 2,  // b: 1 shown, 0 hidden, 0xF020 minimising, 0xF120 restoring
    TableControlLinkLost = 3,
    TableControlLockState = 4,  // b: 0 locked, 1 unlocked
    TableControlStart = 5,
    TableControlKeyboard = 7,
};

// First argument of Notify.
enum TableNotifyType : int {
    TableNotifyAlarm = 0,
    TableNotifyPeer = 1,
    TableNotifyMapHandOver = 2,
    TableNotifyNodeRemoved = 3,
    TableNotifyOnlineState = 4,
    TableNotifyMapPreview = 5,
    TableNotifyDomainDeleted = 6,
    TableNotifyDomainState = 7,
    // A run of alarms in one call: data holds length / kAlarmRecordSize
    // AlarmRecords one after another (flag 0); each is what TableNotifyAlarm
    // would hand over alone, in the same order.
    TableNotifyAlarms = 8,
    TableNotifyDisplaySetting = 102,  // the value itself in place of the data pointer
};

constexpr int kSysCommandMinimise = 0xF020;
constexpr int kSysCommandRestore = 0xF120;

class IZClientTable {
public:
    // The five session strings in the narrow (UTF-8) text, the rights list; 0.
    virtual int Init(IZevoCommand* command, const char* sessionId, const char* domainId, const char* domainName,
                     const char* rootAreaId, const char* rootAreaName, const char* rights) = 0;
    // Creates the table's frame window, whose first child is its content
    // window; keeps `parent` as the window it sends HostViewMessage to. 0 or -1.
    virtual int Create(HWND parent, const RECT* rect, int number) = 0;
    virtual int SetUserData(int value) = 0;
    virtual HWND GetHwnd() = 0;
    // Destroys the table's windows and the table; nothing is called on it afterwards.
    virtual int Close() = 0;
    virtual void SetCaption(const std::wstring& caption) = 0;
    virtual int Control(int code, intptr_t a, intptr_t b) = 0;
    virtual int Notify(int type, void* data, int length, int flag) = 0;

protected:
    virtual ~IZClientTable() = default;
};

using ZCreateClientTableFn = IZClientTable* (*)();

static_assert(sizeof(std::wstring) == kCaptionStringSize, "the caption's std::wstring crosses library boundaries");

// The message tables send to the host view (wParam selects the request).
constexpr UINT WM_HOSTVIEW_MESSAGE = WM_USER + 88;  // 1112
// wParam 105: the host writes the session's user name (UTF-8, zero-terminated,
// cut on a character) into the char[kSessionUserSize] at lParam; answers 1.
constexpr WPARAM kHostViewSessionUser = 105;
constexpr size_t kSessionUserSize = 64;
