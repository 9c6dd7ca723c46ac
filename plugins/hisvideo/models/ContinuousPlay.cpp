/*
 * Compares the played record with the search through four tests, cheapest first; the first
 * mismatch ends it.
 */
#include "plugins/hisvideo/models/ContinuousPlay.h"

#include <strings.h>

#include "common/StringUtil.h"
#include "plugins/hisvideo/models/RecordChannel.h"

bool IsNextOfSameSearch(const ZStoreLogQuery& search, const ZPlayChannelInfo& searchChannel,
                        const ZPlayChannelInfo& played, const PlayWindowExtra& extra) {
    // Record types are bits: a search for 6 accepts a played type 2 (6 & 2 = 2) but not type 1 (6
    // & 1 = 0).
    if ((search.recType & played.recordType) == 0) return false;
    const std::string playedChannel = TextFromField(played.channelId, sizeof played.channelId);
    const std::string searchedChannel = TextFromField(searchChannel.channelId, sizeof searchChannel.channelId);
    if (strcasecmp(playedChannel.c_str(), searchedChannel.c_str()) != 0) return false;
    // The window's search key is matched against the begin time of the search.
    const std::string key = TextFromField(extra.searchKey, sizeof extra.searchKey);
    const std::string begin = TextFromField(search.begTime, sizeof search.begTime);
    if (strcasecmp(key.c_str(), begin.c_str()) != 0) return false;
    return RecordStoreType(played) == static_cast<uint8_t>(search.storeType);
}
