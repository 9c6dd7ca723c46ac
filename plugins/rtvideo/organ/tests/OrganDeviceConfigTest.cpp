// Every play and every sheet of the panel asks the CMS on a
// device-configuration object of its own: requests made at the same time
// neither wait for one another nor meet on one object, and each gets its own
// answer.
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "common/StringUtil.h"
#include "common/TavUnknownImpl.h"
#include "device/ZevoDevice.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/organ/OrganPageContext.h"
#include "plugins/rtvideo/organ/tests/OrganTestSupport.h"

namespace {

// What the watched objects saw: which object each media URL request went
// through, and whether two threads were ever inside one object at once.
struct ObjectLog {
    // Guards urlRequests only; overlapped is atomic because Inside sets it without taking this
    // lock.
    std::mutex mutex;
    // Kept in the order the calls began. The pointers are only compared, so an entry may outlive
    // the object it names.
    std::vector<const IDeviceConfig*> urlRequests;
    // Once set it is never cleared, so an overlap at any moment of the test still shows at the
    // end.
    std::atomic<bool> overlapped{false};
};

// The device library's own object, watched.
class WatchedDeviceConfig : public TavUnknownImpl<IDeviceConfig> {
public:
    // The log is held by reference and must outlive this object. The inner object belongs to this
    // one, which releases it in the destructor.
    explicit WatchedDeviceConfig(ObjectLog& log) : m_log(log), m_inner(CreateDevConfig()) {}
    ~WatchedDeviceConfig() override { m_inner->Release(); }

    int32_t Attach(IZevoCommand* channel, const char* puId, const char* domainId, const char* sessionId) override {
        // The guard lives until the return, so the whole forwarded call counts as time spent
        // inside.
        Inside inside(*this);
        return m_inner->Attach(channel, puId, domainId, sessionId);
    }
    int32_t GetMediaURL(const ZMediaUrlRequest* request, ZMediaUrlAnswer* answer) override {
        {
            // The lock covers the push alone. Held across the forwarded call, it would make the
            // requests queue here, and a handler waiting for three of them would never see the
            // second.
            std::lock_guard<std::mutex> lock(m_log.mutex);
            m_log.urlRequests.push_back(this);
        }
        Inside inside(*this);
        return m_inner->GetMediaURL(request, answer);
    }
    int32_t GetTransparentParam(int channel, int type, void* buffer, int* length, int routeFlag, const char* puId,
                                const char* domainId, const char* route) override {
        Inside inside(*this);
        return m_inner->GetTransparentParam(channel, type, buffer, length, routeFlag, puId, domainId, route);
    }
    // These getters are not counted, so calls made through the interfaces they return go
    // unwatched.
    IZDevCfg* GetDevCfg() override { return m_inner->GetDevCfg(); }
    IZVideoCfg* GetVideoCfg() override { return m_inner->GetVideoCfg(); }
    IAlarmCfg* GetAlarmCfg() override { return m_inner->GetAlarmCfg(); }
    IPTZCfg* GetPTZCfg() override { return m_inner->GetPTZCfg(); }

    // From here on nothing reaches the inner object: the calls give fixed results, mostly the
    // failure value -1.
    int32_t Login(const char*, int, const char*, const char*, int) override { return -1; }
    void Logout() override {}
    int32_t GetStoreLog(const char*, const char*, const char*, const ZStoreLogQuery*, IDataLogCB*) override {
        return -1;
    }
    int32_t GetGuMss(const char*, const char*, const char*, ZGuMssList*) override { return -1; }
    int32_t GetGuMapLocation(const char*, const char*, const char*, GuMapLocation*) override { return -1; }
    int32_t FirmwareUpgrade(const wchar_t*, char*, int) override { return -1; }
    int32_t StartUpgradeData(IStreamCB*) override { return -1; }
    int32_t StopUpgradeData() override { return -1; }
    int32_t SetTransparentParam(int, int, const void*, int, int, int, int, int) override { return -1; }
    int32_t RegisterNotify(INotifyEventCB*) override { return -1; }
    int32_t ControlDev(int, int, const void*, int) override { return -1; }
    int32_t SetGlobalString(const char*) override { return 0; }

private:
    class Inside {
    public:
        explicit Inside(WatchedDeviceConfig& self) : m_self(self) {
            // fetch_add returns the count before the increment: the first caller gets 0, and a
            // second one entering before the first has left gets 1 and marks the overlap.
            if (m_self.m_callers.fetch_add(1) > 0) m_self.m_log.overlapped = true;
        }
        ~Inside() { m_self.m_callers.fetch_sub(1); }
        // A copy would lower the count a second time for a single entry.
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        WatchedDeviceConfig& m_self;
    };

