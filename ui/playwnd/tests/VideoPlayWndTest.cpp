// The play window object over a plain layout: sharing one live stream between
// windows, stopping, refusing plays, saved state, level switches and the
// relaying of notices, against the GStreamer RTSP server and the maker's adapter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

#include "PlainSeparateWnd.h"
#include "RtspTestServer.h"
#include "device/IVideoStream.h"
#include "device/ZevoDevice.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/loader/DecoderModules.h"
#include "playwnd/CVideoPlayWnd.h"
#include "stream/KolStream.h"
#include "tests/support/DispatchUntil.h"

namespace {

// The tests use level mode 8 for an adaptive stream, whose level can be switched, and 1 for a
// fixed one. The default channel id carries "-AV-1-", so its level is 1, and a switch to level 1
// is refused as no change.
ZPlayChannelInfo Record(const std::string& url, uint8_t levelMode = 0,
                        const char* channelId = "3301IPC000000001-AV-1-01") {
    ZPlayChannelInfo record{};
    record.connectMode = kConnectLive;
    std::strncpy(record.url, url.c_str(), sizeof record.url - 1);
    std::strncpy(record.decoder, "ZevoPlayCtrlTav", sizeof record.decoder - 1);
    std::strncpy(record.channelId, channelId, sizeof record.channelId - 1);
    record.transport = ZSTREAM_TRANSPORT_INTERLEAVED;
    record.streamLevelMode = levelMode;
    record.mute = 1;
    return record;
}

// Each test gets its own server, parent widget, four-window layout and play window. Results are
// read from two sides: the play window's counters and getters, and the prompts, captions and
// results that the layout records.
class VideoPlayWndTest : public ::testing::Test {
protected:
    // The decoder folder is set before the first test, because the records name the adapter to
    // play with and a play needs to find it.
    static void SetUpTestSuite() {
        ASSERT_EQ(ZSreamNonBlockInit(), 0);
        SetDecoderFolder(ZEVO_BIN_DIR);
    }

    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server_.Start(error)) << error;
        parent_.resize(640, 480);
        auto* layout = new PlainSeparateWnd(4);
        layout_ = layout;
        // The play window receives the layout together with the function that deletes it. layout_
        // is only a borrowed pointer for the tests and must not be used once play_ is gone.
        play_ = std::make_unique<CVideoPlayWnd>(InnerSeparateWnd{layout, [layout] { delete layout; }});
        RECT rect{0, 0, 640, 480};
        ASSERT_EQ(play_->Create(WindowHandle(&parent_), &rect, 100), 0);
        parent_.show();
    }
    // The play window goes first, while its parent widget and the server it streams from still
    // exist.
    void TearDown() override { play_.reset(); }

    // Starting is asynchronous, so the tests dispatch events until the window reports 1. The
    // result is false when the wait runs out.
    bool Playing(int index) {
        return DispatchUntil([&] { return play_->IsPlaying(index) == 1; });
    }
    // An adaptive stream (level 1) played in window 0 and viewed by window 1.
    void ShareAdaptiveStream() {
        ZPlayChannelInfo adaptive = Record(server_.Url() + "?level=1", 8);
        play_->PlayWindow(0, &adaptive, nullptr, nullptr, nullptr, nullptr, FALSE);
        // Window 0 must play before window 1 asks for the same stream: a request made before the
        // first has a decoder opens a session of its own, and there would be no viewer.
        ASSERT_TRUE(Playing(0));
        play_->PlayWindow(1, &adaptive, nullptr, nullptr, nullptr, nullptr, FALSE);
        // A failed ASSERT only leaves this helper, which is why its callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(play_->Viewers(), 1u);
    }

    // Each client its own pipeline: gst-rtsp-server 1.22 can hang for good when the PLAY
    // of a second client (with its Range, as RFC 2326 allows) seeks a shared live media
    // that a first client plays (two channels at one URL, a level switch); under load the
    // second window then never played. The windows' sharing of one stream is the play
    // window's own and needs none of the server's.
    RtspTestServer server_{RtspTestServerOptions::Unshared()};
    QWidget parent_;
    PlainSeparateWnd* layout_ = nullptr;
    std::unique_ptr<CVideoPlayWnd> play_;
};

