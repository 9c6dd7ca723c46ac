// What the maker's adapter adds over the engine: muted audio, the audio strip
// buffer's bound, render windows with a zoom window, the overlay text and the
// display items of HBMS streams drawn over the picture.
#include "AdapterFixture.h"

#include <QPainter>

#include <algorithm>
#include <thread>

#include "platform/ui/MessageHandler.h"
#include "stream/ZFrameHeader.h"

namespace {

// Tests behaviour of the maker's adapter alone, on the shared fixture but with its own
// instantiation. Streams are opened and fed as in the shared tests; Shown() then delivers
// outstanding work and grabs the widget, so overlay text and the device clock can be judged by
// counting pixels. Other tests read m_events to follow render windows, draw notices and snapshots.
// Several of them compare two runs of the same frames, so the order of feeding, grabbing and
// clearing matters.
class TavPlayCtrl : public PlayCtrlConformance {
protected:
    QImage Shown() {
        // Posted messages are delivered first and Qt's own events after them, so that the grab
        // shows the latest picture.
        DispatchPending();
        QCoreApplication::processEvents();
        return m_widget.grab().toImage();
    }
    static Bytes HbmsAudio(size_t payloadLength) {
        Bytes payload = ExtensionHeader(Wrapping::Hbms);
        // payloadLength includes the extension header, and the resize fills just the rest. With
        // 2016 the whole frame is 32 + 2016 = 2048 bytes.
        payload.resize(payloadLength, 0xD5);
        return WrapFrame(payload, 1, kZFrameTypeAudio, kZFrameCodecPcma, 8000, 0);
    }
};

TEST_P(TavPlayCtrl, HbmsAudioFitsTheAudioBufferOrIsRefused) {
    ASSERT_EQ(Open(m_window), 0);
    Feed(Frames(Wrapping::Hbms));  // the stream is HBMS from its first frame
    Bytes fits = HbmsAudio(2016);
    Bytes tooLarge = HbmsAudio(2017);
    EXPECT_EQ(m_adapter->InputData(fits.data(), int32_t(fits.size()), 4), 0);
    // One byte more makes the frame 2049 bytes, and it is refused although the stream is open.
    EXPECT_EQ(m_adapter->InputData(tooLarge.data(), int32_t(tooLarge.size()), 4), -1);
    m_adapter->SetMute(FALSE);
    EXPECT_EQ(m_adapter->GetMute(), 0);
    m_adapter->Close();
    EXPECT_EQ(m_adapter->GetMute(), 1) << "Close mutes again";
}

TEST_P(TavPlayCtrl, ZoomWindowFollowsItsOwnerAndIsDroppedWithTheStream) {
    ZoomParent owner;
    // A reference, not a copy, so the later size checks also see messages that arrive after this
    // point.
    const std::vector<LPARAM>& told = owner.told;
    HWND zoomWindow = owner.Zoom();
    QWidget other;
    other.resize(176, 144);
    other.show();
    HWND otherWindow = WindowHandle(&other);

    ASSERT_EQ(Open(m_window), 0);
    ASSERT_EQ(m_adapter->SetPlayRender(otherWindow, nullptr), 0);
    // The second argument names the owner, which makes this a zoom window of m_window; the call
    // before it passes null and adds an ordinary render window.
    ASSERT_EQ(m_adapter->SetPlayRender(zoomWindow, m_window), 0);
    std::vector<EventLog::Event> added = m_events.Take();
    // One event for each of the two windows, in the order of the calls.
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].change.window, zoomWindow);
    EXPECT_EQ(added[1].change.action, kRenderAdded);
    EXPECT_EQ(added[1].change.added, 1);

    // An ASSERT inside a helper only leaves the helper; this wrapper stops the test as well, so
    // that the lines below do not run on a half-done swap.
    ASSERT_NO_FATAL_FAILURE(SwapZoomOwnerThenCloseIt(otherWindow, zoomWindow, RECT{0, 0, 176, 144}, told));
    std::vector<EventLog::Event> removed = m_events.Take();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].change.action, kRenderRemoved);
    EXPECT_EQ(removed[0].change.added, 0);

    m_adapter->ClosePlayRender(otherWindow);
    EXPECT_EQ(m_events.Take().size(), 1u) << "a window never added is still reported removed";
    m_adapter->Close();
    DispatchPending();
    // Closing the stream must send the former owner nothing more, so the count stays at 2.
    EXPECT_EQ(told.size(), 2u) << "the zoom was forgotten";
}

