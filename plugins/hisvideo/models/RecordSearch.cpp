/*
 * Turns what the operator picked in the search panel into records a request can carry. Node
 * entries become a play request with a joined route, and the panel's choices become a store-log
 * query once they pass a chain of checks. Counts that come with node and server records are
 * clamped to their arrays before use, so a bad count cannot lead a loop past the end. All
 * functions work on their arguments alone and keep no state.
 */
#include "plugins/hisvideo/models/RecordSearch.h"

#include "common/LocalTime.h"
#include "common/StringUtil.h"

namespace {

constexpr int kFirstPageLastRow = 39;
constexpr int kEarliestYear = 1970;
constexpr int kLatestYear = 3000;

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

bool YearInRange(int year) { return year >= kEarliestYear && year <= kLatestYear; }

}  // namespace

std::string JoinNodeRoute(const NodeInfo& node) {
    const int count = Clamp(node.routeCount, 0, static_cast<int>(sizeof node.route / sizeof node.route[0]));
    std::string route;
    for (int i = 0; i < count; ++i) {
        if (i > 0) route += '\\';
        route += TextFromField(node.route[i], sizeof node.route[i]);
    }
    // Cut as the play request's field takes it: terminated, no character split.
    char field[sizeof ZPlayChannelInfo::domainRoute];
    // Going through a field of the same size gives callers the very text the play request will
    // hold.
    CopyTextToField(field, sizeof field, route.c_str());
    return field;
}

ZPlayChannelInfo ChannelPlayRequest(const NodeInfo& device, const NodeInfo& channel) {
    ZPlayChannelInfo play{};
    play.connectMode = kConnectRecord;
    // Only the device id comes from the device node; the domain, channel id and route are the
    // channel's own.
    CopyField(play.deviceId, device.id);
    CopyField(play.domainId, channel.domainId);
    CopyField(play.channelId, channel.id);
    CopyTextToField(play.domainRoute, sizeof play.domainRoute, JoinNodeRoute(channel).c_str());
    return play;
}

int ServerCount(const ZGuMssList& list) {
    return Clamp(list.count, 0, static_cast<int>(sizeof list.entries / sizeof list.entries[0]));
}

std::vector<std::string> HardDiskGroups(const ZMssEntry& server) {
    const int count =
        Clamp(server.hdGroupCount, 0, static_cast<int>(sizeof server.hdGroupIds / sizeof server.hdGroupIds[0]));
    std::vector<std::string> groups;
    for (int i = 0; i < count; ++i) groups.push_back(TextFromField(server.hdGroupIds[i], sizeof server.hdGroupIds[i]));
    if (groups.empty()) groups.push_back("-1");
    return groups;
}

SearchCheck BuildSearchQuery(const SearchChoices& choices, ZStoreLogQuery& query) {
    // The first failed check decides the message, and the query is left untouched until all have
    // passed.
    if (choices.channelId.empty()) return {"query_param_err1"};
    const bool onServer = choices.storePlace == kStoreOnServer;
    if (onServer && (choices.serverId.empty() || choices.groupId.empty())) return {"query_param_err2"};
    if (!onServer && !choices.deviceOnline) return {"query_param_err3"};
    if (!YearInRange(choices.begin.year) || !YearInRange(choices.end.year)) return {"msg_range"};
    // A time that cannot be converted becomes -1. If both fail they are equal, and the test below
    // refuses the search.
    const int64_t begin = LocalSecondsOf(choices.begin).value_or(-1);
    const int64_t end = LocalSecondsOf(choices.end).value_or(-1);
    if (begin >= end) return {"msg_time"};
    // Exactly 604800 seconds still passes; one second more is refused, with 7 as the number for
    // the message.
    if (end - begin > kLongestSearchSeconds) {
        return {"msg_timeinterval", kLongestSearchDays};
    }

    query = ZStoreLogQuery{};
    query.storeType = onServer ? kStoreOnServer : kStoreOnDevice;
    query.recType = choices.recordType;
    // For a search on the device, the server and group ids stay empty from the clearing above.
    if (onServer) {
        CopyTextToField(query.mssId, sizeof query.mssId, choices.serverId.c_str());
        CopyTextToField(query.hdGroupId, sizeof query.hdGroupId, choices.groupId.c_str());
    }
    CopyTextToField(query.begTime, sizeof query.begTime, DateTimeText(choices.begin).c_str());
    CopyTextToField(query.endTime, sizeof query.endTime, DateTimeText(choices.end).c_str());
    query.begNode = 0;
    query.endNode = kFirstPageLastRow;
    CopyTextToField(query.puName, sizeof query.puName, choices.deviceName.c_str());
    CopyTextToField(query.guName, sizeof query.guName, choices.channelName.c_str());
    // -1 asks for a new session; the first answer puts the server's id in its place.
    query.sessId = -1;
    return {};
}
