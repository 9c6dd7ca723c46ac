// The device capability cache over the simulated CMS: one request per device
// and domain while the cache holds its record.
#include <atomic>

#include "common/Base64.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/organ/OrganVideoSheetContext.h"
#include "plugins/rtvideo/organ/tests/OrganTestSupport.h"

namespace {

// Has the simulated CMS answer GetTransparentParam with a record that the tests steer: refuse
// turns the answer into a refusal, and answerLength sets how many bytes it carries. Counting the
// requests then shows whether the panel answered from its cache.
class OrganCapabilityTest : public PanelFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, then the handler, then Login, so the handler already
        // stands when the session begins.
        PanelFixture::SetUp();
        // The device answers with its record: byte 74 tells the devices apart.
        sim.SetHandler("GetTransparentParam", [this](cmssim::CmsSimulator&, const cmssim::SimRequest& request) {
            cmssim::SimMessage answer = cmssim::CmsSimulator::MakeAnswer(request, refuse.load() ? 1 : 0);
            if (refuse.load()) return std::optional<cmssim::SimMessage>(answer);
            // answerLength is the number of bytes read from this array, so a test must keep it
            // between 0 and 120.
            uint8_t record[120] = {};
            const std::string puId = request.message.Field("puId").value_or("");
            // The character code itself is stored: a PU id ending in 1 gives '1', which is 49.
            record[74] = static_cast<uint8_t>(puId.empty() ? 0 : puId.back());
            // The payload's length is counted in characters of its Base64 text.
            const std::string data = Base64EncodeText(record, static_cast<size_t>(answerLength.load()));
            answer.Add("length", static_cast<long long>(data.size()));
            answer.Add("data", data);
            return std::optional<cmssim::SimMessage>(answer);
        });
        Login();
    }

    // Fields that aren't given stay zero. The texts are copied without a length check and must fit
    // their fields.
    static ZPlayChannelInfo Channel(const std::string& puId, const std::string& key, const char* domain) {
        ZPlayChannelInfo channel{};
        std::strcpy(channel.deviceId, puId.c_str());
        std::strcpy(channel.channelId, key.c_str());
        std::strcpy(channel.domainId, domain);
        return channel;
    }
    size_t Requests() { return sim.RequestsOfType("GetTransparentParam").size(); }

    // The tests write these two and the handler reads them; being atomic, they may be shared even
    // if the handler runs on another thread.
    std::atomic<bool> refuse{false};
    std::atomic<int> answerLength{120};
};

TEST_F(OrganCapabilityTest, AreaPagesReadTheCachedByteWithoutAsking) {
    // The area pages' channel record: GU id and domain, no PU id.
    const ZPlayChannelInfo channel = Channel("", ChannelId(kGate, 3), kDomain);
    OrganVideoSheetContext context(*panel, channel);
    IAreaPreviewHost& host = context;
    EXPECT_EQ(host.AbilityByte(channel, 74), -1) << "nothing cached yet";
    EXPECT_EQ(Requests(), 0u) << "the area pages never ask the device";
    ZPlayChannelInfo device = Channel(kGate, ChannelId(kGate, 1), kDomain);
    // Channel 1 fills the cache, while the checks ask about channel 3. Both find the same record
    // because the key holds only device and domain.
    ASSERT_EQ(panel->GetDeviceAbility(&device, 1, nullptr), 1);
    EXPECT_EQ(host.AbilityByte(channel, 74), '1');
    // A cached byte of zero is 0, distinct from the -1 for a record that isn't there.
    EXPECT_EQ(host.AbilityByte(channel, 0), 0);
    EXPECT_EQ(host.AbilityByte(channel, 120), -1) << "past the record";
    EXPECT_EQ(host.AbilityByte(channel, -1), -1);
    EXPECT_EQ(host.AbilityByte(Channel("", ChannelId(kGate, 3), "other"), 74), -1) << "another domain";
    // The one request came from GetDeviceAbility; the five AbilityByte calls after it added none,
    // not even the one that missed.
    EXPECT_EQ(Requests(), 1u);
}

