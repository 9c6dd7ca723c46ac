// The view's control of its cells without a server: the sessions' notices
// reaching the record list on the user-interface thread, continued play with
// the record list's next record, the order of play requests, the context menu
// of an empty cell, and the zoom window driving a session's control codes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QRect>
#include <cstring>
#include <thread>
#include <vector>

#include "common/StringUtil.h"
#include "controls/CAlphaWndCluster.h"
#include "device/DeviceRecords.h"
#include "messagewnd/IZMessageWnd.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/hisvideo/CHisFrameWnd.h"
#include "plugins/hisvideo/dialogs/IHisRecordList.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/engine/IFileCodec.h"
#include "plugins/hisvideo/tests/HisViewTestSupport.h"
#include "plugins/hisvideo/view/CVideoZoomDlg.h"
#include "plugins/hisvideo/view/HisContextMenu.h"

namespace {

// The record list as the view sees it: records what it is told, hands out one next record.
class FakeRecordList : public IHisRecordList {
public:
    struct Update {
        int index;
        bool hasChannel;
        int operation;
        bool onUiThread;
    };
    struct DownloadNotice {
        bool hasChannel;
        int value;
        std::wstring text;
        int kind, stateType, code;
    };
    void SetSession(IZevoCommand*, const std::string& sessionId) override { session = sessionId; }
    void UpdatePlayList(int index, const ZPlayChannelInfo* channel, int operation) override {
        updates.push_back({index, channel != nullptr, operation, IsUiThread()});
    }
    bool GetNextRecord(const ZPlayChannelInfo&, const PlayWindowExtra& extra, ZStoreLogQuery& search,
                       ZStoreLogRecord& record) override {
        asked.push_back(extra);
        if (!hasNext) return false;
        search = next.first;
        record = next.second;
        return true;
    }
    void PostDownloadNotice(const ZPlayChannelInfo* channel, int value, const std::wstring& text, int kind,
                            int stateType, int code) override {
        downloads.push_back({channel != nullptr, value, text, kind, stateType, code});
    }
    std::string session;
    std::vector<Update> updates;
    std::vector<PlayWindowExtra> asked;
    std::vector<DownloadNotice> downloads;
    bool hasNext = false;
    std::pair<ZStoreLogQuery, ZStoreLogRecord> next{};
};

// A server that takes connections and never answers: sessions of its records wait.
class SilentServer {
public:
    SilentServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(m_socket, 16) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_url = "rtsp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/record";
    }
    ~SilentServer() { ::close(m_socket); }
    const std::string& Url() const { return m_url; }

private:
    int m_socket = -1;
    std::string m_url;
};

SilentServer& Silent() {
    static SilentServer server;
    return server;
}

// A record of the silent server: its session starts and waits.
ZPlayChannelInfo Unserved(int device) {
    ZPlayChannelInfo record{};
    record.connectMode = 3;
    std::strcpy(record.url, Silent().Url().c_str());
    std::strcpy(record.decoder, "ZevoPlayCtrlTav");
    const std::string id = "PU-000000000000" + std::to_string(device) + "-VI-0-01";
    std::strcpy(record.channelId, id.c_str());
    std::strcpy(record.startTime, "20260101000000");
    std::strcpy(record.endTime, "20260101000100");
    return record;
}

class HisPlayControlTest : public HisTableTest {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        SharedTestSettings();
        UseDefaultDownloadFolder();
        ASSERT_FALSE(Silent().Url().empty()) << "no listening socket on 127.0.0.1";
        plugin = std::make_unique<HisTempFolder>("his-control");
        CreateTable(plugin->Path() + "/");
        if (HasFatalFailure()) return;
        view->SetRecordList(&list);
        table->Init(nullptr, "sim-9", "", "", "", "", "0;2;");
        EXPECT_EQ(list.session, "sim-9") << "session ids are text";
    }
    HWND Surface(int index) { return view->PlayWnd()->GetVideoHwnd(index); }
    LRESULT Notice(uint32_t code, int index) {
        ZPlayWndNotice notice{};
        notice.code = code;
        notice.index = index;
        return SendMessage(WindowHandle(view), WM_PLAYWND_NOTICE, 0, reinterpret_cast<LPARAM>(&notice));
    }
    // A session notice as a session's own thread delivers it.
    void FromSessionThread(HWND owner, int mode, int kind, int value, void* data) {
        std::thread([&] { CHisView::CodecEventProc(owner, mode, kind, value, data, view); }).join();
    }

    std::unique_ptr<HisTempFolder> plugin;
    FakeRecordList list;
};

