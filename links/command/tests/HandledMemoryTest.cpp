// What large handled messages leave behind: once handled, their memory goes
// back to the system. Not under the sanitizers, whose allocator keeps freed
// memory aside on purpose.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>

#include "command/IZevoCommand.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/cms/ChannelTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimFrameIo.h"
#include "tests/support/cms/SteppedClock.h"

using cmssim::CmsSimulator;
using cmssim::SimFrameIo;

namespace {

struct Handled {
    std::atomic<int> count{0};
    std::atomic<size_t> largestText{0};
};

int OnNotice(IZevoCommand*, int, IZXmlDocument* message, void* user) {
    auto* handled = static_cast<Handled*>(user);
    handled->largestText = std::max(handled->largestText.load(), FieldOf(message, "text").size());
    return ++handled->count;
}

TEST(HandledMemoryTest, LargeNoticesGiveTheirMemoryBackOnceHandled) {
    CmsSimulator sim;
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    SteppedClock clock;
    IZevoCommand* channel = ZevoCreateCommandWithClock(&clock);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->Connect("127.0.0.1", sim.Port(), 2000), 0);
    Handled handled;
    channel->Subscribe("Notice", &OnNotice, &handled);

    constexpr size_t kText = 15u << 20;
    const size_t before = ResidentBytes();
    {
        const std::string frame =
            SimFrameIo::Encode(0, "<message type=\"Notice\"><text>" + std::string(kText, 'n') + "</text></message>");
        for (int notice = 1; notice <= 20; ++notice) {
            ASSERT_TRUE(sim.SendRaw(sim.AcceptedConnections(), frame));
            ASSERT_TRUE(WaitUntil([&] { return handled.count == notice; }, 30000)) << "notice " << notice;
        }
    }
    EXPECT_EQ(handled.largestText, kText);
    const size_t after = ResidentBytes();
    channel->Release();
    // Each notice passes through as its frame, its text and its tree; what
    // stays is at most about one of them, not forty.
    EXPECT_LT(after - std::min(after, before), size_t{96} << 20)
        << (after >> 20) << " MB resident after the notices, " << (before >> 20) << " MB before";
}

}  // namespace
