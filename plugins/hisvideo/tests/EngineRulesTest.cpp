// The plain rules of record sessions: names of downloads, the channel record's
// fields, speed texts, device keys and record identity.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "plugins/hisvideo/engine/CFileCodec.h"
#include "plugins/hisvideo/engine/SessionThread.h"
#include "plugins/hisvideo/models/DownloadNames.h"
#include "plugins/hisvideo/models/RecordChannel.h"

namespace {

// Makes a zeroed record that ends at 00:10:00 on 1 January 2026, with times written as year to
// second without separators. The texts are copied unchecked, so callers must pass ones that fit
// the fields.
ZPlayChannelInfo Record(const char* channelId, const char* begin, uint8_t storeType = 0, int recordType = 1) {
    ZPlayChannelInfo record{};
    std::strcpy(record.channelId, channelId);
    std::strcpy(record.startTime, begin);
    std::strcpy(record.endTime, "20260101001000");
    SetRecordStoreType(record, storeType);
    record.recordType = recordType;
    return record;
}

TEST(DownloadNames, ChannelNamesBecomeOneHarmlessFileName) {
    // Separators, wildcards and control characters each become one underscore. Dots stay inside a
    // longer name, but a name that is only ".." or is empty becomes "_", so the result is neither
    // empty nor the parent folder. The explicit length 9 counts the final control byte.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Gate 1", "Gate 1"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"..", "_"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {std::string("tab\there\x01", 9), "tab_here_"},
        {"", "_"},
    };
    for (const Case& c : cases) EXPECT_EQ(SanitiseFileName(c.in), c.out) << c.in;
    // Cut by bytes, never inside a UTF-8 character ("é" is two bytes).
    EXPECT_EQ(SanitiseFileName("aé", 2), "a");
    // Without a limit argument the cut comes at 120 bytes. In the case above, "aé" has three bytes
    // and a limit of 2 would split the "é", so all of it is dropped.
    EXPECT_EQ(SanitiseFileName(std::string(300, 'x')).size(), 120u);
}

TEST(DownloadNames, PartialNamesAndMarkers) {
    // The marker goes in front of the extension, which keeps the file type readable while the
    // download runs. An empty prefix leaves just the percentage.
    EXPECT_EQ(PartialDownloadName("/d/a.mkv", "P", 45), "/d/a[P45%].mkv");
    EXPECT_EQ(PartialDownloadName("/d/a.avi", "", 10), "/d/a[10%].avi");
    // Only the file name is taken from the target's path; ".temp" follows the whole name,
    // extension included.
    EXPECT_EQ(ReservationMarkerPath("/plug/cache/", "/home/u/a.mkv"), "/plug/cache/a.mkv.temp");
}

