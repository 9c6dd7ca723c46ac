#pragma once
// A tree window over the process's node model: our domain at the top, below it
// areas, devices, channels and child domains, filled as the operator expands
// them. It reports selection, clicks and drags to its owner with the notify
// message (WM_NODETREE_NOTIFY unless changed): wParam the NodeTreeNotify
// (valid during the call), lParam this interface; the owner may set `result`.
//
// The object is its window: it goes away when the window is destroyed (with
// its parent, or by deleting the widget GetHwnd names). Calls from a thread
// other than the user-interface thread are carried out on that thread.
#include <string>

#include "common/WinTypes.h"
#include "common/ZevoExport.h"
#include "nodetree/NodeInfo.h"

class IZevoCommand;

class IZNodeTree {
public:
    // Stores the session for every tree window of the process and rebuilds this one.
    virtual void Init(IZevoCommand* command, const char* sessionId, const char* rootAreaId,
                      const char* rootAreaName) = 0;
    virtual void SetShowOptions(int expandOffline, int videoOnly) = 0;
    // 0, or -1 when the window cannot be made.
    virtual int Create(HWND parent, const RECT* rect, UINT id) = 0;
    virtual void Reserved() = 0;
    // Returns the previous notify window (0: the parent is notified).
    virtual HWND SetNotifyWindow(HWND window) = 0;
    virtual HWND GetHwnd() = 0;
    virtual void SetNotifyMessage(UINT message) = 0;
    // Takes effect at Create.
    virtual void SetBackColor(COLORREF colour) = 0;
    virtual void SetReservedFlag(int flag) = 0;
    // 1 and the node copied, or 0 with `out` untouched.
    virtual int GetNodeInfo(int nodeId, NodeInfo* out) = 0;
    virtual int GetParentId(int nodeId) = 0;
    virtual int GetFirstChildId(int nodeId) = 0;
    virtual int GetNextSiblingId(int nodeId) = 0;
    // Every tree window of the process is rebuilt from freshly fetched nodes.
    virtual void Reload() = 0;
    virtual void SetTransport(int nodeId, int value) = 0;
    virtual void SetStreamLevel(int nodeId, int value) = 0;
    // Empties this tree and the model; other windows wait for a Reload or their own Init.
    virtual int Clear() = 0;
    virtual int RemoveNode(const char* id, const char* domainId, NodeInfo* out) = 0;
    virtual int SetNodeState(const char* id, const char* domainId, int state, NodeInfo* out) = 0;
    // Selects the node that the "\"-separated id path names, fetching the levels on the way.
    virtual void LocateNode(const char* domainId, const char* domainRoute, int unused, std::wstring path) = 0;
    virtual void SetQueryMode(int mode) = 0;
    virtual int GetSelectedNode(NodeInfo* out) = 0;
    virtual void EnumChannels(const NodeInfo* node, NodeEnumCallback callback, int user1, int user2) = 0;
    virtual void SetLabelMode(int mode, const char* text, int refresh) = 0;
    virtual void GetRootNode(NodeInfo* out) = 0;
    // Calls back once per child (null paths); returns the number of children, skipped ones included.
    virtual int EnumChildren(int nodeId, int skip, NodeEnumCallback callback, int user1, int user2) = 0;
    // 1 user name, 2 our domain id, 3 our domain name.
    virtual int SetText(const char* text, int type) = 0;
    virtual int UpdateNodeState(NodeInfo* info) = 0;
};

// A new tree window object (its window exists from Create on); null when out of memory.
ZEVO_EXTERN_C IZNodeTree* ZevoCreateNodeTree();
