// The record list asks the CMS for a page of records and for a record's
// address on the user-interface thread. A held answer lets a lost link, a new
// login, a play-list notice and the table's close come during that wait: the
// notice and the close wait for the request's end, and what the request
// brought is shown (or its failure said) with nothing freed under it.
#include <functional>
#include <string>

#include "controls/CZListCtrl.h"
#include "plugins/hisvideo/models/PlayWindowExtra.h"
#include "plugins/hisvideo/tests/HisLogSupport.h"
#include "tests/support/cms/HeldAnswer.h"

namespace {

class HisLogHeldAnswerTest : public HisLogTest {
protected:
    void SetUp() override {
        settings.storeLogRows = 50;
        settings.mediaUrlTemplate = "rtsp://127.0.0.1:8554/{guId}";
        HisLogTest::SetUp();
    }
    // A panel on a link of its own: a dropped link leaves the next case a live one.
    void Reopen() {
        dialog.reset();
        if (command) command->Release();
        command = ZevoCreateCommand();
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 2000), 0);
        view.command = command;
        MakeDialog();
    }
    bool Listed() const { return dialog && dialog->RecordList()->GetItemCount() > 0; }
};

TEST_F(HisLogHeldAnswerTest, SearchAndPlayWaitingForTheCmsOutliveALostLinkALoginANoticeAndAClose) {
    struct Request {
        const char* type;
        std::function<void()> before;
        std::function<void()> ask;
        std::function<bool()> done;
    };
    const Request requests[] = {
        {"GetStoreLog", [] {}, [this] { dialog->StartQuery(Search(0), channel); }, [this] { return Listed(); }},
        {"GetMediaURL",
         [this] {
             dialog->StartQuery(Search(0), channel);
             ASSERT_TRUE(Listed());
         },
         [this] { dialog->PlayRow(0); }, [this] { return !view.played.empty(); }},
    };
    bool doneWhenClosed = false;
    const Request* current = nullptr;
    struct Inside {
        const char* name;
        std::function<void()> run;
        bool panelStays, requestSucceeds;
    };
    const Inside insides[] = {
        {"a lost link", [this] { sim.DropConnections(); }, true, false},
        {"a new login", [this] { dialog->SetSession(command, "2"); }, true, true},
        // The view reports that window 0's playback ended.
        {"a play-list notice", [this] { dialog->UpdatePlayList(0, nullptr, IHisRecordList::kPlayListRemove); }, true,
         true},
        // The host closes the table: posted, it waits for the request's end.
        {"the table's close",
         [&] {
             PostToUiThread([&] {
                 doneWhenClosed = current->done();
                 dialog.reset();
             });
         },
         false, true},
    };
    for (const Request& request : requests) {
        current = &request;
        for (const Inside& inside : insides) {
            SCOPED_TRACE(std::string(request.type) + " with " + inside.name);
            Reopen();
            view.played.clear();
            view.messages.clear();
            view.play.prompts.clear();
            request.before();
            doneWhenClosed = false;
            EXPECT_TRUE(cmssim::RunInsideHeldAnswer(sim, request.type, request.ask, inside.run));
            Settle();
            if (!inside.panelStays) {
                EXPECT_EQ(dialog, nullptr);
                EXPECT_TRUE(doneWhenClosed) << "the close ran inside the request's wait";
                continue;
            }
            // A dropped link may fail the request; either way the panel stands and says so.
            if (inside.requestSucceeds) EXPECT_TRUE(request.done());
            if (!request.done()) EXPECT_TRUE(!view.messages.empty() || !view.play.prompts[0].empty()) << "said nothing";
        }
    }
}

}  // namespace