// What a download target's name stands for, by the recording rule.
TEST(DownloadNames, ATargetNameStandsForOneWriterOfItsAdapter) {
    // Adapter names and extensions are compared without regard to case. The adapter decides which
    // extensions count: ".hik" is raw for the HIK adapter and nothing for Tav, while ".mkv" is the
    // reverse, a Matroska file for Tav and nothing for HIK. "/d/amkv" has no dot and so no
    // extension.
    struct Case {
        const char* adapter;
        const char* target;
        RecordWriterKind writer;
    } cases[] = {
        {"ZevoPlayCtrlTav", "/d/a.mkv", RecordWriterKind::kMatroska},
        {"ZevoPlayCtrlTav", "/d/a.MKV", RecordWriterKind::kMatroska},
        {"ZevoPlayCtrlRWK", "/d/a.avi", RecordWriterKind::kAvi},
        {"", "/d/a.avi", RecordWriterKind::kAvi},
        {"ZevoPlayCtrlTav", "/d/a.hbn", RecordWriterKind::kNone},  // the raw format is no download format
        {"ZevoPlayCtrlTav", "/d/a.hik", RecordWriterKind::kNone},
        {"ZevoPlayCtrlTav", "/d/amkv", RecordWriterKind::kNone},
        {"zevoplayctrlhik", "/d/a.hik", RecordWriterKind::kRaw},
        {"ZevoPlayCtrlHIK", "/d/a.mkv", RecordWriterKind::kNone},
        {"ZevoPlayCtrlHBN", "/d/a.HBN", RecordWriterKind::kRaw},
        {"ZevoPlayCtrlDAH", "/d/a.dav", RecordWriterKind::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadFileOfPath(c.adapter, c.target).writer, c.writer) << c.adapter << " " << c.target;
}

TEST(RecordChannel, FamiliesAndKindsFollowTheAdapterName) {
    // Playback and download can differ for one adapter: HBN plays as kind 4 of the maker family
    // but downloads as kind 5 of its own. BSM, RWK and an unknown name play as 6, 7 and 0, yet all
    // download as kind 1.
    struct Case {
        const char* name;
        StreamFamily playFamily;
        int playKind;
        StreamFamily downloadFamily;
        int downloadKind;
    } cases[] = {
        {"ZevoPlayCtrlHIK", StreamFamily::kHik, 2, StreamFamily::kHik, 2},
        {"ZevoPlayCtrlDAH", StreamFamily::kDah, 3, StreamFamily::kDah, 3},
        {"ZevoPlayCtrlHBN", StreamFamily::kMaker, 4, StreamFamily::kHbn, 5},
        {"ZevoPlayCtrlXMT", StreamFamily::kXmt, 8, StreamFamily::kXmt, 8},
        {"ZevoPlayCtrlTPS", StreamFamily::kTps, 9, StreamFamily::kTps, 9},
        {"zevoplayctrltav", StreamFamily::kMaker, 1, StreamFamily::kMaker, 1},
        {"ZevoPlayCtrlBSM", StreamFamily::kMaker, 6, StreamFamily::kMaker, 1},
        {"ZevoPlayCtrlRWK", StreamFamily::kMaker, 7, StreamFamily::kMaker, 1},
        {"Other", StreamFamily::kMaker, 0, StreamFamily::kMaker, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaybackStreamChoice(c.name).family, c.playFamily) << c.name;
        EXPECT_EQ(PlaybackStreamChoice(c.name).streamKind, c.playKind) << c.name;
        EXPECT_EQ(DownloadStreamChoice(c.name).family, c.downloadFamily) << c.name;
        EXPECT_EQ(DownloadStreamChoice(c.name).streamKind, c.downloadKind) << c.name;
        // The download's file agrees: a vendor's stream is written raw in either format setting.
        const bool raw = c.downloadFamily != StreamFamily::kMaker;
        // Both format settings are tried: for a vendor family the setting must not matter, and for
        // the maker family neither value may lead to a raw file.
        for (int format : {0, 1})
            EXPECT_EQ(DownloadFileChoice(c.name, format).writer == RecordWriterKind::kRaw, raw) << c.name;
    }
}

TEST(RecordChannel, FieldsKeysAndIdentity) {
    ZPlayChannelInfo record = Record("PU-0000000000001-VI-0-01", "20260101000000");
    SetRecordFileSize(record, 123456789u);
    EXPECT_EQ(RecordFileSize(record), 123456789u);
    EXPECT_EQ(RecordEndText(record), "20260101001000");  // the size does not leak into the end time
    // From 00:00:00 to 00:10:00 is 600 seconds, given in microseconds; 600,000,000 still fits an
    // unsigned 32-bit number.
    EXPECT_EQ(RecordDurationUs(record), 600u * 1000000u);
    // The key is the channel id without its last three parts, "-VI-0-01".
    EXPECT_EQ(RecordDeviceKey(record), "PU-0000000000001");
    // Two channels of one device share the key; storage-server records have none.
    EXPECT_EQ(RecordDeviceKey(Record("PU-0000000000001-VI-0-02", "20260101000000")), "PU-0000000000001");
    // The same id with store type 1 gives an empty key, so callers must not treat an empty key as
    // a shared device.
    EXPECT_EQ(RecordDeviceKey(Record("PU-0000000000001-VI-0-01", "20260101000000", 1)), "");

    // Letter case doesn't matter, and neither does the size: this record holds 123456789 and the
    // other none. The three checks below change the start by one second, the store type and the
    // record type, and each alone makes another record.
    EXPECT_TRUE(SameRecord(record, Record("pu-0000000000001-vi-0-01", "20260101000000")));
    EXPECT_FALSE(SameRecord(record, Record("PU-0000000000001-VI-0-01", "20260101000001")));
    EXPECT_FALSE(SameRecord(record, Record("PU-0000000000001-VI-0-01", "20260101000000", 1)));
    EXPECT_FALSE(SameRecord(record, Record("PU-0000000000001-VI-0-01", "20260101000000", 0, 16)));
}

TEST(SpeedTexts, NumbersAboveAndFractionsBelowNormalSpeed) {
    EXPECT_EQ(SpeedText(2.0f, "Speed：%s", "Normal"), "Speed：2");
    EXPECT_EQ(SpeedText(8.0f, "x%s", "Normal"), "x8");
    // Below normal speed the text is one over the inverse, so 0.5 gives 1/2 and 0.125 gives 1/8.
    // At exactly 1 the pattern is not used at all.
    EXPECT_EQ(SpeedText(0.5f, "x%s", "Normal"), "x1/2");
    EXPECT_EQ(SpeedText(0.125f, "x%s", "Normal"), "x1/8");
    EXPECT_EQ(SpeedText(1.0f, "x%s", "Normal"), "Normal");
    // Forty letters and the "4" would make 41 characters; the text is held to 31.
    EXPECT_LE(SpeedText(4.0f, std::string(40, 'y') + "%s", "Normal").size(), 31u);
}

}  // namespace

