#pragma once
// A device-configuration object attached to a channel connected to the
// simulated CMS, on simulated time.
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "common/TavUnknownImpl.h"
#include "device/CDeviceConfig.h"
#include "device/IDataLogCB.h"
#include "device/INotifyEventCB.h"
#include "tests/support/cms/ChannelTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/cms/SteppedClock.h"

// Runs `call` on another thread while simulated time moves on, so a request
// left unanswered runs into its time-out.
template <class Call>
auto RunAdvancing(SteppedClock& clock, Call call) {
    auto result = std::async(std::launch::async, call);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) clock.Advance(1000);
    return result.get();
}

// Collects the device events the channel's worker hands on.
class EventSink : public TavUnknownImpl<INotifyEventCB> {
public:
    int32_t OnEvent(int channel, int kind, int type, const void* data, int length) override {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(
            {channel, kind, type, std::string(static_cast<const char*>(data), static_cast<size_t>(length))});
        return 0;
    }
    struct Event {
        int channel, kind, type;
        std::string bytes;
    };
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return events.size();
    }
    std::mutex mutex;
    std::vector<Event> events;
};

// Collects what a list query delivers.
class RowCollector : public TavUnknownImpl<IDataLogCB> {
public:
    int32_t OnBegin(int first, int last) override {
        begins.push_back({first, last});
        return 0;
    }
    int32_t OnData(const void* record, int size) override {
        sizes.push_back(size);
        if (size == sizeof(ZStoreLogRecord)) rows.push_back(*static_cast<const ZStoreLogRecord*>(record));
        return 0;
    }
    int32_t OnEnd(int total, int session) override {
        ends.push_back({total, session});
        return 0;
    }

    std::vector<std::pair<int, int>> begins;
    std::vector<std::pair<int, int>> ends;
    std::vector<int> sizes;
    std::vector<ZStoreLogRecord> rows;
};

class AttachedDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        cmssim::InstallDeviceHandlers(sim, settings);
        channel = ZevoCreateCommandWithClock(&clock);
        ASSERT_NE(channel, nullptr);
        ASSERT_EQ(channel->Connect("127.0.0.1", sim.Port(), 2000), 0);
        // The simulator pushes only to connections it has taken in: wait for it.
        ASSERT_TRUE(sim.WaitForAccepted(1, 5000));
        device = new CDeviceConfig(clock);
        ASSERT_EQ(device->Attach(channel, "PU-1", "1000", "session-42"), 0);
    }
    void TearDown() override {
        if (device) device->Release();
        if (channel) channel->Release();
    }
    void Install() { cmssim::InstallDeviceHandlers(sim, settings); }
    // The children of the last recorded request of that type, in order.
    std::vector<std::string> FieldNames(const std::string& type) {
        std::vector<std::string> names;
        auto requests = sim.RequestsOfType(type);
        if (requests.empty()) return names;
        for (const auto& field : requests.back().message.Fields().Children()) names.push_back(field.Name());
        return names;
    }
    cmssim::SimMessage LastRequest(const std::string& type) {
        auto requests = sim.RequestsOfType(type);
        return requests.empty() ? cmssim::SimMessage() : requests.back().message;
    }

    cmssim::CmsSimulator sim;
    cmssim::SimDeviceSettings settings;
    SteppedClock clock;
    IZevoCommand* channel = nullptr;
    CDeviceConfig* device = nullptr;
};