TEST_P(TavPlayCtrl, OverlayTextIsDrawnOverThePictureUntilCleared) {
    ASSERT_EQ(Open(m_window), 0);
    std::vector<Bytes> frames = Frames(Wrapping::Plain);
    ASSERT_EQ(m_adapter->SetOverlayText(m_window, "CAMERA 7"), 0);
    Feed(frames);
    QImage withText = Shown();
    withText.save(QString(ZEVO_ARTIFACT_DIR) + "/playctrl-overlay-text.png");

    // The same pictures again without the text: only the text's pixels differ.
    ASSERT_EQ(m_adapter->SetOverlayText(m_window, nullptr), 0);
    // Feeding the same frames again gives the same pictures, so pixels of the video that happen to
    // count as overlay are in both totals and cancel out.
    Feed(frames);
    QImage cleared = Shown();
    EXPECT_GT(OverlayPixels(withText) - OverlayPixels(cleared), 20) << "see test-artifacts/playctrl-overlay-text.png";
    // Says that all extra pixels lie in rows 100 to 187. If, for example, the whole picture drops
    // from 150 to 30 and this band had 130, the band must now have 130 - 120 = 10; text outside
    // the band would break the equation.
    EXPECT_EQ(OverlayPixels(cleared.copy(0, 100, kWidth, 88)),
              OverlayPixels(withText.copy(0, 100, kWidth, 88)) - (OverlayPixels(withText) - OverlayPixels(cleared)))
        << "the text sits in the middle of the picture";
}

// Play windows open their stream on a worker; the user-interface thread may
// be busy then, so the window's card comes only with a later picture. The
// device's clock must still be drawn.
TEST_P(TavPlayCtrl, HbmsClockIsDrawnWhenOpenedOffTheUserInterfaceThread) {
    std::vector<Bytes> frames = Frames(Wrapping::Hbms);
    int32_t opened = -1;
    // The thread writes opened through a reference; it is read only after join(), so no lock is
    // needed.
    std::thread opener([&] {
        opened = Open(m_window);
        if (opened == 0) Feed({frames.begin(), frames.begin() + 3});
    });
    opener.join();  // nothing was dispatched meanwhile
    ASSERT_EQ(opened, 0);
    DispatchPending();
    QCoreApplication::processEvents();
    // The remaining frames also come from a worker, but now after the user-interface thread has
    // handled what the open left for it.
    std::thread feeder([&] { Feed({frames.begin() + 3, frames.end()}); });
    feeder.join();
    QImage shown = Shown();
    shown.save(QString(ZEVO_ARTIFACT_DIR) + "/playctrl-hbms-worker.png");
    // The device clock's text is drawn in white from (16, 16).
    int white = 0;
    // Each comparison adds 0 or 1. Only pure white counts, so blended edges of the letters are
    // left out and the threshold can stay low.
    for (int y = 16; y < 40; ++y)
        for (int x = 16; x < 200; ++x) white += shown.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_GT(white, 20) << "no device clock: see test-artifacts/playctrl-hbms-worker.png";
}

TEST_P(TavPlayCtrl, HbmsClockAndOverlayAreDrawnOnEveryWindowOfTheStream) {
    QWidget second;
    second.resize(kWidth, kHeight);
    second.show();
    ASSERT_EQ(Open(m_window), 0);
    std::vector<Bytes> frames = Frames(Wrapping::Hbms);
    // One frame goes in before the second window is added, so that window joins a stream already
    // playing.
    Feed({frames.begin(), frames.begin() + 1});
    ASSERT_EQ(m_adapter->SetPlayRender(WindowHandle(&second), nullptr), 0);
    // The text is set for m_window alone, while the clock comes from the stream itself; the second
    // window is therefore checked for the clock.
    ASSERT_EQ(m_adapter->SetOverlayText(m_window, "HBMS"), 0);
    Feed({frames.begin() + 1, frames.end()});
    QImage first = Shown();
    QCoreApplication::processEvents();
    QImage onSecond = second.grab().toImage();
    first.save(QString(ZEVO_ARTIFACT_DIR) + "/playctrl-hbms-osd.png");
    ASSERT_EQ(m_adapter->SetOverlayText(m_window, nullptr), 0);
    // The device clock is drawn in this run too, so the difference between the two counts is due
    // to the caller's text.
    Feed(frames);
    QImage cleared = Shown();
    EXPECT_GT(OverlayPixels(first) - OverlayPixels(cleared), 10) << "see test-artifacts/playctrl-hbms-osd.png";
    // The device clock's text is drawn in white from (16, 16).
    int white = 0;
    for (int y = 16; y < 40; ++y)
        for (int x = 16; x < 200; ++x) white += onSecond.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_GT(white, 20) << "the render window shows the device clock too";
}

