// The play registry: the download limit and the one-download-per-device rule,
// the queue, records refused in a second cell, shutdown; and five downloads at
// once from the GStreamer server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "playctrl/loader/DecoderModules.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/engine/IRecordCells.h"
#include "plugins/hisvideo/engine/RecordPlayTexts.h"
#include "plugins/hisvideo/tests/SessionTestSupport.h"
#include "record/CMatroskaRec.h"
#include "tests/support/InstallFolder.h"

namespace {

namespace fs = std::filesystem;

// Drives a CRecordPlay through its public calls and reads the outcome from two places: the notices
// kept by NoticeCollector and the prompts and captions kept by FakeCells. The queue and cell tests
// use records at an address nobody serves, so they look at the registry's state right after a call
// and wait for no picture. The last test replaces them with a served file and follows five
// downloads to the finished files. The fixture gives the registry its cells and its cache folder
// before a test body runs, and shuts it down afterwards.
class FakeCells : public IRecordCells {
public:
    // A made-up number, 0x100 for cell 0 and 0x101 for cell 1: it tells cells apart and differs
    // from null, but no window stands behind it.
    HWND VideoWindow(int index) override { return reinterpret_cast<HWND>(static_cast<intptr_t>(0x100 + index)); }
    void ResetSlider(int index) override { resets[index]++; }
    void SetPrompt(int index, const std::string& text) override { prompts[index] = text; }
    void SetCaption(int index, const std::string& text) override { captions[index] = text; }
    std::map<int, int> resets;
    std::map<int, std::string> prompts, captions;
};

// A record of device `device` (1-9) that no server serves.
ZPlayChannelInfo Unserved(int device, uint8_t storeType = 0, int channel = 1) {
    // Device 2, channel 3 gives "PU-0000000000002-VI-0-03". RecordOn takes the first 16 characters
    // as the device id, so channels of one device share it while their channel ids differ. Both
    // numbers must stay single digits to keep that length.
    std::string id = "PU-000000000000" + std::to_string(device) + "-VI-0-0" + std::to_string(channel);
    ZPlayChannelInfo record = RecordOn("rtsp://127.0.0.1:1/none", 60, "ZevoPlayCtrlTav", id.c_str());
    SetRecordStoreType(record, storeType);
    return record;
}

class RecordPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ZSreamNonBlockInit(), 0);
        plugin = std::make_unique<TempFolder>("hisvideo-registry");
        RecordPlayTexts texts;
        texts.recordTaken = "taken";
        registry = std::make_unique<CRecordPlay>(plugin->Path() + "/", texts);
        registry->SetCells(&cells);
        // The tests write files straight into this folder, and an ofstream does not create missing
        // folders.
        fs::create_directories(registry->CacheFolder());
    }
    void TearDown() override {
        // The registry is null when the assertion at the top of SetUp failed, since TearDown runs
        // even then.
        if (registry) registry->Shutdown();
    }
    std::string Target(int n) { return plugin->File("download" + std::to_string(n) + ".mkv"); }
    int Removed(uint16_t id) {
        int count = 0;
        // The low 16 bits of a download notice's value hold the download id.
        for (const Notice& n : notices.All())
            if (IsDownload(n, kDownloadRemoved) && (n.value & 0xFFFF) == id) ++count;
        return count;
    }

    // Members are destroyed from the bottom up: the registry goes before the notices and cells it
    // was given pointers to, and the folder goes last.
    std::unique_ptr<TempFolder> plugin;
    FakeCells cells;
    NoticeCollector notices;
    std::unique_ptr<CRecordPlay> registry;
};