TEST_F(HisPlayControlTest, SuccessiveRequestsPlayInTheNextWindowsAndWrap) {
    view->OnCommand(kLayoutOneButton + 1);  // four windows
    for (int i = 0; i < 5; ++i) {
        const int window = view->PlayWnd()->GetSelectedWindow();
        EXPECT_EQ(window, i % 4);
        EXPECT_EQ(view->StartPlay("2026-01-01 00:00:00", window, Unserved(i + 1), 10 + i), 0);
        EXPECT_EQ(Notice(PWN_DRAG_QUERY, window), 1);
    }
    EXPECT_EQ(view->PlayWnd()->GetSelectedWindow(), 1);
    // The same record in another window is refused by the registry.
    EXPECT_EQ(view->StartPlay("k", 2, Unserved(5), 0), 1002);
    // An empty window may not be dragged.
    view->CloseCodec(0, 3, L"");
    EXPECT_EQ(Notice(PWN_DRAG_QUERY, 3), 0);
}

TEST_F(HisPlayControlTest, SessionNoticesReachTheRecordListOnTheUserInterfaceThread) {
    ASSERT_EQ(view->StartPlay("k", 0, Unserved(1), 0), 0);
    ZPlayChannelInfo record = Unserved(1);
    FromSessionThread(Surface(0), 0, 3, 0, &record);  // feeding
    EXPECT_TRUE(list.updates.empty()) << "handled on the session's thread";
    DispatchUntil([&] { return !list.updates.empty(); }, 5);
    ASSERT_EQ(list.updates.size(), 1u);
    EXPECT_EQ(list.updates[0].index, 0);
    EXPECT_EQ(list.updates[0].operation, IHisRecordList::kPlayListAdd);
    EXPECT_TRUE(list.updates[0].hasChannel);
    EXPECT_TRUE(list.updates[0].onUiThread);

    // Position and caching move the slider; a notice of a window that plays nothing is dropped.
    FromSessionThread(Surface(0), 0, 1, 700, nullptr);
    FromSessionThread(Surface(0), 0, 0, 400, nullptr);
    FromSessionThread(Surface(5), 0, 0, 900, nullptr);
    DispatchUntil([&] { return view->PlayWnd()->GetWndSliderPos(0) == 400; }, 5);
    EXPECT_EQ(view->PlayWnd()->GetWndSliderPos(0), 400);

    // A failure other than "no data" closes the window and drops its row.
    FromSessionThread(Surface(0), 0, 2, 1001, &record);
    DispatchUntil([&] { return view->RecordPlay()->GetSession(0) == nullptr; }, 10);
    EXPECT_EQ(view->RecordPlay()->GetSession(0), nullptr);
    ASSERT_EQ(list.updates.size(), 2u);
    EXPECT_EQ(list.updates[1].operation, IHisRecordList::kPlayListRemove);
}

