// The CMS session against the simulated CMS, on simulated time.
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "client/CZNetClient.h"
#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "tests/support/cms/ChannelTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SteppedClock.h"

using cmssim::CmsSimulator;
using cmssim::SimMessage;
using cmssim::SimRequest;

namespace {

// The callback may run on the command channel's worker while the test thread reads, so the mutex
// guards both vectors. They grow together: entry i of each belongs to the same event.
struct EventLog {
    std::mutex mutex;
    std::vector<int> codes;
    std::vector<std::wstring> reasons;  // the session's reason at each event
};

int RecordEvent(int code, CZNetClient* session, void* user) {
    EventLog* log = static_cast<EventLog*>(user);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->codes.push_back(code);
    log->reasons.push_back(session->Reason());
    return 1;
}

class NetClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        // 0x1C6 has bits 1, 2, 6, 7 and 8 set, which the login test expects back as the list
        // "1;2;6;7;8;". The final 5 comes back as the module sets.
        sim.AddUser({"operator", "pa55word", 0x1C6, 5});
        session = CreateNetClient(&clock);
        ASSERT_NE(session, nullptr);
        // The session keeps a pointer into the fixture. TearDown releases the session before the
        // members are destroyed, so the log and the clock outlive their user.
        session->SetEventCallback(&RecordEvent, &events);
    }
    void TearDown() override {
        // TearDown also runs when an assertion stops SetUp early, and then no session was made.
        if (session) session->Release();
    }
    // Returns the first non-zero code, so a failed connect is never followed by a login. Zero
    // means both steps worked. The 301 is the client version that goes out as cuVersion.
    int ConnectAndLogin(CmsSimulator& server, const std::wstring& password = L"pa55word") {
        int connected = session->Connect(L"127.0.0.1", server.Port());
        if (connected != 0) return connected;
        return session->Login(L"operator", password, 301);
    }
    // Hands out a copy taken under the lock, so callers can compare it while further events
    // arrive.
    std::vector<int> Events() {
        std::lock_guard<std::mutex> lock(events.mutex);
        return events.codes;
    }
    // Waits for at least this many events. Callers compare the whole list afterwards, because an
    // extra event would satisfy the wait as well.
    bool WaitForEvents(size_t count) {
        return WaitUntil([&] { return Events().size() >= count; });
    }
    // Lets the channel's worker notice a dropped connection at its next check.
    void DropAndCheck() {
        sim.DropConnections();
        // This sleep is real time, for the closed sockets to be seen, while the advance that
        // follows moves only the simulated clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        clock.Advance(10001);
    }

    CmsSimulator sim;
    SteppedClock clock;
    EventLog events;
    CZNetClient* session = nullptr;
};

TEST_F(NetClientTest, LoginKeepsWhatTheAnswerCarries) {
    ASSERT_EQ(ConnectAndLogin(sim), 0);
    std::vector<SimRequest> logins = sim.RequestsOfType("ClientUserLogin");
    ASSERT_EQ(logins.size(), 1u);
    const auto& fields = logins[0].message.Fields().Children();
    // The fields are checked by position as well as by name, so neither an added field nor a
    // changed order passes.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].Name(), "username");
    EXPECT_EQ(fields[0].Text(), "operator");
    EXPECT_EQ(fields[1].Name(), "password");
    EXPECT_EQ(fields[1].Text(), "pa55word");
    EXPECT_EQ(fields[2].Name(), "cuVersion");
    EXPECT_EQ(fields[2].Text(), "301");

    std::wstring sessionId, domainId, domainName, rootAreaId, rootAreaName;
    session->GetSessionStrings(sessionId, domainId, domainName, rootAreaId, rootAreaName);
    // The simulator makes up the session id, so the expected value is read back from its list of
    // issued ids.
    EXPECT_EQ(WideToUtf8(sessionId), sim.IssuedSessions().at(0));
    EXPECT_EQ(domainId, L"1000");
    EXPECT_EQ(domainName, L"Simulated domain");
    EXPECT_EQ(rootAreaId, L"1");
    EXPECT_EQ(rootAreaName, L"Root area");
    EXPECT_EQ(session->Permissions(), 0x1C6u);
    EXPECT_EQ(session->RightsList(), "1;2;6;7;8;");
    EXPECT_EQ(session->ModuleSets(), 5);
    EXPECT_TRUE(session->IsLoggedIn());
    // A login the caller asked for reports through its return value and raises no event.
    EXPECT_TRUE(Events().empty());
}

