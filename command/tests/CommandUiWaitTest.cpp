// A request made on the user-interface thread leaves the window alive: posted
// calls keep running, under the wait cursor, until the reply comes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "command/IZevoCommand.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "tests/support/cms/ChannelTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "xml/IZXmlParser.h"

using cmssim::CmsSimulator;
using cmssim::SimMessage;
using cmssim::SimRequest;

TEST(CommandUiWaitTest, ARequestWaitingOnTheUiThreadStillRunsPostedCalls) {
    ASSERT_TRUE(IsUiThread());
    CmsSimulator sim;
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    sim.SetHandler("Hold", [](CmsSimulator&, const SimRequest&) { return std::optional<SimMessage>(); });
    IZXmlParser* parser = ZevoCreateParser();
    IZevoCommand* channel = ZevoCreateCommand();
    ASSERT_EQ(channel->Connect("127.0.0.1", sim.Port(), 2000), 0);

    // The peer answers only after a call posted to the user-interface thread
    // has run there: a request that blocked that thread would time out.
    std::atomic<bool> postedRan{false};
    std::atomic<bool> cursorShown{false};
    std::thread peer([&] {
        ASSERT_TRUE(sim.WaitForRequests("Hold", 1, 5000));
        ASSERT_TRUE(PostToUiThread([&] {
            cursorShown = IsWaitCursorShown();
            postedRan = true;
        }));
        ASSERT_TRUE(WaitUntil([&] { return postedRan.load(); }, 5000));
        SimRequest held = sim.RequestsOfType("Hold")[0];
        SimMessage answer = CmsSimulator::MakeAnswer(held);
        answer.Add("value", "after the posted call");
        sim.Reply(held, answer);
    });

    IZXmlDocument* request = nullptr;
    parser->CreateMessage(&request, "Hold");
    IZXmlDocument* reply = nullptr;
    EXPECT_EQ(channel->Request(1, request, &reply, 10000), 0);
    peer.join();
    EXPECT_TRUE(postedRan);
    EXPECT_TRUE(cursorShown);
    EXPECT_FALSE(IsWaitCursorShown());
    EXPECT_EQ(FieldOf(reply, "value"), "after the posted call");
    if (reply) reply->Release();
    channel->Release();
    parser->Release();
}