TEST_F(HisPlayControlTest, NoDataKeepsTheSessionWithAToastAndPlayListSwapsGoToTheList) {
    ASSERT_EQ(view->StartPlay("k", 0, Unserved(1), 0), 0);
    std::string path = "/tmp/x";
    FromSessionThread(Surface(0), 0, 2, 1010, path.data());
    // The process's toast window (the client makes it at its start) names the window by its number.
    IZMessageWnd* toast = ZCreateMessageWnd(nullptr);
    if (!toast->GetHwnd()) toast->Create(0);
    const auto shown = [&] {
        QWidget* window = WidgetFromHandle(toast->GetHwnd());
        return window && window->accessibleName() == "Playback" &&
               window->accessibleDescription() == "Window 1: No data came from the record.";
    };
    EXPECT_TRUE(DispatchUntil(shown, 5));
    toast->Release();
    EXPECT_NE(view->RecordPlay()->GetSession(0), nullptr);
    Notice(PWN_SWAPPED, (1 << 16) | 0);
    ASSERT_EQ(list.updates.size(), 1u);
    EXPECT_EQ(list.updates[0].operation, IHisRecordList::kPlayListSwap);
    EXPECT_EQ(list.updates[0].index, 1 << 16);
}

TEST_F(HisPlayControlTest, AtTheEndContinuePlayStartsTheNextRecordInTheSameWindow) {
    ZPlayChannelInfo first = Unserved(1);
    ASSERT_EQ(view->StartPlay("2026-01-01 00:00:00", 0, first, 4), 0);
    // Continue play on for the window, through its menu.
    Notice(kToolSound, 0);
    view->OnCommand(kCmdContinuePlay);
    PlayWindowExtra extra{};
    ASSERT_NE(view->PlayWnd()->GetWndExtra(0, &extra), 0);
    EXPECT_EQ(extra.continuePlay, 1);

    std::strcpy(list.next.first.begTime, "2026-01-01 00:00:00");
    list.next.second.recType = 2;
    std::strcpy(list.next.second.begTime, "2026-01-01 00:01:00");
    std::strcpy(list.next.second.endTime, "2026-01-01 00:02:30");
    list.next.second.fileSize = 4096;
    std::strcpy(list.next.second.property, "disk 1");
    list.hasNext = true;
    FromSessionThread(Surface(0), 0, 0, 1000, &first);
    ASSERT_TRUE(DispatchUntil(
        [&] {
            ZPlayChannelInfo playing{};
            IFileCodec* session = view->RecordPlay()->GetSession(0);
            return session && session->Control(kControlChannelRecord, 0, &playing) == 0 &&
                   std::strcmp(playing.startTime, "20260101000100") == 0;
        },
        10))
        << "the next record did not start";
    ZPlayChannelInfo playing{};
    view->RecordPlay()->GetSession(0)->Control(kControlChannelRecord, 0, &playing);
    EXPECT_STREQ(playing.endTime, "20260101000230");
    EXPECT_EQ(playing.recordType, 2);
    EXPECT_STREQ(playing.property, "disk 1");
    EXPECT_STREQ(playing.url, first.url);
    ASSERT_EQ(list.asked.size(), 1u);
    EXPECT_EQ(list.asked[0].recordIndex, 4);
    view->PlayWnd()->GetWndExtra(0, &extra);
    EXPECT_EQ(extra.recordIndex, 5);
    EXPECT_EQ(extra.continuePlay, 1);
    EXPECT_STREQ(extra.searchKey, "2026-01-01 00:00:00");

    // A next record whose end is not after its begin is not played.
    std::strcpy(list.next.second.endTime, "2026-01-01 00:01:00");
    ZPlayChannelInfo second = playing;
    FromSessionThread(Surface(0), 0, 0, 1000, &second);
    DispatchUntil([&] { return view->RecordPlay()->GetSession(0) == nullptr; }, 10);
    DispatchUntil([&] { return list.asked.size() == 2u; }, 5);
    DispatchUntil([] { return false; }, 0);
    EXPECT_EQ(view->RecordPlay()->GetSession(0), nullptr);
}