TEST_F(NetClientTest, RefusedLoginsReturnTheCmsCode) {
    EXPECT_EQ(ConnectAndLogin(sim, L"wrong"), sim.LoginSettings().badPasswordCode);
    cmssim::SimLoginSettings settings = sim.LoginSettings();
    settings.cuMinVersion = 400;
    // The value is 2^32 + 7, so keeping the low 32 bits leaves 7.
    settings.cmsVersion = 0x100000007LL;  // only the low 32 bits are kept
    sim.SetLoginSettings(settings);
    sim.RefuseLogin(319);
    // The connection from the refused attempt is still usable, so no new connect is needed. Both
    // version numbers are taken over even though this answer refuses the login.
    EXPECT_EQ(session->Login(L"operator", L"pa55word", 301), 319);
    EXPECT_EQ(session->MinClientVersion(), 400);
    EXPECT_EQ(session->CmsVersion(), 7);
    EXPECT_FALSE(session->IsLoggedIn());

    // Starting and stopping a second simulator yields a port number on which nothing listens any
    // more.
    CmsSimulator closed;
    ASSERT_TRUE(closed.Start());
    uint16_t deadPort = closed.Port();
    closed.Stop();
    EXPECT_EQ(session->Connect(L"127.0.0.1", deadPort), ZEVO_CMD_CONNECT_FAILED);
}

TEST_F(NetClientTest, RedirectsAreFollowedAndBounded) {
    CmsSimulator second;
    ASSERT_TRUE(second.Start());
    second.AddUser({"operator", "pa55word", 1, 0});
    // The CMS names itself by loopback: the client keeps the name it used.
    sim.RedirectLogin("127.0.0.1", second.Port(), 1);
    ASSERT_EQ(session->Connect(L"localhost", sim.Port()), 0);
    ASSERT_EQ(session->Login(L"operator", L"pa55word", 301), 0);
    EXPECT_EQ(second.RequestsOfType("ClientUserLogin").size(), 1u);
    EXPECT_EQ(session->ServerAddress(), L"localhost");
    EXPECT_EQ(session->ServerPort(), second.Port());
    EXPECT_EQ(session->Permissions(), 1u);
    EXPECT_EQ(session->CmsType(), 0);  // the type the new server names
    char host[64];
    // The channel holds its own idea of the server, which has to move along with the session's.
    EXPECT_EQ(session->Channel()->GetServer(host, sizeof host), second.Port());

    // A CMS that keeps redirecting to itself.
    sim.RedirectLogin("127.0.0.1", sim.Port(), -1);
    // Earlier logins are forgotten here so that the count below covers this one call.
    sim.ClearRequests();
    EXPECT_EQ(ConnectAndLogin(sim), ZEVO_LOGIN_TOO_MANY_REDIRECTS);
    // The first login is sent once, and each followed redirect adds one more up to the limit.
    EXPECT_EQ(sim.RequestsOfType("ClientUserLogin").size(), 1u + CZNetClient::kMaxRedirects);

    // Redirects without a usable port are refused before connecting anywhere.
    for (uint16_t badPort : {0}) {
        sim.RedirectLogin("127.0.0.1", badPort, -1);
        EXPECT_EQ(ConnectAndLogin(sim), ZEVO_LOGIN_BAD_REDIRECT);
    }
    // The answer is built by hand because 65536 does not fit a 16-bit port. Cut to 16 bits it
    // would turn into 0, so the check has to look at the full number.
    sim.SetHandler("ClientUserLogin", [](CmsSimulator&, const SimRequest& request) {
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        answer.Add("cmsType", 1);
        answer.Add("cssIP", "127.0.0.1");
        answer.Add("cssPort", 65536);
        return std::optional<SimMessage>(answer);
    });
    second.ClearRequests();
    EXPECT_EQ(ConnectAndLogin(sim), ZEVO_LOGIN_BAD_REDIRECT);
    // A refused redirect leaves the session pointing at the server it was connected to.
    EXPECT_EQ(session->ServerPort(), sim.Port());
}

