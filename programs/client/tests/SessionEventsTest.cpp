// The client's reactions to the session's events, with a logged-in session on
// the simulated CMS, a main frame and the test tables.
#include <gtest/gtest.h>

#include "client/CZNetClient.h"
#include "client/app/CSessionEvents.h"
#include "client/frame/CMainFrame.h"
#include "client/tests/ClientTestSupport.h"
#include "command/IZevoCommand.h"
#include "controls/CZDialog.h"
#include "platform/SharedLibrary.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "tests/support/cms/CmsSimulator.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

#include <QTimer>

#include <chrono>
#include <thread>

namespace {

// Opens the library the frame has already loaded, so it reads the same log. Reading empties the
// log, and the text is copied into the result before the module is closed again.
std::string LiveCalls() {
    SharedLibrary module;
    module.Open(kAll + "ZevoRTVideo.so");
    auto calls = module.Get<const char* (*)()>("TestTableCalls");
    return calls ? calls() : "<no library>";
}

class SessionEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        // 0x25 is 32 + 4 + 1, which gives the rights "0;2;5;".
        sim.AddUser({"operator", "pw", 0x25, 0});
        language = EnglishLanguage();
        session = CreateNetClient();
        ASSERT_EQ(session->Connect(L"127.0.0.1", sim.Port()), 0);
        ASSERT_EQ(session->Login(L"operator", L"pw", 1), 0);
        events = std::make_unique<CSessionEvents>(
            session, language, &flags, [this](QWidget*, const std::wstring& text, const std::wstring&, int type) {
                // Stands in for a real message box: the text and type are kept and the call
                // returns at once, so no test waits for a click.
                boxes.emplace_back(text, type);
                return 1;
            });
        session->SetEventCallback(&CSessionEvents::OnSessionEvent, events.get());

        CMainFrame::Services services;
        services.flags = &flags;
        services.language = language;
        services.messageBox = [this](QWidget*, const std::wstring&, const std::wstring&, int type) {
            // The frame's own questions land in the same list, so an exit question that should not
            // appear changes its size.
            boxes.emplace_back(L"question", type);
            return 1;
        };
        CChildView::Services view;
        view.flags = &flags;
        view.folder = kAll;
        view.startMonitor = false;
        frame = std::make_unique<CMainFrame>(services, view);
        // RebuildRights has to come before the hand-over below, which reads the list it makes
        // through Rights.
        frame->View().SetSessionFacts(events->RebuildRights(), session->ModuleSets(), session->CmsType());
        frame->View().CreateContent();
        std::wstring id, domain, name, root, rootName;
        session->GetSessionStrings(id, domain, name, root, rootName);
        frame->View().InitTables(session->Channel(), id, domain, name, root, rootName, events->Rights());
        frame->setWindowTitle(QString::fromStdWString(name));
        frame->show();
        events->SetFrame(frame.get());
        // Throws away the calls from loading and hand-over, so each test starts with an empty log.
        LiveCalls();
    }
    void TearDown() override {
        // The order matters: first no new events can come in, then the queued ones run while the
        // frame still exists, and the session goes only after the frame that was given its
        // channel.
        session->SetEventCallback(nullptr, nullptr);
        DispatchPending();
        frame.reset();
        session->Release();
        language->Release();
    }

    cmssim::CmsSimulator sim;
    ShellFlags flags;
    IZLanguage* language = nullptr;
    CZNetClient* session = nullptr;
    std::unique_ptr<CSessionEvents> events;
    std::unique_ptr<CMainFrame> frame;
    std::vector<std::pair<std::wstring, int>> boxes;
};

TEST_F(SessionEventsTest, DomainChangeReinitialisesTheTablesWithTheSameRights) {
    EXPECT_EQ(events->Rights(), "0;2;5;");
    cmssim::SimMessage rename("NotifyModifyDomain");
    rename.Add("domainId", "1000");
    rename.Add("domainName", "Renamed domain");
    ASSERT_EQ(sim.Push(rename), 1);
    PumpUntil([&] { return frame->windowTitle() == "Renamed domain"; });
    const std::string calls = LiveCalls();
    EXPECT_NE(calls.find("Init "), std::string::npos) << calls;
    // The log adds the second semicolon. A list appended to itself would read "0;2;5;0;2;5;;" and
    // this text, with its leading space, would not be found.
    EXPECT_NE(calls.find(" 0;2;5;;"), std::string::npos) << calls;  // rebuilt, not appended to
    EXPECT_EQ(events->Rights(), "0;2;5;");

    // A rename of another domain still re-initialises, with the name unchanged.
    cmssim::SimMessage other("NotifyModifyDomain");
    other.Add("domainId", "2000");
    other.Add("domainName", "Other");
    ASSERT_EQ(sim.Push(other), 1);
    // Each look empties the log, so the condition consumes the Init it finds.
    PumpUntil([&] { return LiveCalls().find("Init ") != std::string::npos; });
    EXPECT_EQ(frame->windowTitle().toStdString(), "Renamed domain");
}

