#pragma once
// The records of the organisation tree that cross library boundaries: a node
// of the shared node model and the notice a tree window sends its owner.
#include <cstdint>

#include "common/WinTypes.h"
#include "controls/TreeNotice.h"

// Kinds of node. Channel kinds are the CMS's guType; any other guType is kept
// as it comes and treated like a channel.
enum NodeKind : int32_t {
    kNodeVideoChannel = 0,
    kNodeAlarmInput = 1,
    kNodeAlarmOutput = 2,
    kNodeDisplayChannel = 3,
    kNodeArea = 33,
    kNodeDevice = 34,
    kNodeDomain = 35,
};

#pragma pack(push, 1)
struct NodeInfo {
    int32_t nodeId;      // positive, unique among live nodes; the root domain is 1
    int32_t kind;        // NodeKind
    int32_t attributes;  // a channel's guAttributes; 0 for other kinds
    char id[32];         // area id, PU id, GU id or domain id
    char domainId[32];
    char name[64];
    int32_t state;  // online state
    int32_t transport;
    int32_t streamLevel;
    uint8_t childrenLoaded;
    int32_t guNum;
    int32_t routeCount;  // valid entries of route, 0 to 2
    char route[2][32];   // child domains from our domain down to the node's domain
};
#pragma pack(pop)

enum NodeTreeEvent : int32_t {
    kNodeTreeSelect = 11,
    kNodeTreeRightClick = 12,
    kNodeTreeDoubleClick = 13,
    kNodeTreeBeginDrag = 14,
    kNodeTreeDragMove = 15,
    kNodeTreeDrop = 16,
};

// event: a NodeTreeEvent.
using NodeTreeNotify = TreeNotice<NodeInfo>;

static_assert(sizeof(NodeInfo) == 225, "NodeInfo crosses library boundaries byte by byte");
static_assert(sizeof(NodeTreeNotify) == 241, "NodeTreeNotify crosses library boundaries byte by byte");

// The message a tree window sends its owner: wParam the NodeTreeNotify (valid
// during the call), lParam the window's IZNodeTree.
constexpr UINT WM_NODETREE_NOTIFY = WM_USER + 100;

// Called once per node; the node and the texts are valid during the call only.
using NodeEnumCallback = void (*)(const NodeInfo* node, const char* idPath, const char* namePath, int user1, int user2);