// GoogleTest expands the suite when the tests start, so the tests defined after this line are
// covered as well.
INSTANTIATE_TEST_SUITE_P(Maker, TavPlayCtrl, ::testing::Values(std::string("ZevoPlayCtrlTav/ZevoPlayCtrlTav.so")));

}  // namespace

namespace {

TEST_P(TavPlayCtrl, DrawNotifyReportsEachPictureOfItsWindow) {
    ASSERT_EQ(Open(m_window), 0);
    ASSERT_EQ(m_adapter->EnableDrawNotify(m_window, TRUE), 0);
    Feed(Frames(Wrapping::Plain));
    Shown();
    int drawn = 0;
    // Take() also empties the log, so the second loop sees only what happened after the notices
    // were switched off.
    for (const EventLog::Event& event : m_events.Take()) drawn += event.kind == kPlayEventDrawn;
    EXPECT_GT(drawn, 0);
    ASSERT_EQ(m_adapter->EnableDrawNotify(m_window, FALSE), 0);
    Feed(Frames(Wrapping::Plain));
    Shown();
    for (const EventLog::Event& event : m_events.Take()) EXPECT_NE(event.kind, kPlayEventDrawn);
}

TEST_P(TavPlayCtrl, SnapshotInUpperCaseJpgIsTheEnginesOwnFile) {
    ASSERT_EQ(Open(m_window), 0);
    Feed(Frames(Wrapping::Plain));
    TempFolder folder("snapshot");
    // The upper-case ending is the point of the test: with ".jpg" the adapter delivers a real
    // JPEG, with ".JPG" the content stays a BMP under the name asked for.
    std::string path = folder.File("picture.JPG");
    EXPECT_EQ(m_adapter->GetImage(m_window, path.c_str()), 0);
    ASSERT_TRUE(PlayUntilEvent(kPlayEventSnapshot, 10));
    std::vector<EventLog::Event> events = m_events.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].path, path);
    Bytes file = ReadFileBytes(path);
    ASSERT_GT(file.size(), 2u);
    EXPECT_EQ(file[0], 'B') << "written as the engine writes it, a BMP";
    EXPECT_EQ(file[1], 'M');
}

TEST_P(TavPlayCtrl, TwoSnapshotsAskedBackToBackAreBothWritten) {
    ASSERT_EQ(Open(m_window), 0);
    Feed(Frames(Wrapping::Plain));
    TempFolder folder("snapshot");
    const std::string first = folder.File("first.jpg"), second = folder.File("second.jpg");
    EXPECT_EQ(m_adapter->GetImage(m_window, first.c_str()), 0);
    // Asked before any event is handled, so the first snapshot is still outstanding; the second
    // must neither replace it nor be dropped.
    EXPECT_EQ(m_adapter->GetImage(m_window, second.c_str()), 0);
    std::vector<std::string> reported;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reported.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        // A wait may end with no snapshot, one or both, so the loop gathers paths until it has two
        // or the deadline passes.
        PlayUntilEvent(kPlayEventSnapshot, 1);
        for (const EventLog::Event& event : m_events.Take())
            if (event.kind == kPlayEventSnapshot) reported.push_back(event.path);
    }
    // The snapshots may finish in either order; sorting makes the comparison independent of it.
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (std::vector<std::string>{first, second}));
    EXPECT_GT(ReadFileBytes(first).size(), 2u);
    EXPECT_GT(ReadFileBytes(second).size(), 2u);
}

TEST_P(TavPlayCtrl, SnapshotOfAStreamClosedMeanwhileIsNotReported) {
    ASSERT_EQ(Open(m_window), 0);
    Feed(Frames(Wrapping::Plain));
    TempFolder folder("snapshot");
    EXPECT_EQ(m_adapter->GetImage(m_window, folder.File("never.jpg").c_str()), 0);
    // Close comes straight after the request, with no events handled in between, so the snapshot
    // is still under way.
    m_adapter->Close();
    // The worker gives up once it sees the stream closed; the object stays
    // alive for it even after the caller's last Release.
    m_adapter.reset();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // That nothing arrives can only be shown by waiting out the full 3 seconds. Messages are
    // handled all the while, so a late event would reach the log and fail the check.
    PumpUntil([&] { return std::chrono::steady_clock::now() > deadline; });
    for (const EventLog::Event& event : m_events.Take()) EXPECT_NE(event.kind, kPlayEventSnapshot);
}

}  // namespace