TEST_F(RecordPlayTest, TheLimitAndTheDeviceRuleQueueDownloadsInIdOrder) {
    registry->SetDownloadLimit(3);
    // Four different devices, so the limit of 3 alone holds id 4 back. A queued download returns 0
    // just as a started one does.
    for (uint16_t id = 1; id <= 4; ++id)
        EXPECT_EQ(registry->StartDownload(Unserved(id), id, Target(id), &NoticeCollector::Proc, &notices), 0);
    EXPECT_EQ(registry->RunningDownloads(), 3u);
    EXPECT_EQ(registry->QueuedDownloads(), 1u);
    int accepted = 0;
    for (const Notice& n : notices.All()) accepted += IsDownload(n, kDownloadAccepted);
    // The queued download is reported as accepted too: three running and one waiting make four.
    EXPECT_EQ(accepted, 4);

    // The same record again is refused with the running id.
    EXPECT_EQ(registry->StartDownload(Unserved(2), 9, Target(9), &NoticeCollector::Proc, &notices), 2);
    EXPECT_TRUE(
        notices.WaitFor([](const Notice& n) { return n.value == DownloadValue(kDownloadAlreadyRunning, 2); }, 0));

    // Stopping a running one reports 360 and starts the queued one.
    EXPECT_EQ(registry->StopDownload(1), 0);
    EXPECT_EQ(Removed(1), 1);
    // The slot freed by id 1 goes to id 4, so the running count stays 3 while the queue empties.
    EXPECT_EQ(registry->RunningDownloads(), 3u);
    EXPECT_EQ(registry->QueuedDownloads(), 0u);
    EXPECT_EQ(registry->FindDownloadByRecord(Unserved(4)), 4);

    // A second channel of a busy device waits even below the limit; storage-server records never wait.
    registry->SetDownloadLimit(10);
    // Ids 2, 3 and 4 are running, far below the limit of 10; id 20 waits because id 2 holds the
    // same device.
    registry->StartDownload(Unserved(2, 0, 2), 20, Target(20), &NoticeCollector::Proc, &notices);
    EXPECT_EQ(registry->QueuedDownloads(), 1u);
    registry->StartDownload(Unserved(2, 1, 3), 21, Target(21), &NoticeCollector::Proc, &notices);
    registry->StartDownload(Unserved(2, 1, 4), 22, Target(22), &NoticeCollector::Proc, &notices);
    // Ids 2, 3 and 4 plus the storage-server downloads 21 and 22; id 20 is still waiting.
    EXPECT_EQ(registry->RunningDownloads(), 5u);
    EXPECT_EQ(registry->QueuedDownloads(), 1u);
    registry->StopDownload(2);
    EXPECT_EQ(registry->QueuedDownloads(), 0u);
    // Id 20 starts although 21 and 22 still run on device 2: storage-server downloads do not make
    // a device busy.
    EXPECT_EQ(registry->FindDownloadByRecord(Unserved(2, 0, 2)), 20);
}

TEST_F(RecordPlayTest, DownloadIdsSkipZeroAndIdsHeldByRunningOrQueuedDownloads) {
    registry->SetDownloadLimit(1);
    registry->StartDownload(Unserved(1), 65535, Target(1), &NoticeCollector::Proc, &notices);  // runs
    registry->StartDownload(Unserved(2), 1, Target(2), &NoticeCollector::Proc, &notices);      // queued
    uint16_t counter = 65534;
    // The counter is passed by reference and moves past the id handed out, here to 65535.
    EXPECT_EQ(registry->TakeDownloadId(counter), 65534);
    // 65535 is running, the counter wraps to 0, which is skipped, and 1 is queued, so 2 is the
    // next free id.
    EXPECT_EQ(registry->TakeDownloadId(counter), 2);
    EXPECT_EQ(counter, 3);
    registry->StopDownload(65535);  // the queued one starts under its id
    counter = 65535;
    // Stopping 65535 freed it for use again. The next call still passes over 1, which is now
    // running instead of queued.
    EXPECT_EQ(registry->TakeDownloadId(counter), 65535);
    EXPECT_EQ(registry->TakeDownloadId(counter), 2);
}

TEST_F(RecordPlayTest, StoppingAQueuedDownloadRemovesItsMarkerAndNeverStartsIt) {
    registry->SetDownloadLimit(1);
    registry->StartDownload(Unserved(1), 1, Target(1), &NoticeCollector::Proc, &notices);
    registry->StartDownload(Unserved(2), 2, Target(2), &NoticeCollector::Proc, &notices);
    // A marker is named after the target's file name with ".temp" added.
    std::string marker = registry->CacheFolder() + "download2.mkv.temp";
    std::ofstream(marker) << "";
    // This name also begins with "download2", so removing markers by that prefix would wrongly
    // take it along.
    std::string other = registry->CacheFolder() + "download22.mkv.temp";
    std::ofstream(other) << "";
    registry->StopDownload(2);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(Removed(2), 1);
    registry->StopDownload(1);
    EXPECT_EQ(registry->RunningDownloads(), 0u);
    // 0 means that no download holds the record: the slot freed by id 1 found nothing left in the
    // queue.
    EXPECT_EQ(registry->FindDownloadByRecord(Unserved(2)), 0);
}

TEST_F(RecordPlayTest, ARecordPlaysInOneCellOnly) {
    ZPlayChannelInfo record = Unserved(1);
    EXPECT_EQ(registry->StartPlay(0, record, &NoticeCollector::Proc, &notices, nullptr, nullptr), 0);
    // The playing cell is named by its window handle, not by its index.
    EXPECT_EQ(registry->FindPlayByRecord(record), cells.VideoWindow(0));
    EXPECT_EQ(registry->StartPlay(1, Unserved(2), &NoticeCollector::Proc, &notices, nullptr, nullptr), 0);
    // Cell 1 is busy with another record here. The request ends that session before it is refused,
    // so the cell is left empty with the prompt.
    EXPECT_EQ(registry->StartPlay(1, record, &NoticeCollector::Proc, &notices, nullptr, nullptr), 1002);
    EXPECT_EQ(cells.prompts[1], "taken");
    EXPECT_EQ(registry->GetSession(1), nullptr);  // its own session was stopped
    EXPECT_NE(registry->GetSession(0), nullptr);
    // Cell 0 asking for the record it already plays gets the same 1002, but its session goes on.
    EXPECT_EQ(registry->StartPlay(0, record, &NoticeCollector::Proc, &notices, nullptr, nullptr), 1002);
    EXPECT_NE(registry->GetSession(0), nullptr);
    registry->StopPlay(0, "stopped");
    EXPECT_EQ(registry->GetSession(0), nullptr);
    EXPECT_EQ(cells.prompts[0], "stopped");
    EXPECT_EQ(cells.captions[0], "");
}

