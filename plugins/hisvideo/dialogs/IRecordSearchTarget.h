#pragma once
// Where the search panel hands a search: the record list. Both records are
// copied by the receiver; the call comes on the user-interface thread.
struct ZPlayChannelInfo;
struct ZStoreLogQuery;

class IRecordSearchTarget {
public:
    virtual ~IRecordSearchTarget() = default;
    // A new search of the channel's recordings: the first page of `query`.
    virtual void StartQuery(const ZStoreLogQuery& query, const ZPlayChannelInfo& channel) = 0;
};