TEST_F(HisPlayControlTest, DownloadNoticesGoToTheDownloadList) {
    ZPlayChannelInfo record = Unserved(3);
    auto* accepted = new DownloadAcceptInfo{&record, new std::string("/tmp/a.mkv")};
    FromSessionThread(nullptr, 1, 4, DownloadValue(kDownloadAccepted, 5), accepted);
    std::string renamed = "/tmp/P-a.mkv";
    FromSessionThread(nullptr, 1, 4, DownloadValue(kDownloadPartial, 5), renamed.data());
    FromSessionThread(nullptr, 1, 4, DownloadValue(40, 6), &record);
    DispatchUntil([&] { return list.downloads.size() == 3u; }, 5);
    ASSERT_EQ(list.downloads.size(), 3u);
    EXPECT_TRUE(list.downloads[0].hasChannel);
    EXPECT_EQ(list.downloads[0].text, L"/tmp/a.mkv");
    EXPECT_EQ(list.downloads[0].kind, 0);
    EXPECT_EQ(list.downloads[0].code, kDownloadAccepted);
    EXPECT_FALSE(list.downloads[1].hasChannel);
    EXPECT_EQ(list.downloads[1].text, L"/tmp/P-a.mkv");
    EXPECT_EQ(list.downloads[1].kind, 2);
    EXPECT_EQ(list.downloads[2].code, 40);
    EXPECT_EQ(list.downloads[2].stateType, 4);
}

TEST_F(HisPlayControlTest, TheMenuOfAnEmptyWindowGraysEverySessionItem) {
    std::vector<std::pair<unsigned, bool>> items;
    view->SetContextMenuHook([&](HisContextMenu& menus) {
        for (ZMenuEx* menu : {&menus.menu, &menus.scale, &menus.other})
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && !action->menu())
                    items.emplace_back(action->property("zmenuId").toUInt(), action->isEnabled());
    });
    Notice(PWN_CONTEXT, 0);
    EXPECT_EQ(view->ContextNotice().index, 0);
    ASSERT_FALSE(items.empty());
    for (const auto& [id, enabled] : items) {
        const bool always = id == kCmdCloseRecord || id == kCmdStopAllRecords || id == kCmdContinuePlay;
        EXPECT_EQ(enabled, always) << id;
    }
}

// The zoom window over a cell whose session ends with no word from a decoder
// (this one never decodes): it lets go of the session and closes, so closing
// it again, or the view, touches nothing that is gone; and a zoom window the
// operator closed stays closed when the tab comes back.
TEST_F(HisPlayControlTest, TheZoomWindowLetsGoWhenItsCellStopsAndStaysClosed) {
    view->OnCommand(kLayoutOneButton + 1);  // four windows
    view->SetContextMenuHook([](HisContextMenu&) {});
    const auto zoomOn = [&](int index) {
        Notice(PWN_CONTEXT, index);
        view->OnCommand(kCmdZoom);
        return view->ZoomDialog();
    };
    ASSERT_EQ(view->StartPlay("k", 0, Unserved(1), 0), 0);
    CVideoZoomDlg* zoom = zoomOn(0);
    ASSERT_NE(zoom, nullptr);
    ASSERT_TRUE(zoom->IsAttached());
    EXPECT_TRUE(zoom->isVisible());
    view->OnCommand(kCmdCloseRecord);  // the context window, window 0
    ASSERT_TRUE(DispatchUntil([&] { return view->RecordPlay()->GetSession(0) == nullptr; }, 10));
    ASSERT_FALSE(zoom->IsAttached()) << "the zoom window still holds the stopped session";
    EXPECT_FALSE(zoom->isVisible());
    zoom->OnCancel();

    // Another record played into the zoomed cell ends the cell's session too.
    ASSERT_EQ(view->StartPlay("k", 1, Unserved(2), 0), 0);
    ASSERT_TRUE(zoomOn(1)->IsAttached());
    ASSERT_EQ(view->StartPlay("k", 1, Unserved(3), 0), 0);
    EXPECT_FALSE(zoom->IsAttached());
    EXPECT_FALSE(zoom->isVisible());

    // The tab hidden and shown again: an open zoom window comes back, a closed one does not.
    ASSERT_TRUE(zoomOn(1)->IsAttached());
    table->Control(TableControlVisibility, 0, 0);
    EXPECT_FALSE(zoom->isVisible());
    table->Control(TableControlVisibility, 0, 1);
    EXPECT_TRUE(zoom->isVisible());
    zoom->OnCancel();
    table->Control(TableControlVisibility, 0, 0);
    table->Control(TableControlVisibility, 0, 1);
    EXPECT_FALSE(zoom->isVisible()) << "the closed zoom window came back";
}