TEST_F(OrganCapabilityTest, ChannelsOfOneDeviceShareOneEntry) {
    DeviceAbilityRecord record{};
    ZPlayChannelInfo first = Channel(kGate, ChannelId(kGate, 1), kDomain);
    ZPlayChannelInfo second = Channel(kGate, ChannelId(kGate, 2), kDomain);
    ASSERT_EQ(panel->GetDeviceAbility(&first, 0, &record), 1);
    EXPECT_EQ(record.bytes[74], '1');
    // The record pointer may be null: the call still succeeds, here from the entry that the first
    // channel made.
    ASSERT_EQ(panel->GetDeviceAbility(&second, 2, nullptr), 1);
    EXPECT_EQ(Requests(), 1u);
    const auto request = sim.RequestsOfType("GetTransparentParam").at(0).message;
    EXPECT_EQ(request.Field("type"), "34");
    EXPECT_EQ(request.Field("puId"), kGate);

    DeviceAbilityRecord found{};
    EXPECT_EQ(panel->FindDeviceAbility(&found, (std::string(kGate) + kDomain).c_str()), 1);
    EXPECT_EQ(found.bytes[74], '1');
    EXPECT_EQ(panel->FindDeviceAbility(&found, nullptr), 0);
    EXPECT_EQ(panel->FindDeviceAbility(nullptr, "x"), 0);
    EXPECT_EQ(panel->GetDeviceAbility(nullptr, 0, &found), 0);
}

TEST_F(OrganCapabilityTest, OnePuIdUnderTwoDomainsGivesTwoEntries) {
    ZPlayChannelInfo own = Channel(kGate, "", kDomain);
    // The PU id is the same, but the domain is part of the key, so the entry for kDomain can't
    // answer for 2000.
    ZPlayChannelInfo foreign = Channel(kGate, "", "2000");
    ASSERT_EQ(panel->GetDeviceAbility(&own, 0, nullptr), 1);
    ASSERT_EQ(panel->GetDeviceAbility(&foreign, 0, nullptr), 1);
    EXPECT_EQ(Requests(), 2u);
    EXPECT_EQ(panel->CachedAbilityCount(), 2u);
}

TEST_F(OrganCapabilityTest, AnEmptyPuIdIsTakenFromThePlayKey) {
    // The play key names channel 2 at level 1; the PU id taken from it is just the device part,
    // kHall.
    ZPlayChannelInfo channel = Channel("", ChannelId(kHall, 2, 1), kDomain);
    DeviceAbilityRecord record{};
    ASSERT_EQ(panel->GetDeviceAbility(&channel, 2, &record), 1);
    EXPECT_EQ(sim.RequestsOfType("GetTransparentParam").at(0).message.Field("puId"), kHall);
    EXPECT_EQ(panel->FindDeviceAbility(&record, (std::string(kHall) + kDomain).c_str()), 1);
}

TEST_F(OrganCapabilityTest, FailuresAndWrongLengthsAreNotCached) {
    ZPlayChannelInfo channel = Channel(kGate, "", kDomain);
    refuse = true;
    EXPECT_EQ(panel->GetDeviceAbility(&channel, 0, nullptr), 0);
    refuse = false;
    // 100 bytes arrive with a successful result but don't make a full record of 120, so the answer
    // is turned down.
    answerLength = 100;
    EXPECT_EQ(panel->GetDeviceAbility(&channel, 0, nullptr), 0);
    answerLength = 120;
    EXPECT_EQ(panel->GetDeviceAbility(&channel, 0, nullptr), 1);
    // Three calls made three requests: neither failure left an entry that could have answered the
    // call after it.
    EXPECT_EQ(Requests(), 3u);
}

TEST_F(OrganCapabilityTest, RefreshAndLinkLossEmptyTheCache) {
    ZPlayChannelInfo channel = Channel(kGate, "", kDomain);
    ASSERT_EQ(panel->GetDeviceAbility(&channel, 0, nullptr), 1);
    // SendMessage returns only once the command has been handled, so the cache can be checked
    // right after it.
    SendMessage(WindowHandle(panel), WM_COMMAND, IDC_ORGAN_REFRESH, 0);
    EXPECT_EQ(panel->CachedAbilityCount(), 0u);
    ASSERT_EQ(panel->GetDeviceAbility(&channel, 0, nullptr), 1);
    EXPECT_EQ(Requests(), 2u);
    panel->OnLinkLost();
    EXPECT_EQ(panel->CachedAbilityCount(), 0u);
}

}  // namespace
