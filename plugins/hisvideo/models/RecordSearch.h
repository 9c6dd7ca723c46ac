#pragma once
// The search panel's plain logic: the play request of a channel picked in the
// tree, the hard-disk groups offered for a storage server, and the check of
// the operator's choices that turns them into a record query.
#include <string>
#include <vector>

#include "common/LocalTime.h"
#include "device/DeviceRecords.h"
#include "nodetree/NodeInfo.h"
#include "playwnd/ZPlayChannelInfo.h"

// Storage places (the data of the place list's items).
constexpr int kStoreOnDevice = 0;
constexpr int kStoreOnServer = 1;

// The longest search span: 7 days.
constexpr long long kLongestSearchSeconds = 604800;
constexpr int kLongestSearchDays = 7;

// The node's route ids joined with "\": the count is clamped to the ids the
// record holds, and the text cut to fit ZPlayChannelInfo::domainRoute.
std::string JoinNodeRoute(const NodeInfo& node);

// The play request of a channel of a device: connect mode 2, the device id,
// the channel's domain id, channel id and route; every other field zero.
ZPlayChannelInfo ChannelPlayRequest(const NodeInfo& device, const NodeInfo& channel);

// The hard-disk group ids a storage server offers, at most five; a server
// without groups offers the default group "-1".
std::vector<std::string> HardDiskGroups(const ZMssEntry& server);
// The servers of an answer: its count clamped to the three entries it holds.
int ServerCount(const ZGuMssList& list);

// What the operator chose in the panel.
struct SearchChoices {
    std::string channelId;  // empty: no channel selected
    int storePlace = kStoreOnDevice;
    bool deviceOnline = true;
    // Storage server only: the selected server and group (empty when its list is empty).
    std::string serverId;
    std::string groupId;
    int recordType = -1;  // the item data of the visible type list
    DateTimeFields begin, end;
    std::string deviceName, channelName;
};

// The outcome of the check: an empty key means the query is filled; else the
// key of section "history" to show, with `number` for "msg_timeinterval".
struct SearchCheck {
    std::string messageKey;
    int number = 0;
    bool Ok() const { return messageKey.empty(); }
};

// Checks the choices in the panel's order and, when they pass, fills the query
// (cleared first): the first page of 40 rows, a new search session.
SearchCheck BuildSearchQuery(const SearchChoices& choices, ZStoreLogQuery& query);