TEST_F(NetClientTest, HeartbeatCarriesTheSessionId) {
    ASSERT_EQ(ConnectAndLogin(sim), 0);
    clock.Advance(30001);
    ASSERT_TRUE(sim.WaitForRequests("CuHeart", 1, 3000));
    // The heartbeat has to carry the id from this login, which is the first one issued.
    EXPECT_EQ(sim.RequestsOfType("CuHeart")[0].message.Field("sessionId"), sim.IssuedSessions().at(0));
    clock.Advance(30001);
    ASSERT_TRUE(sim.WaitForRequests("CuHeart", 2, 3000));
    EXPECT_EQ(sim.RequestsOfType("ClientUserLogin").size(), 1u);
}

TEST_F(NetClientTest, ALostLinkEndsInARepeatedLogin) {
    ASSERT_EQ(ConnectAndLogin(sim), 0);
    DropAndCheck();
    ASSERT_TRUE(WaitForEvents(2));
    // The order matters to the owner: the loss is reported first, and the second event comes once
    // the repeated login has worked.
    EXPECT_EQ(Events(), (std::vector<int>{SessionLinkLost, SessionRelogged}));
    ASSERT_EQ(sim.RequestsOfType("ClientUserLogin").size(), 2u);
    // The session sends the password again by itself, so it has to keep it after the first login.
    EXPECT_EQ(sim.RequestsOfType("ClientUserLogin")[1].message.Field("password"), "pa55word");
    std::wstring sessionId, ignored;
    // One dummy string takes the four values this test does not look at.
    session->GetSessionStrings(sessionId, ignored, ignored, ignored, ignored);
    // The repeated login gets a new id, which replaces the first one.
    EXPECT_EQ(WideToUtf8(sessionId), sim.IssuedSessions().at(1));
}

TEST_F(NetClientTest, ThreeFailedRepeatedLoginsEndTheTries) {
    ASSERT_EQ(ConnectAndLogin(sim), 0);
    // Refusals start after the first login has worked, so only the repeated ones fail.
    sim.RefuseLogin(5);
    DropAndCheck();
    ASSERT_TRUE(WaitForEvents(1));
    ASSERT_TRUE(sim.WaitForRequests("ClientUserLogin", 1 + CZNetClient::kReloginAttempts, 3000));

    // The owner hears nothing more and the channel keeps its connection: the
    // next heartbeat goes out on it and no further login is tried.
    sim.ClearRequests();
    clock.Advance(30001);
    ASSERT_TRUE(sim.WaitForRequests("CuHeart", 1, 3000));
    EXPECT_TRUE(sim.RequestsOfType("ClientUserLogin").empty());
    EXPECT_EQ(Events(), (std::vector<int>{SessionLinkLost}));
    EXPECT_EQ(sim.OpenConnections(), 1);
}