TEST_F(VideoPlayWndTest, TwoWindowsOfOneLiveChannelShareOneStream) {
    ZPlayChannelInfo record = Record(server_.Url());
    ASSERT_EQ(play_->PlayWindow(0, &record, "camera 1", "x", nullptr, nullptr, FALSE), 0);
    ASSERT_TRUE(Playing(0));
    EXPECT_EQ(layout_->prompts[0], "");  // the connecting prompt was cleared when the decoder started
    // The second window joins the running session instead of opening one, so it counts as a viewer
    // and plays at once, without a wait.
    ASSERT_EQ(play_->PlayWindow(1, &record, "camera 1 again", nullptr, nullptr, nullptr, FALSE), 0);
    EXPECT_EQ(play_->OwnSessions(), 1u);
    EXPECT_EQ(play_->Viewers(), 1u);
    EXPECT_EQ(play_->IsPlaying(1), 1);

    IVideoStream* first = play_->GetStream(0);
    IVideoStream* second = play_->GetStream(1);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);  // the stream is opened once
    // GetStream gives a reference with each call, so the one stream is released twice.
    first->Release();
    second->Release();

    // The second window is drawn by the first window's decoder.
    IZevoPlayCtrl* decoder = play_->GetDecoder(1);
    ASSERT_NE(decoder, nullptr);
    ZVideoInfo info{};
    // The decoder learns the picture size only once it has decoded something, so the query is
    // repeated until the width is that of the test picture.
    EXPECT_TRUE(DispatchUntil([&] {
        decoder->GetVideoInfo(&info, play_->GetVideoHwnd(1));
        return info.width == 320;
    }));
    decoder->Release();

    ZPlayChannelInfo out{};
    EXPECT_EQ(play_->GetChannelInfoByHwnd(play_->GetVideoHwnd(1), &out), -1);  // views only
    // The lookup by index follows a viewer to the session it shows, while the lookup by handle
    // above finds only a window with a session of its own.
    EXPECT_EQ(play_->GetChannelInfo(1, &out), 0);
    EXPECT_STREQ(out.url, record.url);
    std::string text1, text2;
    EXPECT_EQ(play_->GetWndTexts(1, &text1, &text2), 0);
    EXPECT_EQ(text1, "camera 1");  // the viewed session's texts
    // The value is the level mode of the window's saved request, here 0; 0xFF stands for a window
    // without a state, as after the stop below.
    EXPECT_EQ(play_->GetWndPlayState(play_->GetVideoHwnd(1)), 0);

    SCOPED_TRACE("stopping the first window removes the viewer and clears its caption");
    // Emptied first, so that the captions checked below can only come from the stop.
    layout_->captions.clear();
    EXPECT_EQ(play_->StopWindow(0), 0);
    EXPECT_EQ(play_->OwnSessions(), 0u);
    EXPECT_EQ(play_->Viewers(), 0u);
    EXPECT_EQ(play_->IsPlaying(1), 0);
    EXPECT_EQ(layout_->captions[1], "");
    EXPECT_EQ(layout_->captions[0], "(null)");
    EXPECT_EQ(play_->GetWndPlayState(play_->GetVideoHwnd(0)), 0xFF);
}