// A session as the zoom window drives it: records every control code.
class RecordingSession : public IFileCodec {
public:
    int Control(int code, int argument, void* pointer) override {
        if (code == kControlHasDecoder) return decoding ? 1 : 0;
        calls.push_back({code, argument, pointer != nullptr});
        if (code == kControlVideoInfo && pointer) {
            auto* info = static_cast<ZVideoInfo*>(pointer);
            info->width = 320;
            info->height = 240;
        }
        if (code == kControlDigitalZoom && pointer) lastArea = *static_cast<RECT*>(pointer);
        return 0;
    }
    struct Call {
        int code, argument;
        bool pointer;
    };
    bool decoding = true;
    std::vector<Call> calls;
    RECT lastArea{};
};

TEST(HisZoomDialogTest, TheZoomWindowAddsItsRenderWindowZoomsAndRestoresOnClose) {
    QWidget owner;
    CVideoZoomDlg zoom(&owner);
    zoom.show();
    RecordingSession session;
    QWidget cell;
    zoom.AttachSession(&session, WindowHandle(&cell));
    ASSERT_EQ(session.calls.size(), 2u);
    EXPECT_EQ(session.calls[0].code, kControlVideoInfo);
    EXPECT_EQ(session.calls[1].code, kControlPlayRender);
    EXPECT_EQ(session.calls[1].argument, 1);
    EXPECT_EQ(zoom.Editor()->GetReferenceWidth(), 320);

    // An area: the region; a dropped area: the whole picture; no area: nothing, answer 1.
    auto* area = new RECT{10, 20, 110, 90};
    EXPECT_EQ(SendMessage(WindowHandle(&zoom), WM_AREA_CHANGED, 0, reinterpret_cast<LPARAM>(area)), 0);
    EXPECT_EQ(session.calls.back().code, kControlDigitalZoom);
    EXPECT_EQ(session.lastArea.right, 110);
    EXPECT_EQ(SendMessage(WindowHandle(&zoom), WM_AREA_CHANGED, 1, 0), 0);
    EXPECT_FALSE(session.calls.back().pointer);
    const size_t before = session.calls.size();
    EXPECT_EQ(SendMessage(WindowHandle(&zoom), WM_AREA_CHANGED, 0, 0), 1);
    EXPECT_EQ(session.calls.size(), before);

    // Closing takes the render window back and shows the whole picture.
    zoom.OnCancel();
    ASSERT_GE(session.calls.size(), before + 2);
    EXPECT_EQ(session.calls[before].code, kControlPlayRender);
    EXPECT_EQ(session.calls[before].argument, 0);
    EXPECT_EQ(session.calls[before + 1].code, kControlDigitalZoom);
    EXPECT_FALSE(session.calls[before + 1].pointer);
    EXPECT_FALSE(zoom.IsAttached());
    EXPECT_FALSE(zoom.isVisible());

    // A session that does not decode: shown, without effect.
    RecordingSession idle;
    idle.decoding = false;
    zoom.show();
    zoom.AttachSession(&idle, WindowHandle(&cell));
    EXPECT_TRUE(idle.calls.empty());
    // The decoder dropped the render window: the window lets go and hides.
    SendMessage(WindowHandle(&zoom), WM_PLAY_RENDER_CLOSED, 0, 0);
    EXPECT_FALSE(zoom.IsAttached());
    EXPECT_FALSE(zoom.isVisible());
}

}  // namespace
