// The calls each vendor adapter makes on its play library for the operations
// whose effect no picture shows (opening, speed, sound, pause, zoom, close),
// checked as tables against a library that only records what it is asked.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/WindowHandle.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/dah/CDAHPlayCtrl.h"
#include "playctrl/hbn/CHBNPlayCtrl.h"
#include "playctrl/hik/CHikPlayCtrl.h"
#include "playctrl/xmt/CXMTPlayCtrl.h"

namespace {

using Calls = std::vector<std::string>;
Calls g_calls;
// The draw callback last registered, kept so that a test can draw a picture by hand. Closing a
// recorded stream registers null, which clears it again.
PortDrawCallback g_draw = nullptr;
void* g_drawUser = nullptr;
// The value the port library hands out as special data. With all bits set the HIK adapter is
// expected to report no frame time.
DWORD g_specialData = 0xFFFFFFFF;
// The port handed out by getPort, so the 7 that leads the expected calls shows that the adapter
// passed on the port it was given.
constexpr LONG kPort = 7;

// Builds the text that the tables compare: Call("openMode", {7, 1}) gives "openMode(7,1)", and no
// arguments give "getPort()". Arguments are integers, so pointers are passed as a comparison with
// nullptr and show up as 1 or 0; addresses would differ from run to run.
std::string Call(const char* name, std::initializer_list<long long> args = {}) {
    std::string text = std::string(name) + "(";
    bool first = true;
    for (long long arg : args) {
        text += (first ? "" : ",") + std::to_string(arg);
        first = false;
    }
    return text + ")";
}
// Returns TRUE, the port library's success, so that an entry can record and answer in one
// statement.
BOOL Record(const char* name, std::initializer_list<long long> args = {}) {
    g_calls.push_back(Call(name, args));
    return TRUE;
}
// Separates the sides with spaces, unlike the commas between arguments. A null pointer stays
// visible as "null" and so can't be mistaken for an empty rectangle.
std::string Rect(const RECT* r) {
    if (r == nullptr) return "null";
    return std::to_string(r->left) + " " + std::to_string(r->top) + " " + std::to_string(r->right) + " " +
           std::to_string(r->bottom);
}

// A port library that records every call and succeeds.
const PortLibrary kRecordingPorts{
    [](LONG* port) {
        *port = kPort;
        return Record("getPort");
    },
    [](LONG port) { return Record("freePort", {port}); },
    [](LONG port, DWORD mode) {
        return Record("openMode", {port, mode});
    },
    [](LONG port, const BYTE* header, DWORD length, DWORD buffer) {
        return Record("openStream", {port, header != nullptr, length, buffer});
    },
    [](LONG port, const BYTE* header, DWORD length, DWORD buffer) {
        return Record("openAudio", {port, header != nullptr, length, buffer});
    },
    [](LONG port) { return Record("closeStream", {port}); },
    [](LONG port) { return Record("closeAudio", {port}); },
    [](LONG port, PortDrawCallback callback, void* user) {
        // Callback and user pointer are stored together, since a test that calls the one must pass
        // the other back to reach the right adapter.
        g_draw = callback;
        g_drawUser = user;
        return Record("registerDraw", {port, callback != nullptr});
    },
    [](LONG port, HWND window) {
        return Record("play", {port, window != nullptr});
    },
    [](LONG port) { return Record("stop", {port}); },
    [](LONG port, DWORD pause) {
        return Record("pause", {port, pause});
    },
    [](LONG port) { return Record("fast", {port}); },
    [](LONG port) { return Record("slow", {port}); },
    [](LONG port, DWORD count) {
        return Record("throwB", {port, count});
    },
    [](LONG port, const BYTE*, DWORD length) {
        return Record("input", {port, length});
    },
    [](LONG port, const BYTE*, DWORD length) {
        return Record("inputAudio", {port, length});
    },
    [](LONG port, const char*) { return Record("openFile", {port}); },
    [](LONG port) { return Record("closeFile", {port}); },
    [](LONG port) { return Record("playSound", {port}); },
    [](LONG port) { return Record("stopSound", {port}); },
    [](LONG) -> DWORD { return 0; },
    [](LONG) -> DWORD { return 0; },
    [](LONG port, DWORD ms) {
        return Record("seek", {port, ms});
    },
    [](LONG, LONG* width, LONG* height) {
        *width = 352;
        *height = 288;
        // Questions such as this one are answered without being recorded, so the tables don't
        // depend on how often an adapter asks. The 352 by 288 given here returns as the whole
        // picture in the zoom test.
        return TRUE;
    },
    [](LONG port, DWORD region, const RECT* source, HWND, BOOL enable) {
        // The rectangle follows in brackets because Call takes integers alone. The window is left
        // out of the text.
        g_calls.push_back(Call("region", {port, region, enable}) + "[" + Rect(source) + "]");
        return TRUE;
    },
    [](LONG) -> DWORD { return 0; },
    [](LONG port) { return Record("reset", {port}); },
    [](LONG) -> DWORD { return 0; },
    [](LONG) -> DWORD { return g_specialData; },
    [](LONG, BYTE*, DWORD, DWORD*) { return FALSE; },
    [](LONG, BYTE*, DWORD, DWORD*) { return FALSE; },
    [](LONG) -> DWORD { return 0; },
    [](LONG, const char*) { return FALSE; },
    [](LONG, LONG, char*, LONG, LONG*) { return FALSE; },
    [](LONG, const char*, LONG) { return FALSE; },
};

// H264Play and dhplay have no B-frame control.
PortLibrary WithoutBFrameControl() {
    PortLibrary library = kRecordingPorts;
    // A null entry is how a table says that the library lacks the function. An adapter built on it
    // must skip the call, which is why the DAH columns below contain no throwB.
    library.throwBFrames = nullptr;
    return library;
}
// Must stay below kRecordingPorts: it is copied from that table during start-up, and objects in
// one source file are initialized in the order they are written.
const PortLibrary kRecordingPortsNoB = WithoutBFrameControl();

// An HBPlaySDK that records every call and succeeds.
int32_t HbRecord(const char* name, std::initializer_list<long long> args = {}) {
    // Same log as Record, but success is 0 in this library, where the port library answers TRUE.
    g_calls.push_back(Call(name, args));
    return 0;
}
// Remembers what setFlags wrote, so that the next getFlags returns it and an adapter that reads,
// changes and writes back can be followed over several calls.
DWORD g_enableFlags = 0;
const HbnLibrary kRecordingHb{
    [](HbPlayHandle* handle, const BYTE*, DWORD length) {
        *handle = reinterpret_cast<HbPlayHandle>(intptr_t(9));
        return HbRecord("open", {length});
    },
    [](HbPlayHandle* handle, const char*) {
        *handle = reinterpret_cast<HbPlayHandle>(intptr_t(9));
        return HbRecord("openFile");
    },
    [](HbPlayHandle) { return HbRecord("close"); },
    [](HbPlayHandle) { return HbRecord("play"); },
    [](HbPlayHandle) { return HbRecord("stop"); },
    [](HbPlayHandle) { return HbRecord("pause"); },
    [](HbPlayHandle, const BYTE*, DWORD) { return 0; },
    [](HbPlayHandle, const HbViewport* v) {
        // Copied into a RECT so that viewports are printed by the same function as zoom regions.
        RECT r{v->left, v->top, v->right, v->bottom};
        g_calls.push_back(Call("addViewport", {v->number}) + "[" + Rect(&r) + "]");
        return 0;
    },
    [](HbPlayHandle, DWORD number) { return HbRecord("removeViewport", {number}); },
    [](HbPlayHandle, DWORD* flags) {
        *flags = g_enableFlags;
        return HbRecord("getFlags");
    },
    [](HbPlayHandle, DWORD flags) {
        g_enableFlags = flags;
        return HbRecord("setFlags", {flags});
    },
    [](HbPlayHandle, DWORD* ms) {
        *ms = 5000;
        // Milliseconds: the adapter is expected to turn these 5000 into a total time of 5 seconds.
        return 0;
    },
    [](HbPlayHandle, DWORD* ms) {
        *ms = 0;
        return 0;
    },
    [](HbPlayHandle, DWORD ms) { return HbRecord("seek", {ms}); },
    [](HbPlayHandle, float factor) { return HbRecord("speed", {(long long)(factor * 8)}); },
    [](HbPlayHandle, const char*) { return HbRecord("bmp"); },
    [](HbPlayHandle, const char*, int32_t quality) { return HbRecord("jpeg", {quality}); },
    [](HbPlayHandle, LONG* w, LONG* h) {
        *w = 352;
        *h = 288;
        return 0;
    },
    [](HbPlayHandle, DWORD* frames) {
        *frames = 0;
        return 0;
    },
    [](HbPlayHandle, DWORD, HbDecodedFrame*) { return 6; },
};

// The adapters are given up through Release instead of delete. unique_ptr doesn't call this for a
// null pointer.
struct ReleaseObject {
    void operator()(IZevoPlayCtrl* p) const { p->Release(); }
};
using Object = std::unique_ptr<IZevoPlayCtrl, ReleaseObject>;

// Gives each test a shown window and an empty log. The usual pattern is to call Take to drop the
// calls made while setting up, run one operation, then compare the next Take with the expected
// list.
class VendorCallSequence : public ::testing::Test {
protected:
    void SetUp() override {
        m_widget.resize(64, 48);
        m_widget.show();
        m_window = WindowHandle(&m_widget);
        // The log and the library state are globals that outlive a test, so what the previous one
        // left, including calls made while its adapters were released, must go before the next
        // starts.
        g_calls.clear();
        g_draw = nullptr;
        g_enableFlags = 0;
        g_specialData = 0xFFFFFFFF;
    }
    // The header is 10 bytes followed by vendor bytes. Bytes 6 to 9 hold the vendor length, lowest
    // byte first, here 4, which matches the four letters at the end and appears as the 4 in
    // "openStream(7,1,4,...)" and "open(4)".
    int32_t OpenStream(IZevoPlayCtrl& adapter, BOOL live) {
        uint8_t header[14] = {0, 96, 1, 64, 1, 0, 4, 0, 0, 0, 'I', 'M', 'K', 'H'};
        return adapter.OpenStream(m_window, live, header, sizeof(header));
    }
    // Swaps the log with an empty one, so the result holds just the calls since the last Take.
    // Called without using the result, it discards them.
    static Calls Take() {
        Calls taken;
        taken.swap(g_calls);
        return taken;
    }
    QWidget m_widget;
    HWND m_window = nullptr;
};

// Runs one adapter object through a recorded stream, audio alone and a live stream, closing in
// between, so it also shows that an adapter can be opened again and fetches a new port each time.
// The tables differ where the libraries do: XMT passes no header and opens audio in mode 0, and
// HIK ends audio with stop where the others use stopSound.
TEST_F(VendorCallSequence, PortAdaptersOpenPlayAndCloseInTheLibrarysOrder) {
    struct Case {
        const char* adapter;
        std::function<IZevoPlayCtrl*()> make;
        Calls openRecorded;
        Calls closeRecorded;
        Calls openAudio;
        Calls closeAudio;
    } cases[] = {
        {"HIK",
         [] { return new CHikPlayCtrl(kRecordingPorts); },
         {"getPort()", "openMode(7,1)", "openStream(7,1,4,10240000)", "registerDraw(7,1)", "play(7,1)"},
         {"registerDraw(7,0)", "stop(7)", "closeStream(7)", "freePort(7)"},
         {"getPort()", "openMode(7,1)", "openAudio(7,0,0,51200)", "playSound(7)", "play(7,0)"},
         {"stop(7)", "closeAudio(7)", "freePort(7)"}},
        {"XMT",
         [] { return new CXMTPlayCtrl(kRecordingPortsNoB); },
         {"getPort()", "openMode(7,1)", "openStream(7,0,0,10240000)", "registerDraw(7,1)", "play(7,1)"},
         {"registerDraw(7,0)", "stop(7)", "closeStream(7)", "freePort(7)"},
         {"getPort()", "openMode(7,0)", "openAudio(7,0,0,51200)", "playSound(7)", "play(7,0)"},
         {"stopSound(7)", "closeAudio(7)", "freePort(7)"}},
        {"DAH",
         [] { return new CDAHPlayCtrl(kRecordingPortsNoB); },
         {"getPort()", "openMode(7,1)", "openStream(7,1,4,10240000)", "registerDraw(7,1)", "play(7,1)"},
         {"registerDraw(7,0)", "stop(7)", "closeStream(7)", "freePort(7)"},
         {"getPort()", "openMode(7,1)", "openAudio(7,0,0,51200)", "playSound(7)", "play(7,0)"},
         {"stopSound(7)", "closeAudio(7)", "freePort(7)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        // Drops what the previous adapter recorded when it was released at the end of the last
        // round.
        Take();
        Object adapter(c.make());
        ASSERT_EQ(OpenStream(*adapter, FALSE), 0);
        EXPECT_EQ(Take(), c.openRecorded);
        adapter->Close();
        EXPECT_EQ(Take(), c.closeRecorded);
        ASSERT_EQ(adapter->OpenAudio(21, 8000, 320), 0);
        EXPECT_EQ(Take(), c.openAudio);
        adapter->Close();
        EXPECT_EQ(Take(), c.closeAudio);
        ASSERT_EQ(OpenStream(*adapter, TRUE), 0);
        Calls live = Take();
        // The four are getPort, openMode, openStream and play. This is an ASSERT because the next
        // lines index into the list.
        ASSERT_EQ(live.size(), 4u) << "a live stream has no draw callback";
        EXPECT_EQ(live[1], "openMode(7,0)");
        // Compares just the last argument, as the header arguments differ between adapters. The
        // text ",1024000)" has 9 characters, and its comma makes the match exact: the recorded
        // size 10240000 would end in "10240000)" and fail.
        EXPECT_EQ(live[2].substr(live[2].size() - 9), ",1024000)");
    }
}

// Each case runs on fresh adapters, so a speed or pause left by one can't reach the next.
// SetSpeedEx goes back to normal with play and then steps, so level 3 is play and two fast calls,
// while SetSpeed(2) steps from where it is with a single fast. HIK follows a speed change with
// throwB, which is 2 after two fast calls and 0 in the other cases.
TEST_F(VendorCallSequence, SpeedSoundPauseAndZoomCalls) {
    // Steps from normal speed, for the adapter with B-frame control (HIK) and without (DAH).
    struct Case {
        const char* what;
        std::function<void(IZevoPlayCtrl&)> run;
        Calls hik;
        Calls dah;
    } cases[] = {
        {"level 3",
         [](IZevoPlayCtrl& a) { a.SetSpeedEx(3, FALSE); },
         {"play(7,1)", "fast(7)", "fast(7)", "throwB(7,2)"},
         {"play(7,1)", "fast(7)", "fast(7)"}},
        {"level -4",
         [](IZevoPlayCtrl& a) { a.SetSpeedEx(-4, FALSE); },
         {"play(7,1)", "slow(7)", "slow(7)", "throwB(7,0)"},
         {"play(7,1)", "slow(7)", "slow(7)"}},
        {"level 0", [](IZevoPlayCtrl& a) { a.SetSpeedEx(0, FALSE); }, {"throwB(7,0)"}, {}},
        {"step 2 then 1",
         [](IZevoPlayCtrl& a) { a.SetSpeed(2), a.SetSpeed(1); },
         {"fast(7)", "throwB(7,0)", "play(7,1)", "throwB(7,0)"},
         {"fast(7)", "play(7,1)"}},
        {"deferred", [](IZevoPlayCtrl& a) { a.SetSpeedEx(2, TRUE); }, {}, {}},
        {"sound",
         [](IZevoPlayCtrl& a) { a.SetMute(FALSE), a.SetMute(TRUE); },
         {"playSound(7)", "stopSound(7)"},
         {"playSound(7)", "stopSound(7)"}},
        {"pause",
         [](IZevoPlayCtrl& a) { a.Pause(), a.Pause(); },
         {"pause(7,1)", "pause(7,0)"},
         {"pause(7,1)", "pause(7,0)"}},
        {"seek", [](IZevoPlayCtrl& a) { a.SetCurPlayTime(1500, 0); }, {"seek(7,1500)"}, {"seek(7,1500)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Take();
        Object hik(new CHikPlayCtrl(kRecordingPorts));
        ASSERT_EQ(OpenStream(*hik, TRUE), 0);
        // Opening has its own table in the test above; its calls are dropped so that the lists
        // here hold the operation alone.
        Take();
        c.run(*hik);
        EXPECT_EQ(Take(), c.hik);
        Object dah(new CDAHPlayCtrl(kRecordingPortsNoB));
        ASSERT_EQ(OpenStream(*dah, TRUE), 0);
        Take();
        c.run(*dah);
        EXPECT_EQ(Take(), c.dah);
    }
    // A null zoom rectangle is the whole picture for H264Play, "none" for the others.
    Object xmt(new CXMTPlayCtrl(kRecordingPortsNoB));
    ASSERT_EQ(OpenStream(*xmt, TRUE), 0);
    ZVideoInfo info{};
    xmt->GetVideoInfo(&info, m_window);
    Take();
    xmt->SetDigitalZoom(m_window, nullptr);
    RECT quarter{0, 0, 176, 144};
    xmt->SetDigitalZoom(m_window, &quarter);
    // The null rectangle has been replaced by the size the library reports, while the quarter
    // picture goes through unchanged. Both use region 0 and enable it.
    EXPECT_EQ(Take(), (Calls{"region(7,0,1)[0 0 352 288]", "region(7,0,1)[0 0 176 144]"}));
}

// A deferred speed makes no library call when it is set; it waits for the next start of play.
// These steps check when that moment comes for an adapter with a draw callback and for one
// without.
TEST_F(VendorCallSequence, DeferredSpeedIsAppliedWhenPlayStarts) {
    // Deferred before the stream opens: applied as play starts.
    Object hik(new CHikPlayCtrl(kRecordingPorts));
    hik->SetSpeedEx(2, TRUE);
    ASSERT_EQ(OpenStream(*hik, FALSE), 0);
    Calls opened = Take();
    // The last three calls are enough here, since the calls before play are covered by the opening
    // table. Opening a recorded stream makes five calls or more, so stepping back three stays
    // inside the list.
    Calls tail(opened.end() - 3, opened.end());
    EXPECT_EQ(tail, (Calls{"play(7,1)", "fast(7)", "throwB(7,0)"}));
    EXPECT_EQ(hik->GetSpeed(), 2);

    // Deferred while playing: the overlay text restarts play and the first
    // drawn picture applies it, also when the text was cleared.
    hik->SetSpeedEx(2, TRUE);
    EXPECT_EQ(hik->SetOverlayText(m_window, nullptr), 0);
    // Play has restarted but the speed has not changed yet: without a drawn picture the request is
    // still waiting.
    EXPECT_EQ(Take(), (Calls{"play(7,1)"}));
    // Needs the recorded stream opened above, because a live one registers no callback.
    ASSERT_NE(g_draw, nullptr);
    RECT picture{0, 0, 352, 288};
    // Stands in for the library drawing its first picture after the restart, with the user pointer
    // the adapter registered.
    g_draw(kPort, nullptr, &picture, g_drawUser);
    // The same request of 2, now made at speed 2, ends in two fast calls and throwB(7,2), where
    // the opening took one fast call and throwB(7,0).
    EXPECT_EQ(Take(), (Calls{"play(7,1)", "fast(7)", "fast(7)", "throwB(7,2)"}));
    g_draw(kPort, nullptr, &picture, g_drawUser);
    EXPECT_TRUE(Take().empty()) << "once only";

    // HBPlaySDK draws nothing for the adapter: every overlay text applies it at once.
    Object hbn(new CHBNPlayCtrl(kRecordingHb));
    ASSERT_EQ(OpenStream(*hbn, FALSE), 0);
    Take();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        hbn->SetSpeedEx(round == 0 ? 2 : -1, TRUE);
        hbn->SetOverlayText(m_window, "caption");
        // Speeds are logged in eighths, so that fractions stay whole numbers: factor 2 reads as 16
        // and factor 1 as 8. The request of -1 after 2 therefore leads back to normal speed.
        EXPECT_EQ(Take(), (Calls{"play()", round == 0 ? "speed(16)" : "speed(8)"}));
    }
}

// Walks one live stream through the adapter's operations in order. The steps build on each other,
// as the speed and the flags carry over from one to the next.
TEST_F(VendorCallSequence, HbnAdapterCallsHBPlaySdk) {
    Object hbn(new CHBNPlayCtrl(kRecordingHb));
    ASSERT_EQ(OpenStream(*hbn, TRUE), 0);
    // The viewport must be added before play. Its rectangle of zeros is what the adapter sends
    // when no zoom is set.
    EXPECT_EQ(Take(), (Calls{"open(4)", "addViewport(0)[0 0 0 0]", "play()"}));
    hbn->SetMute(FALSE);
    hbn->SetMute(TRUE);
    // Sound is one bit in the flags, 8192, set to unmute and cleared to mute. The flags are read
    // before each write, and the second read returns the 8192 just stored.
    EXPECT_EQ(Take(), (Calls{"getFlags()", "setFlags(8192)", "getFlags()", "setFlags(0)"}));
    hbn->SetSpeed(2);
    hbn->SetSpeed(0);
    hbn->SetSpeed(-1);
    // The values are steps from the current speed: 2 leads to factor 2 (16 eighths), 0 sends the
    // same factor again, and -1 brings it back to 1 (8 eighths).
    EXPECT_EQ(Take(), (Calls{"speed(16)", "speed(16)", "speed(8)"}));
    hbn->Pause();
    hbn->Pause();
    hbn->ResetSourceBuffer();
    // Pause is a toggle, so the second call resumes through play. Resetting the source buffer is a
    // stop followed by play.
    EXPECT_EQ(Take(), (Calls{"pause()", "play()", "stop()", "play()"}));
    RECT quarter{0, 0, 176, 144};
    EXPECT_EQ(hbn->SetDigitalZoom(m_window, &quarter), 0);
    EXPECT_EQ(hbn->GetImage(m_window, "/tmp/x.jpg"), 0);
    EXPECT_EQ(hbn->GetImage(m_window, "/tmp/x.bmp"), 0);
    EXPECT_EQ(hbn->GetFileTotalTime(), 5u);
    // Zooming adds viewport 0 again with the new rectangle and doesn't remove the old one first.
    // The file extension chooses between jpeg, with quality 50, and bmp. The total time leaves no
    // entry, because that question isn't recorded.
    EXPECT_EQ(Take(), (Calls{"addViewport(0)[0 0 176 144]", "jpeg(50)", "bmp()"}));
    ZFrameTime first{}, current{};
    hbn->EnableFrameTime(TRUE);
    EXPECT_EQ(hbn->GetFrameTime(&first, &current), 0) << "the library has no time";
    hbn->Close();
    EXPECT_EQ(Take(), (Calls{"stop()", "close()"}));
}

// Covers input that must not reach the library: sound while muted, and headers or frames whose
// stated length is more than the bytes given.
TEST_F(VendorCallSequence, MutedSoundStaysOutAndLengthsAreCheckedBeforeUse) {
    Object hik(new CHikPlayCtrl(kRecordingPorts));
    // A header that claims 1000 vendor bytes but brings 4: only the 4 go on.
    uint8_t header[14] = {0, 96, 1, 64, 1, 0, 0xE8, 0x03, 0, 0, 'I', 'M', 'K', 'H'};
    ASSERT_EQ(hik->OpenStream(m_window, TRUE, header, sizeof(header)), 0);
    // Entry 2 is the call after getPort and openMode. The vendor length is cut to what follows the
    // 10 fixed bytes: 14 - 10 = 4, not the 1000 written as 0xE8 0x03.
    EXPECT_EQ(Take()[2], "openStream(7,1,4,1024000)");
    // A 32-byte frame header and 160 bytes of payload: the first four bytes are the frame magic,
    // byte 8 the frame type and byte 28 the low byte of the payload length.
    uint8_t audio[32 + 160] = {0xA9, 0xDC, 0x32, 0x01};
    audio[8] = 4;  // audio
    audio[28] = 160;
    // A muted frame still returns 0, so the caller sees it as accepted and not as an error.
    EXPECT_EQ(hik->InputData(audio, sizeof(audio), 4), 0);
    EXPECT_TRUE(Take().empty()) << "muted: the sound is not decoded";
    hik->SetMute(FALSE);
    // Drops the playSound that unmuting records, leaving the input call alone to compare.
    Take();
    EXPECT_EQ(hik->InputData(audio, sizeof(audio), 4), 0);
    EXPECT_EQ(Take(), (Calls{"input(7,160)"}));
    // 191 bytes less the 32 of the header leave 159, one short of the stated 160.
    EXPECT_EQ(hik->InputData(audio, sizeof(audio) - 1, 4), -1) << "the payload reaches past what was given";
    // Here the header itself is incomplete, so the length has to be refused before any header
    // field is read.
    EXPECT_EQ(hik->InputData(audio, 31, 4), -1) << "shorter than a frame header";
    EXPECT_TRUE(Take().empty());
}

TEST_F(VendorCallSequence, HikFrameTimeUnpacksTheSpecialData) {
    // The fields are packed from the top: years since 2000 from bit 26, month from 22, day from
    // 17, hour from 12, minute from 6 and second from 0. The 26 in the top bits therefore comes
    // back as 2026.
    ZFrameTime time =
        CHikPlayCtrl::UnpackSpecialData(uint32_t(26) << 26 | 12u << 22 | 15u << 17 | 13u << 12 | 45u << 6 | 30u);
    EXPECT_EQ(time.year, 2026);
    EXPECT_EQ(time.month, 12);
    EXPECT_EQ(time.day, 15);
    EXPECT_EQ(time.hour, 13);
    EXPECT_EQ(time.minute, 45);
    EXPECT_EQ(time.second, 30);
    Object hik(new CHikPlayCtrl(kRecordingPorts));
    ASSERT_EQ(OpenStream(*hik, TRUE), 0);
    // Frame times have to be switched on before frames are put in, as the first time is picked up
    // during InputData.
    hik->EnableFrameTime(TRUE);
    ZFrameTime first{}, current{};
    uint8_t frame[36] = {0xA9, 0xDC, 0x32, 0x01};
    frame[8] = 2;
    frame[28] = 4;
    EXPECT_EQ(hik->InputData(frame, sizeof(frame), 2), 0);
    // The special data still has all bits set, so this frame must not fix the first time.
    EXPECT_EQ(hik->GetFrameTime(&first, &current), 0) << "no time yet";
    g_specialData = uint32_t(26) << 26 | 12u << 22 | 15u << 17;
    EXPECT_EQ(hik->InputData(frame, sizeof(frame), 2), 0);
    // Changed after the last frame went in. The first time must keep the second 0 seen at
    // InputData, while the current time shows second 1, which proves that it is read when
    // GetFrameTime is called.
    g_specialData = uint32_t(26) << 26 | 12u << 22 | 15u << 17 | 1u;
    ASSERT_EQ(hik->GetFrameTime(&first, &current), 1);
    EXPECT_EQ(first.second, 0);
    EXPECT_EQ(current.second, 1);
}

}  // namespace
