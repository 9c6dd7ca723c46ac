#pragma once
// The records of the CMS pushes that the host hands to the client tables
// (IZClientTable::Notify). Their layouts are binary formats shared by every
// library: little-endian, fixed text fields (zero-terminated, cut to the width
// less one byte). Plug-ins include this folder, never client/models/.
#include <cstdint>

#include "device/config/AlarmRecord.h"
#include "plugins/api/ClientTableVersion.h"

struct PuOnlineState {
    char puid[24];
    char domainId[32];
    int32_t puState;  // 1 online
};
static_assert(sizeof(PuOnlineState) == kPuOnlineStateSize, "PuOnlineState crosses library boundaries");

struct ChildDomainState {
    int32_t kind;  // always 35, a domain node
    char nodeId[32];
    char domainId[32];
    char reserved[96];
    int32_t childState;  // 1 online
};
static_assert(sizeof(ChildDomainState) == kChildDomainStateSize, "ChildDomainState crosses library boundaries");

struct NodeRemovedNotice {
    char domainId[32];
    char nodeId[32];
};
static_assert(sizeof(NodeRemovedNotice) == kNodeRemovedNoticeSize, "NodeRemovedNotice crosses library boundaries");

constexpr int32_t kDomainNodeKind = 35;

// The alarm record lives below; held to this version here.
static_assert(sizeof(AlarmRecord) == kAlarmRecordSize, "AlarmRecord crosses library boundaries");
