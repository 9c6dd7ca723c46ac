// The device-configuration object: login, heartbeat, reconnection, attach,
// logout, sub-interfaces and debug copies, against the simulated CMS.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "common/ReleasePtr.h"
#include "device/DeviceErrors.h"
#include "device/config/IAlarmCfg.h"
#include "device/config/IPTZCfg.h"
#include "device/config/IZDevCfg.h"
#include "device/config/IZVideoCfg.h"
#include "device/tests/DeviceTestSupport.h"
#include "tests/support/cms/SimDeviceState.h"

using cmssim::CmsSimulator;
using cmssim::SimMessage;
using cmssim::SimRequest;

namespace {

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        settings.userName = "admin";
        settings.password = "secret";
        cmssim::InstallDeviceHandlers(sim, settings);
        device = new CDeviceConfig(clock);
    }
    void TearDown() override {
        if (device) {
            device->Logout();
            device->Release();
        }
    }
    // Logs in and watches the new channel's pushed events (see Advance).
    int Login(const char* user = "admin", const char* password = "secret") {
        const int result = device->Login("127.0.0.1", sim.Port(), user, password, 3000);
        if (result == 0) {
            events.reset(new EventSink);
            EXPECT_EQ(device->RegisterNotify(events.get()), 0);
        }
        return result;
    }
    // Moves simulated time past the channel's liveness checks until `done`: the
    // worker notices a dropped connection only once its socket layer has.
    bool AdvanceUntil(const std::function<bool()>& done, uint32_t stepMs = 10001) {
        for (int step = 0; step < 50; ++step) {
            clock.Advance(stepMs);
            if (WaitUntil(done, 200)) return true;
        }
        return false;
    }
    // Moves simulated time and returns once the channel's worker has looked
    // at it: a pass reads the clock after waking, hands on the pushes, then
    // checks the heartbeat, so a second push handed on after the first one
    // was means a whole pass ran on the new time. The moment after it lets
    // the simulator read what that pass sent.
    void Advance(uint32_t ms) {
        clock.Advance(ms);
        ASSERT_TRUE(events) << "log in first";
        for (int push = 0; push < 2; ++push) {
            const size_t before = events->Count();
            sim.Push(cmssim::SimDeviceState::NotifyEvent(1, 1, "AQI="));
            ASSERT_TRUE(WaitUntil([&] { return events->Count() > before; }, 3000)) << "the worker made no pass";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    CmsSimulator sim;
    cmssim::SimDeviceSettings settings;
    SteppedClock clock;
    CDeviceConfig* device = nullptr;
    ReleasePtr<EventSink> events;  // goes after the device
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(LoginTest, LoginSendsTheUserAndKeepsTheLinkWithHeartbeats) {
    settings.keepAliveTime = 45;  // heartbeats every 30 s
    cmssim::InstallDeviceHandlers(sim, settings);
    ASSERT_EQ(Login(), 0);
    auto logins = sim.RequestsOfType("UserLogin");
    ASSERT_EQ(logins.size(), 1u);
    std::vector<std::string> names;
    for (const auto& field : logins[0].message.Fields().Children()) names.push_back(field.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"userName", "password"}));
    EXPECT_EQ(logins[0].message.Field("userName"), "admin");
    EXPECT_EQ(logins[0].message.Field("password"), "secret");

    Advance(29000);
    EXPECT_EQ(sim.RequestsOfType("UserHeart").size(), 0u);
    for (size_t beat = 1; beat <= 3; ++beat) {
        Advance(beat == 1 ? 1001 : 30001);
        ASSERT_TRUE(sim.WaitForRequests("UserHeart", beat, 3000)) << beat;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(sim.RequestsOfType("UserHeart").size(), beat);
        EXPECT_TRUE(sim.RequestsOfType("UserHeart").back().message.Fields().Children().empty());
    }
}