// Two channels whose media the CMS serves at one URL (one camera behind both):
// a window given the second channel beside a window playing the first, or in
// place of the first, plays it under its own id and texts instead of showing
// the first channel's session (a tour stepped a cell onto the next channel and
// the cell stayed under the previous one's id and caption).
TEST_F(VideoPlayWndTest, TwoChannelsAtOneUrlEachPlayUnderTheirOwnRecord) {
    // The two records differ in nothing but the channel id, so comparing URLs alone would take
    // them for one channel.
    ZPlayChannelInfo gate = Record(server_.Url(), 0, "3301IPC000000001-AV-1-01");
    ZPlayChannelInfo barrier = Record(server_.Url(), 0, "3301IPC000000001-AV-1-02");
    ASSERT_EQ(play_->PlayWindow(0, &gate, "gate", "Gate camera", nullptr, nullptr, FALSE), 0);
    ASSERT_TRUE(Playing(0));

    SCOPED_TRACE("beside the playing window");
    ASSERT_EQ(play_->PlayWindow(1, &barrier, "barrier", "Barrier camera", nullptr, nullptr, FALSE), 0);
    EXPECT_EQ(play_->OwnSessions(), 2u);
    EXPECT_EQ(play_->Viewers(), 0u);
    ZPlayChannelInfo info{};
    std::string text1, text2;
    ASSERT_EQ(play_->GetChannelInfo(1, &info), 0);
    EXPECT_STREQ(info.channelId, "3301IPC000000001-AV-1-02");
    ASSERT_EQ(play_->GetWndTexts(1, &text1, &text2), 0);
    EXPECT_EQ(text1, "barrier");
    EXPECT_EQ(text2, "Barrier camera");
    ASSERT_TRUE(Playing(1));
    ASSERT_EQ(play_->GetChannelInfo(0, &info), 0);
    EXPECT_STREQ(info.channelId, "3301IPC000000001-AV-1-01");

    SCOPED_TRACE("in place of the playing window's channel: not taken for the request it already plays");
    // The reference is held until the end of the test, so the old stream's address cannot be
    // reused and the comparison of pointers below means something.
    IVideoStream* before = play_->GetStream(0);
    ASSERT_EQ(play_->PlayWindow(0, &barrier, "barrier again", "Barrier camera", nullptr, nullptr, FALSE), 0);
    ASSERT_EQ(play_->GetChannelInfo(0, &info), 0);
    EXPECT_STREQ(info.channelId, "3301IPC000000001-AV-1-02");
    IVideoStream* after = play_->GetStream(0);
    EXPECT_NE(before, after);
    // The same channel as window 1, whose decoder runs: window 0 views its session.
    EXPECT_EQ(play_->Viewers(), 1u);
    // Window 0's own session has ended and it now views window 1's: two sessions have become one
    // session and one viewer.
    EXPECT_EQ(play_->OwnSessions(), 1u);
    EXPECT_EQ(play_->IsPlaying(0), 1);
    // The pointers are checked because the expectation above only says that they differ; one of
    // them could be null.
    if (before) before->Release();
    if (after) after->Release();
}

TEST_F(VideoPlayWndTest, TheRequestAWindowAlreadyPlaysChangesNothing) {
    ZPlayChannelInfo record = Record(server_.Url(), 8);
    play_->PlayWindow(2, &record, nullptr, nullptr, nullptr, nullptr, FALSE);
    ASSERT_TRUE(Playing(2));
    IVideoStream* before = play_->GetStream(2);
    // The same record for the same window is recognised as already playing. An unchanged stream
    // pointer shows that nothing was stopped and opened again.
    play_->PlayWindow(2, &record, nullptr, nullptr, nullptr, nullptr, FALSE);
    IVideoStream* after = play_->GetStream(2);
    EXPECT_EQ(before, after);
    EXPECT_EQ(play_->IsPlaying(2), 1);
    EXPECT_EQ(play_->GetWndPlayState(play_->GetVideoHwnd(2)), 8);
    before->Release();
    after->Release();
}