TEST_F(NetClientTest, ADeletedUserIsForcedOffline) {
    ASSERT_EQ(ConnectAndLogin(sim), 0);
    // Unlike the refusal code 5 in the test above, 287 ends the tries at once: the login count
    // stays at two, the first one and a single repeat.
    sim.RefuseLogin(287);
    DropAndCheck();
    ASSERT_TRUE(WaitForEvents(2));
    // Leaves real time for a surplus event or login to show up before the lists are compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Events(), (std::vector<int>{SessionLinkLost, SessionForcedOffline}));
    EXPECT_EQ(session->Reason(), L"user has been deleted");
    EXPECT_EQ(sim.RequestsOfType("ClientUserLogin").size(), 2u);
}

TEST_F(NetClientTest, PushesBecomeEvents) {
    ASSERT_EQ(ConnectAndLogin(sim), 0);
    SimMessage offline("ForceUserOffline");
    sim.Push(offline);  // without a reason: nothing
    offline.Add("reason", "1");
    sim.Push(offline);
    ASSERT_TRUE(WaitForEvents(1));
    // Had the push without a reason raised an event, it would stand in this list as an extra
    // entry.
    EXPECT_EQ(Events(), std::vector<int>{SessionForcedOffline});
    EXPECT_EQ(session->Reason(), L"1");

    // A rename of a foreign domain still raises an event, but it must not touch the name the
    // session holds.
    SimMessage domain("NotifyModifyDomain");
    domain.Add("domainId", "2000");
    domain.Add("domainName", "Elsewhere");
    sim.Push(domain);
    ASSERT_TRUE(WaitForEvents(2));
    SimMessage own("NotifyModifyDomain");
    own.Add("domainId", "1000");
    own.Add("domainName", "Renamed");
    sim.Push(own);
    ASSERT_TRUE(WaitForEvents(3));
    // Without a domain name the message raises no event, so the list stays at three entries after
    // the pause.
    SimMessage partial("NotifyModifyDomain");
    partial.Add("domainId", "1000");
    sim.Push(partial);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Events(), (std::vector<int>{SessionForcedOffline, SessionDomainChanged, SessionDomainChanged}));
    std::wstring ignored, domainName;
    session->GetSessionStrings(ignored, ignored, domainName, ignored, ignored);
    EXPECT_EQ(domainName, L"Renamed");
}

TEST_F(NetClientTest, DebugCopiesAreOffUnlessAPrivateFolderExistsAndHoldNoSecrets) {
    char pattern[] = "/tmp/zevo-state-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::string state = pattern;
    std::string folder = state + "/zevo/test_status/";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    auto read = [&](const char* name) {
        std::ifstream file(folder + name);
        std::stringstream text;
        text << file.rdbuf();
        // The stream's state tells whether the file opened. A missing file and an empty one both
        // read as an empty string.
        return file ? text.str() : std::string();
    };

    ASSERT_EQ(::mkdir((state + "/zevo").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(ConnectAndLogin(sim), 0);
    EXPECT_EQ(read("ClientUserLogin_S.xml"), "");  // open to others: no copies

    // The same folder without group and other bits is accepted at the next login, with no new
    // session object.
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    ASSERT_EQ(ConnectAndLogin(sim), 0);
    std::string request = read("ClientUserLogin_S.xml");
    std::string answer = read("ClientUserLogin.xml");
    EXPECT_NE(request.find("<username>operator</username>"), std::string::npos) << request;
    EXPECT_EQ(request.find("pa55word"), std::string::npos) << request;
    EXPECT_NE(answer.find("<domainId>1000</domainId>"), std::string::npos) << answer;
    // Two logins have been answered by now, so the answer is searched for both issued ids.
    for (const std::string& id : sim.IssuedSessions()) EXPECT_EQ(answer.find(id), std::string::npos) << answer;
    struct stat info;
    ASSERT_EQ(::stat((folder + "ClientUserLogin_S.xml").c_str(), &info), 0);
    // The mask 077 covers the group and other bits: mode 0600 gives 0, while 0644 would give 044.
    EXPECT_EQ(info.st_mode & 077, 0u);

    ::unsetenv("XDG_STATE_HOME");
    std::system(("rm -rf " + state).c_str());
}

}  // namespace
