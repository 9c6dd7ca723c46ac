// The disk page against the simulated CMS: the list as the device reports
// it, formatting with the progress the simulator pushes (0 to 100, then the
// buttons come back), pushes for another device or for a disk not being
// formatted changing nothing, and a second subscriber of the push that
// subscribed first still hearing it.
#include <QCoreApplication>

#include <atomic>
#include <functional>

#include "command/IZevoCommand.h"
#include "controls/CZListCtrl.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/pages/CDiskManagePage.h"
#include "plugins/rtvideo/pages/tests/DevParamTestSupport.h"
#include "tests/support/DispatchUntil.h"
#include "tests/support/cms/SimMessage.h"

namespace {

// Opens the disk page against the simulator, starts formats through its button and feeds it
// progress pushes. Opening reads the disk list at once, so rows can be checked directly, but a
// push takes effect later through the event loop and has to be awaited with DispatchUntil. The
// page follows one disk at a time: FormattingDisk names it, pushes for it move the status text,
// and it returns to -1 when the format ends or is refused. This callback counts pushes for a
// second subscriber, atomically because the channel may call it outside the test's thread.
int CountPush(IZevoCommand*, int, IZXmlDocument*, void* user) {
    ++*static_cast<std::atomic<int>*>(user);
    return 1;
}

class DiskManagePageTest : public DevParamPageTest {
protected:
    // The caller owns the page although it is opened in the fixture's sheet. As a local of the
    // test it is destroyed before the sheet, so the sheet never deletes it a second time.
    std::unique_ptr<CDiskManagePage> Open(PageTarget target) {
        auto page = std::make_unique<CDiskManagePage>(devContext, std::move(target));
        page->CreatePage(&sheet);
        return page;
    }
    static CZListCtrl* List(CDiskManagePage& page) {
        return dynamic_cast<CZListCtrl*>(GetDlgItem(&page, CDiskManagePage::kListId));
    }
    static std::wstring Status(CDiskManagePage& page, int row) { return List(page)->GetItemText(row, 3); }
    // False means at least one button is off, not both; a test that needs both disabled has to
    // check them one by one.
    static bool ButtonsOn(CDiskManagePage& page) {
        return GetDlgItem(&page, CDiskManagePage::kFormatButtonId)->isEnabled() &&
               GetDlgItem(&page, CDiskManagePage::kRefreshButtonId)->isEnabled();
    }
    // A null puId leaves the element out altogether instead of sending an empty one. Returning
    // from here means the push was sent, not that the page has handled it.
    void PushProgress(const char* puId, int diskNo, int progress) {
        cmssim::SimMessage push("SubmitFormatProgress");
        if (puId) push.Add("puId", puId);
        push.Add("diskNo", diskNo);
        push.Add("fmtProgress", progress);
        ASSERT_EQ(sim.Push(push), 1) << "the page's channel is connected";
    }
    // Formats the second disk (row 1) after the operator's yes.
    void FormatSecondDisk(CDiskManagePage& page) {
        // Row 1 carries disk number 2. Whether a request follows depends on devContext.answer: 1
        // goes ahead, 2 cancels.
        List(page)->SetItemSelected(1, true);
        page.WindowProc(WM_COMMAND, MAKEWPARAM(CDiskManagePage::kFormatButtonId, BN_CLICKED), 0);
    }
};

TEST_F(DiskManagePageTest, TheListShowsTheDisksAndSubscribesOnceWhateverTheRefreshes) {
    auto page = Open(Target());
    CZListCtrl* list = List(*page);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), L"1");
    EXPECT_EQ(list->GetItemText(0, 1), L"500");
    EXPECT_EQ(list->GetItemText(0, 2), L"120");
    EXPECT_EQ(Status(*page, 0), L"Normal");
    EXPECT_EQ(Status(*page, 1), L"Not formatted");
    EXPECT_EQ(list->GetItemData(1), 2);
    EXPECT_TRUE(page->IsSubscribed());
    EXPECT_TRUE(ButtonsOn(*page));
    for (int i = 0; i < 2; ++i)
        page->WindowProc(WM_COMMAND, MAKEWPARAM(CDiskManagePage::kRefreshButtonId, BN_CLICKED), 0);
    // One read from opening the page plus two refreshes. The row count below stays at 2 because a
    // refresh replaces the rows and does not append to them.
    EXPECT_EQ(Count("GetDiskInfo"), 3u);
    EXPECT_EQ(list->GetItemCount(), 2);
    SaveShot(*page, "page_disks");
}

