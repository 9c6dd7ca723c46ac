/*
 * Reads and writes the fields of a channel record that sessions need, and picks how an adapter's
 * stream is handled. Stream choices come from one table searched by adapter name, with separate
 * columns for playback and download. Times pass from raw field to text, then to seconds, then to a
 * duration, so an unreadable text shows up as -1 on the way and as the minimum duration at the
 * end. Nothing is kept between calls; the setters change only the record handed in.
 */
#include "plugins/hisvideo/models/RecordChannel.h"

#include <cstring>

#include "common/StringUtil.h"
#include "record/RecordTime.h"

namespace {

// The end-time text takes the first 16 bytes of endTime and the file size the four bytes behind
// them, so RecordEndText must stop at 16 and not read the whole field.
constexpr size_t kFileSizeOffset = offsetof(ZPlayChannelInfo, endTime) + 16;
constexpr size_t kDeviceIdLength = 16;

struct AdapterChoice {
    const char* name;
    StreamChoice playback;
    StreamChoice download;
};

// Names are compared whole, without regard to case. The two columns differ for HBN, BSM and RWK:
// BSM plays with kind 6 but downloads with kind 1.
const AdapterChoice kChoices[] = {
    {"ZevoPlayCtrlHIK", {StreamFamily::kHik, 2}, {StreamFamily::kHik, 2}},
    {"ZevoPlayCtrlDAH", {StreamFamily::kDah, 3}, {StreamFamily::kDah, 3}},
    {"ZevoPlayCtrlHBN", {StreamFamily::kMaker, 4}, {StreamFamily::kHbn, 5}},
    {"ZevoPlayCtrlXMT", {StreamFamily::kXmt, 8}, {StreamFamily::kXmt, 8}},
    {"ZevoPlayCtrlTPS", {StreamFamily::kTps, 9}, {StreamFamily::kTps, 9}},
    {"ZevoPlayCtrlTav", {StreamFamily::kMaker, 1}, {StreamFamily::kMaker, 1}},
    {"ZevoPlayCtrlBSM", {StreamFamily::kMaker, 6}, {StreamFamily::kMaker, 1}},
    {"ZevoPlayCtrlRWK", {StreamFamily::kMaker, 7}, {StreamFamily::kMaker, 1}},
};

const AdapterChoice* FindChoice(const std::string& name) {
    for (const AdapterChoice& choice : kChoices)
        if (StrCompareNoCase(name, choice.name) == 0) return &choice;
    return nullptr;
}

}  // namespace

StreamChoice PlaybackStreamChoice(const std::string& adapterName) {
    const AdapterChoice* choice = FindChoice(adapterName);
    // An adapter outside the table still gets an answer: the maker's family, with kind 0 here and
    // kind 1 for a download.
    return choice ? choice->playback : StreamChoice{StreamFamily::kMaker, 0};
}

StreamChoice DownloadStreamChoice(const std::string& adapterName) {
    const AdapterChoice* choice = FindChoice(adapterName);
    return choice ? choice->download : StreamChoice{StreamFamily::kMaker, 1};
}

uint8_t RecordStoreType(const ZPlayChannelInfo& record) { return record.reserved; }

void SetRecordStoreType(ZPlayChannelInfo& record, uint8_t storeType) { record.reserved = storeType; }

uint32_t RecordFileSize(const ZPlayChannelInfo& record) {
    uint32_t size = 0;
    // Copied bytewise, so the offset need not be aligned for a 32-bit read.
    std::memcpy(&size, reinterpret_cast<const uint8_t*>(&record) + kFileSizeOffset, sizeof size);
    return size;
}

void SetRecordFileSize(ZPlayChannelInfo& record, uint32_t size) {
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + kFileSizeOffset, &size, sizeof size);
}

std::string RecordBeginText(const ZPlayChannelInfo& record) {
    return TextFromField(record.startTime, sizeof record.startTime);
}

std::string RecordEndText(const ZPlayChannelInfo& record) { return TextFromField(record.endTime, 16); }

int64_t RecordBeginSeconds(const ZPlayChannelInfo& record) {
    return ParseRecordTimeCompact(RecordBeginText(record).c_str());
}

int64_t RecordEndSeconds(const ZPlayChannelInfo& record) {
    return ParseRecordTimeCompact(RecordEndText(record).c_str());
}

uint64_t RecordDurationUs(const ZPlayChannelInfo& record) {
    int64_t begin = RecordBeginSeconds(record);
    int64_t end = RecordEndSeconds(record);
    // An unreadable end is -1, which is below any readable begin, so the second test covers it
    // too. Begin 10:00:00 and end 10:01:30 on one day give 90 seconds, or 90000000.
    if (begin < 0 || end <= begin) return 1;
    return static_cast<uint64_t>(end - begin) * 1000000u;
}

std::string RecordDeviceKey(const ZPlayChannelInfo& record) {
    if (RecordStoreType(record) != 0) return "";
    return StrLeft(TextFromField(record.channelId, sizeof record.channelId), kDeviceIdLength);
}

bool SameRecord(const ZPlayChannelInfo& a, const ZPlayChannelInfo& b) {
    return StrCompareNoCase(TextFromField(a.channelId, sizeof a.channelId),
                            TextFromField(b.channelId, sizeof b.channelId)) == 0 &&
           StrCompareNoCase(RecordBeginText(a), RecordBeginText(b)) == 0 && RecordStoreType(a) == RecordStoreType(b) &&
           a.recordType == b.recordType;
}