TEST_F(VideoPlayWndTest, StopAllFinalRefusesLaterPlays) {
    ZPlayChannelInfo record = Record(server_.Url());
    EXPECT_EQ(play_->GetWndPlayState(play_->GetVideoHwnd(0)), 0xFF);  // never played
    play_->PlayWindow(0, &record, nullptr, nullptr, nullptr, nullptr, FALSE);
    play_->PlayWindowEx(1, &record, nullptr, nullptr);  // starts at once, before the first has a decoder
    // Both windows ask for the same record, but sharing needs a session whose decoder runs, so
    // each opens its own.
    EXPECT_EQ(play_->OwnSessions(), 2u);
    EXPECT_EQ(play_->StopAll(FALSE), 0);
    EXPECT_EQ(play_->OwnSessions(), 0u);
    // Window 3 never played; stopping everything resets its prompt as well.
    EXPECT_EQ(layout_->prompts[3], "(null)");
    // StopAll(FALSE) stops what plays but leaves the play window usable, so this play opens a
    // session.
    play_->PlayOnHwnd(play_->GetVideoHwnd(0), &record);
    EXPECT_EQ(play_->OwnSessions(), 1u);

    // TRUE makes the stop final. PlayWindow still returns 0 afterwards, so a refusal shows only in
    // the session count, which stays 0, and in the state, which stays 0xFF.
    EXPECT_EQ(play_->StopAll(TRUE), 0);
    EXPECT_EQ(play_->OwnSessions(), 0u);
    EXPECT_EQ(play_->PlayWindow(0, &record, nullptr, nullptr, nullptr, nullptr, FALSE), 0);
    play_->PlayWindowEx(1, &record, nullptr, nullptr);
    play_->PlayOnHwnd(play_->GetVideoHwnd(2), &record);
    EXPECT_EQ(play_->OwnSessions(), 0u);
    EXPECT_EQ(play_->GetWndPlayState(play_->GetVideoHwnd(0)), 0xFF);
}

// A switch needs a window with a state, an adaptive request, a level other than the present one
// and no switch already under way. Each of these is refused with -1 in turn before or around the
// one switch that succeeds.
TEST_F(VideoPlayWndTest, LevelSwitchRefusalsAndASwitchWithoutGap) {
    ZPlayChannelInfo fixed = Record(server_.Url() + "?level=1&fixed=1", 1);
    ZPlayChannelInfo adaptive = Record(server_.Url() + "?level=1", 8);
    EXPECT_EQ(play_->SwitchStreamLevel(0, 2), -1);  // no state
    play_->PlayWindow(0, &fixed, nullptr, nullptr, nullptr, nullptr, FALSE);
    ASSERT_TRUE(Playing(0));
    EXPECT_EQ(play_->SwitchStreamLevel(0, 2), -1);  // a fixed level
    play_->PlayWindow(1, &adaptive, "t1", nullptr, nullptr, nullptr, FALSE);
    ASSERT_TRUE(Playing(1));
    EXPECT_EQ(play_->SwitchStreamLevel(1, 1), -1);  // the level it has

    std::string before;
    EXPECT_EQ(play_->GetWndTexts(1, &before, nullptr), 0);
    EXPECT_EQ(before, "t1");
    // The call returns as soon as the session for the new level is pending. The old one is
    // replaced only when the new one can take over, so the window has no gap.
    ASSERT_EQ(play_->SwitchStreamLevel(1, 2), 0);
    EXPECT_EQ(play_->PendingSessions(), 1u);
    EXPECT_EQ(play_->SwitchStreamLevel(1, 0), -1);  // a switch is pending
    EXPECT_EQ(play_->IsPlaying(1), 1);              // the old stream plays on meanwhile
    ASSERT_TRUE(DispatchUntil([&] { return play_->PendingSessions() == 0 && play_->IsPlaying(1) == 1; }));
    ZPlayChannelInfo now{};
    ASSERT_EQ(play_->GetChannelInfo(1, &now), 0);
    // The switch rewrites both places that carry the level: "level=1" in the URL becomes
    // "level=2", and "-AV-1-" in the channel id becomes "-AV-2-".
    EXPECT_NE(std::string(now.url).find("level=2"), std::string::npos);
    EXPECT_STREQ(now.channelId, "3301IPC000000001-AV-2-01");
    std::string text1;
    play_->GetWndTexts(1, &text1, nullptr);
    EXPECT_EQ(text1, "t1");
    // One session for each window: the replaced session of window 1 is no longer counted.
    EXPECT_EQ(play_->OwnSessions(), 2u);
    EXPECT_EQ(play_->GetWndPlayState(play_->GetVideoHwnd(1)), 8);
}