// A session's wait for the stream ends on the event that ends it: a wake after
// what it waits for arrived, or a stop; only a wait for nothing runs its time.
TEST(SessionThreadWait, EndsOnWakeOrStopAndOtherwiseOnTime) {
    using Clock = std::chrono::steady_clock;
    constexpr uint32_t kLong = 60000;  // a lost wake would hold the wait this long
    // One worker object serves all three waits, so it must be possible to start it again after a
    // stop.
    SessionThread worker;
    std::atomic<bool> arrived{false};
    // -1 is neither outcome, so a thread function that did not run can't pass for a finished wait.
    std::atomic<int> result{-1};
    std::atomic<bool> waiting{false};
    Clock::time_point ended;
    ASSERT_TRUE(worker.Start("wake", [&] {
        // Set just before the wait, so the test may go on before the worker is really waiting. A
        // wake that comes that early must not be lost either.
        waiting = true;
        result = worker.WaitUntil([&] { return arrived.load(); }, kLong) ? 1 : 0;
        ended = Clock::now();
    }));
    while (!waiting) std::this_thread::yield();
    const Clock::time_point woken = Clock::now();
    // Set before the wake: the other way round, the worker could wake, find nothing and go back to
    // waiting.
    arrived = true;
    worker.Wake();
    // `ended` is a plain variable, so it is read only after Stop, which has to wait for the thread
    // to finish. The result must still be 1, as an arrival counts even when a stop follows at
    // once.
    worker.Stop();
    EXPECT_EQ(result, 1);
    EXPECT_LT(ended - woken, std::chrono::seconds(20)) << "the wake was lost";

    result = -1;
    waiting = false;
    ASSERT_TRUE(worker.Start("stop", [&] {
        waiting = true;
        // The condition can't come true, so only the stop can end this wait early, and the result
        // must then be 0.
        result = worker.WaitUntil([] { return false; }, kLong) ? 1 : 0;
        ended = Clock::now();
    }));
    while (!waiting) std::this_thread::yield();
    const Clock::time_point stopped = Clock::now();
    worker.Stop();
    EXPECT_EQ(result, 0);
    EXPECT_LT(ended - stopped, std::chrono::seconds(20)) << "the stop did not end the wait";

    result = -1;
    // Either the short time or the stop that follows ends this wait. Both give 0, so the outcome
    // doesn't depend on which comes first.
    ASSERT_TRUE(worker.Start("time", [&] { result = worker.WaitUntil([] { return false; }, 10) ? 1 : 0; }));
    worker.Stop();
    EXPECT_EQ(result, 0);
}