TEST_F(LoginTest, KeepAliveTimeSetsTwoThirdsAsTheHeartbeat) {
    // A keep-alive of 1 s gives 0 s, which the channel takes as its shortest interval.
    struct Case {
        int keepAlive;
        uint32_t beatBeforeMs;  // no heartbeat yet after this
        uint32_t beatAtMs;      // one heartbeat by this
    } cases[] = {{30, 19000, 20001}, {10, 5000, 6001}, {1, 0, 1001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepAlive);
        settings.keepAliveTime = c.keepAlive;
        cmssim::InstallDeviceHandlers(sim, settings);
        sim.ClearRequests();
        ASSERT_EQ(Login(), 0);
        if (c.beatBeforeMs) Advance(c.beatBeforeMs);
        EXPECT_EQ(sim.RequestsOfType("UserHeart").size(), 0u);
        Advance(c.beatAtMs - c.beatBeforeMs);
        EXPECT_TRUE(sim.WaitForRequests("UserHeart", 1, 3000));
        device->Logout();
    }
}

TEST_F(LoginTest, RefusedAndImpossibleLogins) {
    EXPECT_EQ(device->Login("127.0.0.1", -1, "admin", "secret", 1000), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(device->Login(nullptr, sim.Port(), "admin", "secret", 1000), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(device->Login("127.0.0.1", sim.Port(), nullptr, "secret", 1000), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(device->Login("127.0.0.1", sim.Port(), "admin", nullptr, 1000), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(sim.AcceptedConnections(), 0);

    CmsSimulator closed;
    ASSERT_TRUE(closed.Start());
    uint16_t deadPort = closed.Port();
    closed.Stop();
    EXPECT_EQ(device->Login("127.0.0.1", deadPort, "admin", "secret", 1000), ZEVO_CMD_CONNECT_FAILED);
    EXPECT_EQ(device->Channel(), nullptr);

    EXPECT_EQ(Login("admin", "wrong"), ZDEV_ERR_LOGIN);
    EXPECT_EQ(device->Channel(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenConnections() == 0; }));

    // An unanswered login runs into its time-out.
    sim.SetSilent(true);
    EXPECT_EQ(RunAdvancing(clock, [&] { return Login(); }), ZDEV_ERR_LOGIN);
    EXPECT_EQ(device->Channel(), nullptr);
}

TEST_F(LoginTest, AReconnectedLinkLogsInAgain) {
    ASSERT_EQ(Login(), 0);
    ASSERT_TRUE(sim.WaitForAccepted(1, 3000));
    sim.DropConnections();
    ASSERT_TRUE(AdvanceUntil([&] { return sim.RequestsOfType("UserLogin").size() >= 2; }));
    EXPECT_GE(sim.AcceptedConnections(), 2);
    auto logins = sim.RequestsOfType("UserLogin");
    EXPECT_EQ(logins.back().message.Field("password"), "secret");
    EXPECT_NE(logins.back().connection, logins.front().connection);

    // Three refused re-logins: three attempts, then the link is kept.
    cmssim::InstallDeviceHandlers(sim, [&] {
        auto refusing = settings;
        refusing.password = "changed";
        return refusing;
    }());
    sim.ClearRequests();
    sim.DropConnections();
    ASSERT_TRUE(AdvanceUntil([&] { return !sim.RequestsOfType("UserLogin").empty(); }));
    // Only the pauses between attempts from here: long steps could let the
    // link's liveness check end it, and its reconnect would try three times more.
    ASSERT_TRUE(AdvanceUntil([&] { return sim.RequestsOfType("UserLogin").size() >= 3; }, 101));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sim.RequestsOfType("UserLogin").size(), 3u);
    EXPECT_EQ(sim.OpenConnections(), 1);
}

TEST_F(LoginTest, LogoutClosesOnlyTheObjectsOwnChannel) {
    ASSERT_EQ(Login(), 0);
    device->Logout();
    EXPECT_EQ(device->Channel(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenConnections() == 0; }));

    // An attached object keeps the borrowed channel through Logout.
    IZevoCommand* borrowed = ZevoCreateCommandWithClock(&clock);
    ASSERT_EQ(borrowed->Connect("127.0.0.1", sim.Port(), 2000), 0);
    device->Attach(borrowed, "PU", "1000", "sess");
    device->Logout();
    EXPECT_EQ(device->Channel(), borrowed);
    settings.mapLocations["GU-1"] = {1, 2, 3, 4};
    cmssim::InstallDeviceHandlers(sim, settings);
    GuMapLocation location{};
    EXPECT_EQ(device->GetGuMapLocation("GU-1", "1000", "", &location), 0);
    device->Release();
    device = nullptr;
    // The borrowed channel outlives the object.
    EXPECT_EQ(sim.OpenConnections(), 1);
    borrowed->Release();
}

TEST_F(LoginTest, ALoginNeverClosesABorrowedChannel) {
    IZevoCommand* borrowed = ZevoCreateCommandWithClock(&clock);
    ASSERT_EQ(borrowed->Connect("127.0.0.1", sim.Port(), 2000), 0);
    device->Attach(borrowed, "PU", "1000", "sess");
    ASSERT_EQ(Login(), 0);
    EXPECT_NE(device->Channel(), borrowed);
    ASSERT_TRUE(WaitUntil([&] { return sim.OpenConnections() == 2; }));
    device->Logout();
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenConnections() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sim.OpenConnections(), 1);
    borrowed->Release();
}