TEST_F(RecordPlayTest, ShutdownDropsTheQueueSilentlyAndEmptiesTheCache) {
    registry->SetDownloadLimit(1);
    // One download running, one queued and one cell playing, so the shutdown meets all three
    // states.
    registry->StartDownload(Unserved(1), 1, Target(1), &NoticeCollector::Proc, &notices);
    registry->StartDownload(Unserved(2), 2, Target(2), &NoticeCollector::Proc, &notices);
    registry->StartPlay(0, Unserved(3), &NoticeCollector::Proc, &notices, nullptr, nullptr);
    // A file that belongs to no session; the shutdown has to clear the whole folder, not just its
    // own files.
    std::ofstream(registry->CacheFolder() + "left.buf") << "x";
    size_t before = notices.All().size();
    registry->Shutdown();
    // Unlike StopDownload on a queued entry, the shutdown sends no removal notice for it.
    EXPECT_EQ(Removed(2), 0);
    EXPECT_TRUE(fs::is_empty(registry->CacheFolder()));
    // Afterwards every request is ignored.
    EXPECT_EQ(registry->StartDownload(Unserved(4), 4, Target(4), &NoticeCollector::Proc, &notices), 0);
    // The call above returned 0 without starting anything, so its result alone does not show that
    // a download runs.
    EXPECT_EQ(registry->RunningDownloads(), 0u);
    EXPECT_LE(notices.All().size(), before + 3);  // only what sessions said while stopping
}

TEST_F(RecordPlayTest, FiveDownloadsAtOnceAllComplete) {
    TempFolder media("hisvideo-five");
    ASSERT_EQ(MakeRecording(media.File("five.mkv"), 6), "");
    RtspTestServer server(RecordServerOptions(media.File("five.mkv"), true));
    StartRecordServer(server);
    SetDecoderFolder(InstallFolder());
    CMatroskaRec::Instance().SetModuleDir(InstallFolder());
    registry->SetDownloadLimit(5);
    // One client first: GStreamer 1.22 can abort on a burst of first connections.
    for (uint16_t id = 1; id <= 5; ++id) {
        // Each id gets a device of its own; otherwise the device rule would queue downloads in
        // spite of the limit of 5.
        ZPlayChannelInfo record =
            RecordOn(server.Url(), 6, "ZevoPlayCtrlTav", ("PU-000000000000" + std::to_string(id) + "-VI-0-01").c_str());
        // Odd ids write .mkv and even ids .avi, so both containers are written at the same time.
        // The path is built the same way again when the files are checked.
        std::string target = id % 2 ? Target(id) : plugin->File("download" + std::to_string(id) + ".avi");
        registry->StartDownload(record, id, target, &NoticeCollector::Proc, &notices);
        if (id == 1) {
            // The upper half of the value is the code or progress, the lower half the id. Waiting
            // for a code below 100 shows that the first client is receiving before the others
            // connect.
            auto flowing = [](const Notice& n) { return n.kind == kNoticeDownload && (n.value >> 16) < 100; };
            ASSERT_TRUE(notices.WaitFor(flowing, 20000));
        }
    }
    EXPECT_EQ(registry->RunningDownloads(), 5u);
    for (uint16_t id = 1; id <= 5; ++id) {
        // Earlier notices are kept and searched as well, so the downloads may finish in any order.
        auto complete = [id](const Notice& n) { return n.value == DownloadValue(kDownloadComplete, id); };
        EXPECT_TRUE(notices.WaitFor(complete, 60000)) << id;
    }
    for (uint16_t id = 1; id <= 5; ++id) registry->StopDownload(id);
    for (uint16_t id = 1; id <= 5; ++id) {
        std::string path = plugin->File("download" + std::to_string(id) + (id % 2 ? ".mkv" : ".avi"));
        int status = 0;
        std::string frames = RunCommand(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=nb_read_frames -of csv=p=0 '" +
                path + "'",
            &status);
        // ffprobe ends its count with a line break, hence the added "\n".
        EXPECT_EQ(frames, std::to_string(kPicturesKept) + "\n") << path;
    }
}

}  // namespace
