#pragma once

#include <string>

class IZevoCommand;
struct PlayWindowExtra;
struct ZPlayChannelInfo;
struct ZStoreLogQuery;
struct ZStoreLogRecord;

// The record list panel as the view calls it. UpdatePlayList and
// PostDownloadNotice may be called from playback and download threads;
// GetNextRecord from playback threads.
class IHisRecordList {
public:
    virtual ~IHisRecordList() = default;

    virtual void SetSession(IZevoCommand* command, const std::string& sessionId) = 0;
    enum PlayListOperation { kPlayListAdd, kPlayListRemove, kPlayListSwap };
    // Swap: windowIndex holds the two windows, one in each 16-bit half.
    virtual void UpdatePlayList(int windowIndex, const ZPlayChannelInfo* channel, int operation) = 0;
    virtual bool GetNextRecord(const ZPlayChannelInfo& channel, const PlayWindowExtra& extra, ZStoreLogQuery& search,
                               ZStoreLogRecord& record) = 0;
    virtual void PostDownloadNotice(const ZPlayChannelInfo* channel, int value, const std::wstring& text, int kind,
                                    int stateType, int code) = 0;
};
