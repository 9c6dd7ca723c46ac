// A request made on the user-interface thread leaves the window alive: a
// sender that blocks for its answer is served inside the wait, under the wait
// cursor, while posted calls wait until the request has its reply.
#include <gtest/gtest.h>

#include <QCoreApplication>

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

TEST(CommandUiWaitTest, ARequestWaitingOnTheUiThreadServesBlockedSendersAndHoldsPostedCalls) {
    ASSERT_TRUE(IsUiThread());
    CmsSimulator sim;
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    sim.SetHandler("Hold", [](CmsSimulator&, const SimRequest&) { return std::optional<SimMessage>(); });
    IZXmlParser* parser = ZevoCreateParser();
    IZevoCommand* channel = ZevoCreateCommand();
    ASSERT_EQ(channel->Connect("127.0.0.1", sim.Port(), 2000), 0);

    // The peer answers only after a call it sends to the user-interface
    // thread, blocking for it, has run there: a request that blocked that
    // thread would time out. A call it posts first waits for the reply.
    std::atomic<bool> sentRan{false};
    std::atomic<bool> cursorShown{false};
    std::atomic<bool> postedRan{false};
    std::atomic<bool> postedBeforeReply{false};
    std::atomic<bool> replied{false};
    std::thread peer([&] {
        ASSERT_TRUE(sim.WaitForRequests("Hold", 1, 5000));
        ASSERT_TRUE(PostToUiThread([&] {
            postedBeforeReply = !replied.load();
            postedRan = true;
        }));
        ASSERT_TRUE(CallOnUiThread([&] {
            cursorShown = IsWaitCursorShown();
            sentRan = true;
        }));
        SimRequest held = sim.RequestsOfType("Hold")[0];
        SimMessage answer = CmsSimulator::MakeAnswer(held);
        answer.Add("value", "after the sent call");
        sim.Reply(held, answer);
    });

    IZXmlDocument* request = nullptr;
    parser->CreateMessage(&request, "Hold");
    IZXmlDocument* reply = nullptr;
    EXPECT_EQ(channel->Request(1, request, &reply, 10000), 0);
    replied = true;
    peer.join();
    EXPECT_TRUE(sentRan);
    EXPECT_TRUE(cursorShown);
    EXPECT_FALSE(IsWaitCursorShown());
    EXPECT_EQ(FieldOf(reply, "value"), "after the sent call");
    // The posted call runs from the event loop once the wait is over.
    for (int i = 0; i < 500 && !postedRan; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(postedRan);
    EXPECT_FALSE(postedBeforeReply) << "a posted call ran inside the wait";
    if (reply) reply->Release();
    channel->Release();
    parser->Release();
}
