#pragma once
// What a record session reads of the channel record (ZPlayChannelInfo): the
// store type, the listed file size, the record's times, its stream family and
// the keys that tell records and devices apart.
#include <cstdint>
#include <string>

#include "playwnd/ZPlayChannelInfo.h"

// Where the frames of a stream come from and how a session handles them.
enum class StreamFamily : int {
    kNone = 0,
    kMaker = 1,  // every frame carries its ZFrameHeader and its time
    kHik = 2,
    kDah = 3,
    kHbn = 4,  // downloads only: playback converts HBN to the maker's frames
    kXmt = 5,
    kTps = 6,
};

struct StreamChoice {
    StreamFamily family;
    int streamKind;  // handed to IVideoStream::SetStreamKind
};

// Family and stream kind of a playback / a download of the named adapter.
StreamChoice PlaybackStreamChoice(const std::string& adapterName);
StreamChoice DownloadStreamChoice(const std::string& adapterName);

// The store type byte (0 device, else storage server).
uint8_t RecordStoreType(const ZPlayChannelInfo& record);
void SetRecordStoreType(ZPlayChannelInfo& record, uint8_t storeType);
// The listed file size in bytes (the four bytes after the end time).
uint32_t RecordFileSize(const ZPlayChannelInfo& record);
void SetRecordFileSize(ZPlayChannelInfo& record, uint32_t size);
// Begin and end time ("YYYYMMDDhhmmss") as seconds since 1970 UTC; -1 when unreadable.
int64_t RecordBeginSeconds(const ZPlayChannelInfo& record);
int64_t RecordEndSeconds(const ZPlayChannelInfo& record);
std::string RecordBeginText(const ZPlayChannelInfo& record);
std::string RecordEndText(const ZPlayChannelInfo& record);
// (end - begin) in µs, at least 1.
uint64_t RecordDurationUs(const ZPlayChannelInfo& record);

// The device a record belongs to: the first 16 characters of the channel id
// (the device's own id). Storage-server records have none (""): they never wait
// for each other.
std::string RecordDeviceKey(const ZPlayChannelInfo& record);
// One record: same channel and begin time (without regard to case), same store
// type and record type.
bool SameRecord(const ZPlayChannelInfo& a, const ZPlayChannelInfo& b);