TEST_F(SessionEventsTest, ABurstOfRenamesReinitialisesOneAtATime) {
    // Each re-initialisation waits on the CMS; renames pushed meanwhile once ran
    // inside that wait, one inside the other, until the stack overflowed.
    SharedLibrary module;
    ASSERT_TRUE(module.Open(kAll + "ZevoRTVideo.so"));
    auto waitInInit = module.Get<void (*)(int)>("TestTableWaitInInit");
    ASSERT_NE(waitInInit, nullptr);
    // Makes each Init of the live video table wait, so that further renames arrive while one is
    // still running.
    waitInInit(20);
    constexpr int kRenames = 300;
    std::vector<cmssim::SimMessage> burst;
    for (int i = 1; i <= kRenames; ++i) {
        cmssim::SimMessage rename("NotifyModifyDomain");
        rename.Add("domainId", "1000");
        rename.Add("domainName", "Rename " + std::to_string(i));
        burst.push_back(rename);
    }
    ASSERT_EQ(sim.PushBurst(burst), 1);
    std::string calls;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    PumpUntil([&] {
        // Every read empties the log, so the pieces are collected to count over the whole run.
        calls += LiveCalls();
        // The deadline is part of the condition, so a stuck run ends here and fails on the title
        // below.
        return frame->windowTitle() == QString("Rename %1").arg(kRenames) ||
               std::chrono::steady_clock::now() > deadline;
    });
    // Merging may skip names in between, but the last one has to win.
    EXPECT_EQ(frame->windowTitle().toStdString(), "Rename " + std::to_string(kRenames));
    waitInInit(0);
    DispatchPending();
    calls += LiveCalls();
    EXPECT_EQ(calls.find("Nested"), std::string::npos) << calls.substr(0, 300);
    size_t inits = 0;
    for (size_t at = calls.find("Init "); at != std::string::npos; at = calls.find("Init ", at + 1)) ++inits;
    EXPECT_GE(inits, 1u);
    // 300 / 4 is 75, so between 1 and 74 re-initialisations pass for 300 renames.
    EXPECT_LT(inits, static_cast<size_t>(kRenames / 4)) << "requests were not merged";
}

TEST_F(SessionEventsTest, LinkLostTellsTheTablesAndTheCaption) {
    // Handle is called directly on this thread, so its effects can be checked without pumping
    // messages.
    events->Handle(10);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Disconnected from the server");
    EXPECT_EQ(LiveCalls(), "Control 3 0 0;");
    events->Handle(9);
    events->Handle(14);
    // Neither of these two events reaches the table.
    EXPECT_EQ(LiveCalls(), "");
}

TEST_F(SessionEventsTest, ForcedOfflineEndsTheClientOnce) {
    // A titled dialog of this process is closed by the forced exit.
    CZDialog dialog(1, nullptr);
    dialog.setWindowTitle("Some dialog");
    dialog.show();
    cmssim::SimMessage offline("ForceUserOffline");
    offline.Add("reason", "2");
    ASSERT_EQ(sim.Push(offline), 1);
    PumpUntil([&] { return !boxes.empty(); });
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    // The text is chosen by the reason "2" in the push.
    EXPECT_EQ(boxes[0].first, L"Your user group has been deleted. The client will exit.");
    EXPECT_EQ(boxes[0].second, 0x30);
    EXPECT_EQ(flags.exiting.load(), 1);

    // The frame closes without the exit question; further events do nothing.
    PumpUntil([&] { return !frame->isVisible(); });
    ASSERT_EQ(sim.Push(offline), 1);
    events->Handle(13);
    events->Handle(10);
    // Still one entry: neither a second notice nor the frame's exit question was added.
    EXPECT_EQ(boxes.size(), 1u);
}

// The CMS forces the client off line while a window waits for its answer: the
// message box and the frame's close come after the wait, never inside it.
TEST_F(SessionEventsTest, AForcedExitDuringARequestComesAfterItsWait) {
    // The handler returns no answer, which keeps the request open until the peer thread replies to
    // it.
    sim.SetHandler(
        "Hold", [](cmssim::CmsSimulator&, const cmssim::SimRequest&) { return std::optional<cmssim::SimMessage>(); });
    // The main thread is held in Request, so a second thread has to play the CMS: it pushes the
    // forced exit first and releases the request afterwards.
    std::thread peer([&] {
        if (!sim.WaitForRequests("Hold", 1, 5000)) return;
        cmssim::SimMessage offline("ForceUserOffline");
        offline.Add("reason", "2");
        sim.Push(offline);
        // The session notes the reason just before it posts the event.
        for (int i = 0; i < 500 && session->Reason().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Gives the event time to be posted while the main thread is still waiting. Replying
        // earlier could let the wait end first and prove nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const cmssim::SimRequest held = sim.RequestsOfType("Hold").front();
        sim.Reply(held, cmssim::CmsSimulator::MakeAnswer(held));
    });
    ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
    IZXmlDocument* request = nullptr;
    parser->CreateMessage(&request, "Hold");
    IZXmlDocument* reply = nullptr;
    EXPECT_EQ(session->Channel()->Request(1, request, &reply, 10000), 0);
    peer.join();
    if (reply) reply->Release();
    // Without this check the next two would also pass if the push had never arrived.
    ASSERT_FALSE(session->Reason().empty()) << "the forced exit never came";
    EXPECT_TRUE(boxes.empty()) << "the forced exit ran inside the wait";
    EXPECT_TRUE(frame->isVisible());
    PumpUntil([&] { return !boxes.empty() && !frame->isVisible(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, L"Your user group has been deleted. The client will exit.");
}

TEST_F(SessionEventsTest, EventsNotYetHandledWhenTheObjectGoesAreDropped) {
    // The session hands its events over on the command channel's worker; the
    // client may let go of the object before the user-interface thread gets to them.
    session->SetEventCallback(nullptr, nullptr);
    const QString title = frame->windowTitle();
    CSessionEvents::OnSessionEvent(10, session, events.get());
    // The event is queued but not yet handled when its receiver is destroyed. Dispatching must
    // drop it and leave the caption and the tables alone.
    events.reset();
    DispatchPending();
    EXPECT_EQ(frame->windowTitle(), title);
    EXPECT_EQ(LiveCalls(), "");
}

}  // namespace