TEST_F(DiskManagePageTest, FormattingFollowsThePushedProgressAndIgnoresOtherDevicesDisks) {
    // Another module that subscribed to the push before the page (the channel
    // calls every subscriber, so both hear it).
    std::atomic<int> earlier{0};
    // Subscribed before the page opens, so a page that took over the push instead of joining it
    // would stop this counter.
    const int earlierId = context.Command()->Subscribe("SubmitFormatProgress", &CountPush, &earlier);
    auto page = Open(Target());

    FormatSecondDisk(*page);
    ASSERT_EQ(Count("FormatDisk"), 1u);
    EXPECT_EQ(LastField("FormatDisk", "diskNo"), "2");
    EXPECT_EQ(page->FormattingDisk(), 2);
    EXPECT_EQ(Status(*page, 1), L"Formatting…");
    EXPECT_FALSE(GetDlgItem(page.get(), CDiskManagePage::kFormatButtonId)->isEnabled());
    EXPECT_FALSE(GetDlgItem(page.get(), CDiskManagePage::kRefreshButtonId)->isEnabled());

    PushProgress(kPu, 2, 0);
    ASSERT_TRUE(DispatchUntil([&] { return Status(*page, 1) == L"Formatting: 0%"; }, 10));
    PushProgress(nullptr, 2, 37);  // a push without a device name counts for the page's device
    ASSERT_TRUE(DispatchUntil([&] { return Status(*page, 1) == L"Formatting: 37%"; }, 10));
    // Neither of these two pushes may end the format. They are sent ahead of the 64% push so that
    // its arrival shows they were passed over: had either 100 been accepted, the status would read
    // Formatted and the wait would fail.
    PushProgress("PU00000000000099", 2, 100);  // another device's disk 2
    PushProgress(kPu, 1, 100);                 // a disk this page does not format
    PushProgress(kPu, 2, 64);
    ASSERT_TRUE(DispatchUntil([&] { return Status(*page, 1) == L"Formatting: 64%"; }, 10));
    EXPECT_EQ(Status(*page, 0), L"Normal");
    EXPECT_EQ(List(*page)->GetItemText(1, 2), L"0");
    EXPECT_FALSE(ButtonsOn(*page));

    PushProgress(kPu, 2, 100);
    ASSERT_TRUE(DispatchUntil([&] { return ButtonsOn(*page); }, 10));
    EXPECT_EQ(Status(*page, 1), L"Formatted");
    EXPECT_EQ(List(*page)->GetItemText(1, 2), L"1000") << "a formatted disk is all free";
    EXPECT_EQ(page->FormattingDisk(), -1);
    // Six pushes so far: 0, 37, the two ignored 100s, 64 and the final 100. The page filters them
    // for itself; this subscriber gets them unfiltered.
    EXPECT_TRUE(DispatchUntil([&] { return earlier.load() == 6; }, 10)) << "the earlier subscriber heard every push";

    PushProgress(kPu, 2, 50);  // nothing is formatting now
    PushProgress(kPu, 1, 10);
    EXPECT_TRUE(DispatchUntil([&] { return earlier.load() == 8; }, 10));
    // The counter shows that the pushes arrived, not that the page has dealt with them. Pending
    // events are run first, so an unwanted change would be visible in the check below.
    QCoreApplication::processEvents();
    EXPECT_EQ(Status(*page, 1), L"Formatted");

    // A failed format (anything outside 0-100) also gives the buttons back.
    FormatSecondDisk(*page);
    PushProgress(kPu, 2, 101);
    ASSERT_TRUE(DispatchUntil([&] { return ButtonsOn(*page); }, 10));
    EXPECT_EQ(Status(*page, 1), L"Formatting failed");
    // The subscription holds the address of a local counter, so it has to end before the counter
    // goes out of scope.
    context.Command()->Unsubscribe(earlierId);
}

TEST_F(DiskManagePageTest, TheOperatorMustChooseAndConfirmAndAForeignDomainOnlyLists) {
    auto page = Open(Target());
    // Nothing is selected yet, so the page stops at this hint without asking for confirmation.
    page->FormatSelected();
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"Select a disk first.");
    EXPECT_EQ(context.messages[0].flags, static_cast<UINT>(MB_ICONASTERISK));
    devContext.answer = 2;  // Cancel
    FormatSecondDisk(*page);
    EXPECT_EQ(context.messages.back().flags, CDiskManagePage::kConfirmFlags);
    EXPECT_EQ(Count("FormatDisk"), 0u);
    EXPECT_TRUE(ButtonsOn(*page));

    devContext.answer = 1;
    // The operator agrees but the server refuses, giving the confirmation as message 0 and the
    // error as message 1. The page must return to idle by itself, since no push will come for a
    // format that never started.
    state->Fail("FormatDisk", 1);
    context.messages.clear();
    FormatSecondDisk(*page);
    ASSERT_EQ(context.messages.size(), 2u);
    EXPECT_EQ(context.messages[1].text, L"The disk could not be formatted.");
    EXPECT_TRUE(ButtonsOn(*page));
    EXPECT_EQ(page->FormattingDisk(), -1);

    // Reading is allowed for a device in domain 2000, so the rows and Refresh work; Format alone
    // is disabled.
    auto foreign = Open(PageTarget{kPu, "2000", "1000\\2000"});
    EXPECT_EQ(List(*foreign)->GetItemCount(), 2);
    EXPECT_FALSE(GetDlgItem(foreign.get(), CDiskManagePage::kFormatButtonId)->isEnabled());
    EXPECT_TRUE(GetDlgItem(foreign.get(), CDiskManagePage::kRefreshButtonId)->isEnabled());
}

TEST_F(DiskManagePageTest, AFailedReadKeepsTheRowsAndDoesNotSubscribe) {
    // Has to be set before Open, which does the first read. The page subscribes after a successful
    // read, so this failure leaves it with one message, no rows and no subscription.
    state->Fail("GetDiskInfo", 1);
    auto page = Open(Target());
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].text, L"The disks could not be read.");
    EXPECT_FALSE(page->IsSubscribed());
    EXPECT_EQ(List(*page)->GetItemCount(), 0);
}

}  // namespace