TEST_F(VideoPlayWndTest, NoticesAreRelayedToTheOwnersWindow) {
    SCOPED_TRACE("without an owner window a query reads 0");
    layout_->SendClick(2);
    EXPECT_EQ(layout_->lastResult, 0);
    EXPECT_EQ(layout_->m_notifyMsg, WM_PLAYWND_NOTICE);

    QWidget owner;
    std::vector<ZPlayWndNotice> notices;
    std::vector<WPARAM> wParams;
    // The owner answers in two ways: the result written into the notice reaches the layout as
    // lastResult, and the returned 7 comes back from SendClick.
    SetMessageHandler(&owner, [&](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg != WM_PLAYWND_NOTICE) return 0;
        auto* notice = reinterpret_cast<ZPlayWndNotice*>(lParam);
        notices.push_back(*notice);
        wParams.push_back(wParam);
        notice->result = 1;
        return 7;
    });
    // The return value is the window set before, and there was none.
    EXPECT_EQ(play_->SetNotifyWnd(WindowHandle(&owner)), nullptr);
    EXPECT_EQ(layout_->SendClick(2), 7);
    EXPECT_EQ(layout_->lastResult, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, PWN_CLICK);
    // A notice relayed from the layout carries the layout's interface pointer in wParam. The cast
    // gives the base class address, which may differ from that of the whole object.
    EXPECT_EQ(wParams[0], reinterpret_cast<WPARAM>(static_cast<ISeparateWnd*>(layout_)));

    // index packs the old window count in the upper 16 bits and the new one in the lower. The
    // cases depend on their order: 4 windows become 9 (4 << 16 | 9), then 9 become 4, then special
    // split 3 makes 13 of those 4.
    struct Case {
        int rows, cols, special;
        int32_t index;
    } cases[] = {{3, 3, 0, 4 << 16 | 9}, {2, 2, 0, 9 << 16 | 4}, {0, 0, 3, 4 << 16 | 13}};
    for (const Case& c : cases) {
        notices.clear();
        EXPECT_EQ(c.special ? play_->SetSpecialSplit(c.special, TRUE) : play_->SetSplit(c.rows, c.cols, TRUE), 0);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].code, PWN_LAYOUT_CHANGED);
        EXPECT_EQ(notices[0].index, c.index);
        EXPECT_EQ(wParams.back(), 0u);
    }
    notices.clear();
    // The layout does change here, from 13 windows to 4, but FALSE suppresses the notice.
    play_->SetSplit(2, 2, FALSE);
    EXPECT_TRUE(notices.empty());
}