    ObjectLog& m_log;
    IDeviceConfig* m_inner;
    // Counted per object, so calls running at once on different objects do not mark an overlap.
    std::atomic<int> m_callers{0};
};

class OrganDeviceConfigTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // The factory for configuration objects goes in through the constructor's parts, so the
        // panel already there is replaced rather than altered.
        delete panel;
        favorites = new FakeCollectWnd();
        OrganPanelParts parts;
        parts.favorites = favorites;
        // Each call makes a new object, and all of them write to the fixture's one log.
        parts.makeDeviceConfig = [this] { return new WatchedDeviceConfig(log); };
        panel = new COrganDevDlg(owner, &host, parts);
        panel->resize(300, 600);
        Login();
    }

    // No media URL is answered before `count` requests for one are in: then
    // all are, the last first (a CMS answers in any order).
    void HoldUrlAnswersUntil(size_t count) {
        sim.SetHandler("GetMediaURL", [this, count](cmssim::CmsSimulator& cms, const cmssim::SimRequest& request) {
            std::vector<cmssim::SimRequest> ready;
            {
                std::lock_guard<std::mutex> lock(heldMutex);
                held.push_back(request);
                // With a count of 3, the first two requests are parked here and get no reply yet;
                // the third passes on and releases them all.
                if (held.size() < count) return std::optional<cmssim::SimMessage>();
                // The swap empties held, so a later request would start a new batch of the same
                // size. It also lets the replies go out after the lock is released.
                ready.swap(held);
            }
            for (auto waiting = ready.rbegin(); waiting != ready.rend(); ++waiting)
                cms.Reply(*waiting, UrlAnswer(*waiting));
            return std::optional<cmssim::SimMessage>();
        });
    }

    static cmssim::SimMessage UrlAnswer(const cmssim::SimRequest& request) {
        cmssim::SimMessage answer = cmssim::CmsSimulator::MakeAnswer(request);
        // The URL ends in the channel id of its own request, so an answer delivered to the wrong
        // caller shows in the text.
        answer.Add("url", "rtsp://127.0.0.1:8554/live/" + request.message.Field("guId").value_or(""));
        answer.Add("decodeName", "ZevoPlayCtrlTav");
        return answer;
    }

    ObjectLog log;
    std::mutex heldMutex;
    std::vector<cmssim::SimRequest> held;
};

TEST_F(OrganDeviceConfigTest, PlaysAndASheetAskAtOnceEachOnAnObjectOfItsOwn) {
    // Three is the two plays plus the sheet's request; with a larger count the sheet's call below
    // would get no answer.
    HoldUrlAnswersUntil(3);
    panel->PlayNode(0, Node(ChannelId(kGate, 1)), TRUE, kConnectTypeNormal);
    panel->PlayNode(1, Node(ChannelId(kHall, 1)), TRUE, kConnectTypeNormal);
    // Neither play can have been answered yet, so a second request arrives only if it does not
    // depend on the first one finishing. Waiting for both here also makes the sheet's request the
    // last in the log.
    ASSERT_TRUE(DispatchUntil([&] { return sim.RequestsOfType("GetMediaURL").size() >= 2; }))
        << "the second play waited for the first";

    // A sheet opened meanwhile asks on its own object; its answer comes once
    // all three requests are in, so all three were under way together.
    OrganPageContext sheet(*panel, {kGate, kDomain, ""});
    ASSERT_NE(sheet.DeviceConfig(), nullptr);
    ZMediaUrlRequest request{};
    CopyTextToField(request.guId, sizeof request.guId, ChannelId(kGate, 2).c_str());
    CopyTextToField(request.domainId, sizeof request.domainId, kDomain);
    ZMediaUrlAnswer answer{};
    // This call returns with its answer filled in. Its own request is the third, the one that lets
    // the handler reply to all.
    ASSERT_EQ(sheet.DeviceConfig()->GetMediaURL(&request, &answer), 0);
    EXPECT_EQ(std::string(answer.url), "rtsp://127.0.0.1:8554/live/" + ChannelId(kGate, 2));

    // Each answer reached the request it answers.
    ASSERT_TRUE(WaitForPlays(2));
    for (const PlayWndCall& play : playWnd.CallsOf("play")) {
        // Window 0 must hold the gate's channel and window 1 the hall's, although the replies went
        // out in reverse order.
        EXPECT_EQ(std::string(play.info.url),
                  "rtsp://127.0.0.1:8554/live/" + ChannelId(play.index == 0 ? kGate : kHall, 1))
            << "window " << play.index;
    }

    std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_EQ(log.urlRequests.size(), 3u);
    // The set drops repeated pointers: two requests sharing an object would leave 2. All three
    // calls were under way together, so a freed address cannot have been reused between them.
    EXPECT_EQ(std::set<const IDeviceConfig*>(log.urlRequests.begin(), log.urlRequests.end()).size(), 3u)
        << "each request went through an object of its own";
    EXPECT_EQ(log.urlRequests.back(), sheet.DeviceConfig());
    EXPECT_FALSE(log.overlapped) << "two threads were inside one object at once";
}

}  // namespace