TEST_F(LoginTest, ReleasingALoggedInObjectEndsItsChannel) {
    ASSERT_EQ(Login(), 0);
    device->Release();
    device = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenConnections() == 0; }));
}

TEST(DeviceConfig, SubInterfacesAndReferenceCount) {
    SteppedClock clock;
    CDeviceConfig* device = new CDeviceConfig(clock);
    // Each sub-interface holds a reference on the owner and gives it back on Release.
    ITavUnknown* interfaces[] = {device->GetVideoCfg(), device->GetDevCfg(), device->GetAlarmCfg(),
                                 device->GetPTZCfg()};
    for (ITavUnknown* sub : interfaces) ASSERT_NE(sub, nullptr);
    EXPECT_EQ(device->AddRef(), 6);
    EXPECT_EQ(device->Release(), 6);
    for (ITavUnknown* sub : interfaces) sub->Release();
    EXPECT_EQ(device->SetGlobalString("anything"), 0);
    EXPECT_EQ(device->Attach(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(device->SessionId(), "");
    EXPECT_EQ(device->AddRef(), 2);
    EXPECT_EQ(device->Release(), 2);
    EXPECT_EQ(device->Release(), 1);
}

TEST_F(AttachedDeviceTest, DebugCopiesHideSessionsAndCredentials) {
    char pattern[] = "/tmp/zevo-device-copies-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string state = pattern;
    std::string folder = state + "/zevo/test_status/";
    ASSERT_EQ(mkdir((state + "/zevo").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const char* before = std::getenv("XDG_STATE_HOME");
    std::string saved = before ? before : "";
    setenv("XDG_STATE_HOME", state.c_str(), 1);

    // A password before the host, after a ';' in the path or in the query.
    const std::vector<std::pair<std::string, std::string>> urls = {
        {"GU-1", "rtsp://admin:hidden@127.0.0.1:554/live"},
        {"GU-2", "rtsp://127.0.0.1:554/live;user=admin;password=hidden"},
        {"GU-3", "rtsp://127.0.0.1:554/live?user=admin&pwd=hidden"},
    };
    for (const auto& [guId, url] : urls) settings.mediaUrls[guId] = url;
    Install();
    for (const auto& [guId, url] : urls) {
        ZMediaUrlRequest request{};
        std::strcpy(request.guId, guId.c_str());
        ZMediaUrlAnswer answer{};
        EXPECT_EQ(device->GetMediaURL(&request, &answer), 0);
        EXPECT_EQ(std::string(answer.url), url);  // the caller gets it whole
        std::string sent = ReadFile(folder + "GetMediaURL_S.xml");
        std::string received = ReadFile(folder + "GetMediaURL.xml");
        EXPECT_NE(sent.find("GetMediaURL"), std::string::npos);
        EXPECT_EQ(sent.find("session-42"), std::string::npos);
        EXPECT_NE(received.find("decodeName"), std::string::npos) << url;
        EXPECT_EQ(received.find("hidden"), std::string::npos) << url;
    }

    if (before)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    std::system(("rm -rf '" + state + "'").c_str());
}

}  // namespace