TEST_F(VideoPlayWndTest, ASwitchOfASharedStreamLeavesTheOtherWindowOnTheOldLevel) {
    ASSERT_NO_FATAL_FAILURE(ShareAdaptiveStream());
    // The handles are kept because a move swaps the windows' places: afterwards an index no longer
    // leads to the same handle.
    HWND owner = play_->GetVideoHwnd(0);
    HWND viewer = play_->GetVideoHwnd(1);

    SCOPED_TRACE("moving the shared stream swaps the owner with its viewer");
    EXPECT_EQ(play_->MoveSharedStream(0, FALSE, nullptr, nullptr, 255, -1), 1);
    EXPECT_EQ(play_->GetVideoHwnd(0), viewer);
    EXPECT_EQ(play_->GetVideoHwnd(1), owner);
    ZPlayChannelInfo info{};
    // The session stays with its handle; only the index at which that window is found has changed.
    EXPECT_EQ(play_->GetChannelInfoByHwnd(owner, &info), 0);
    // With every window in the range 0 to 3 there is no viewer left to swap with, so the call
    // still returns 1 but the windows keep their places.
    EXPECT_EQ(play_->MoveSharedStream(1, FALSE, nullptr, nullptr, 0, 3), 1);  // every other window is in the range
    EXPECT_EQ(play_->GetVideoHwnd(1), owner);
    EXPECT_EQ(play_->MoveSharedStream(1, FALSE, nullptr, nullptr, 255, -1), 1);  // and back
    EXPECT_EQ(play_->GetVideoHwnd(0), owner);

    SCOPED_TRACE("the owner's switch moves its session to the viewer first");
    ASSERT_EQ(play_->SwitchStreamLevel(0, 2), 0);
    // The window that owns the level 1 session now sits at index 1 and plays on there. Index 0 has
    // the former viewer's window, which gets the level 2 session.
    EXPECT_EQ(play_->GetVideoHwnd(0), viewer);
    ASSERT_TRUE(DispatchUntil([&] { return play_->PendingSessions() == 0 && play_->IsPlaying(0) == 1; }));
    EXPECT_EQ(play_->OwnSessions(), 2u);
    // Nobody shares any more: each window has a session of its own, at its own level.
    EXPECT_EQ(play_->Viewers(), 0u);
    ASSERT_EQ(play_->GetChannelInfo(0, &info), 0);
    EXPECT_NE(std::string(info.url).find("level=2"), std::string::npos);
    ASSERT_EQ(play_->GetChannelInfo(1, &info), 0);
    EXPECT_NE(std::string(info.url).find("level=1"), std::string::npos);
    EXPECT_EQ(play_->IsPlaying(1), 1);
}

TEST_F(VideoPlayWndTest, StoppingAViewerEndsItsPendingSwitch) {
    ASSERT_NO_FATAL_FAILURE(ShareAdaptiveStream());
    // The switch is asked of the viewer, so the pending session belongs to window 1 and the shared
    // one stays with window 0.
    ASSERT_EQ(play_->SwitchStreamLevel(1, 2), 0);
    EXPECT_EQ(play_->PendingSessions(), 1u);
    EXPECT_EQ(play_->StopWindow(1), 0);
    EXPECT_EQ(play_->PendingSessions(), 0u);
    EXPECT_EQ(play_->Viewers(), 0u);
    // The condition describes the unwanted outcome, window 1 playing again or a changed session
    // count, so the test passes when two seconds go by without it.
    EXPECT_FALSE(DispatchUntil([&] { return play_->IsPlaying(1) == 1 || play_->OwnSessions() != 1; }, 2));
    EXPECT_EQ(play_->IsPlaying(0), 1);
}

TEST_F(VideoPlayWndTest, PlayingAnotherRequestWithoutSavingItEndsAPendingSwitch) {
    ZPlayChannelInfo adaptive = Record(server_.Url() + "?level=1", 8);
    ZPlayChannelInfo other = Record(server_.Url() + "?other=1");
    // Both calls play a request without saving it, so the pending switch has to be ended by the
    // play itself.
    struct Case {
        const char* operation;
        std::function<void(int)> play;
    } cases[] = {
        {"PlayWindowEx", [&](int index) { play_->PlayWindowEx(index, &other, nullptr, nullptr); }},
        {"PlayOnHwnd", [&](int index) { play_->PlayOnHwnd(play_->GetVideoHwnd(index), &other); }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        play_->PlayWindow(index, &adaptive, nullptr, nullptr, nullptr, nullptr, FALSE);
        ASSERT_TRUE(Playing(index));
        ASSERT_EQ(play_->SwitchStreamLevel(index, 2), 0);
        ASSERT_EQ(play_->PendingSessions(), 1u);
        c.play(index);
        // Checked before events are dispatched again: the switch must end within the call, or its
        // session could still take the window over from the new request.
        EXPECT_EQ(play_->PendingSessions(), 0u);
        ASSERT_TRUE(Playing(index));
        ZPlayChannelInfo now{};
        ASSERT_EQ(play_->GetChannelInfo(index, &now), 0);
        EXPECT_NE(std::string(now.url).find("other=1"), std::string::npos) << now.url;
        EXPECT_EQ(play_->SwitchStreamLevel(index, 2), -1);  // the new request has no level to switch
        ++index;
    }
}

}  // namespace
