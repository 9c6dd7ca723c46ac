// The detection-area pages against the simulated CMS, with a preview host
// that records what it is asked: areas drawn with the mouse over the editor
// go to the device in its own picture size, an untouched OK sends nothing
// (the device's rectangles are not rounded through the scaling), the area
// limit, full picture, the frames hidden with their page and the preview
// stopped when the page goes. Pictures go to the test artifacts.
#include <QDir>
#include <QTest>

#include <cstring>

#include "controls/CAlphaWnd.h"
#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "pages/tests/PageTestSupport.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/pages/CHideAreaPage.h"
#include "plugins/rtvideo/pages/CMDParamPage.h"
#include "plugins/rtvideo/pages/IAreaPreviewHost.h"
#include "plugins/rtvideo/pages/tests/AreaTestSupport.h"
#include "plugins/rtvideo/pages/tests/ChannelRecord.h"

namespace {

constexpr const char* kCameraGu = "ZV00000000000042-AV-1-01";

ZPlayChannelInfo CameraChannel() { return ChannelRecord(kCameraGu); }

// A page context that also plays previews, as the panel's does.
class PreviewContext : public SimPageContext, public IAreaPreviewHost {
public:
    // Reports success without playing anything; the window and channel are kept for the test to
    // compare.
    bool PlayPreview(QWidget* window, ZPlayChannelInfo& channel) override {
        played.push_back(window);
        playedChannel = channel.channelId;
        return true;
    }
    void StopPreview(QWidget* window) override { stopped.push_back(window); }
    // Gives the test's `limit` for whatever offset is asked and notes the offset. The default of
    // -1 is the answer for a device without a capability record.
    int AbilityByte(const ZPlayChannelInfo&, int offset) override {
        askedOffset = offset;
        return limit;
    }
    std::vector<QWidget*> played;
    std::vector<QWidget*> stopped;
    std::string playedChannel;
    int askedOffset = -1;
    int limit = -1;
};

// The pages get `preview` in place of the base fixture's `context`, so their messages are
// collected in preview.messages. Both contexts use the same CMS channel, so the base class's
// request counts still hold.
class DetectAreaPagesTest : public SimPageTest {
protected:
    void SetUp() override {
        SimPageTest::SetUp();
        // Copies pointers out of `context`, so the base SetUp has to run first.
        BorrowContext(preview, context);
    }
    void TearDown() override {
        // `context` owns the borrowed objects, so `preview` lets go of them before the base
        // TearDown; its own destructor runs later and must find nothing to release.
        ReturnContext(preview);
        SimPageTest::TearDown();
    }
    // The rectangles are in the device's picture units, that is, within width by height, not in
    // editor pixels. A later call replaces the stored record.
    void StoreMotion(int width, int height, const std::vector<AreaRect>& rects, int level = 2) {
        cmssim::SimElement fields;
        fields.Add("moveEnable", 1);
        fields.Add("sensitiveLevel", level);
        fields.Add("detectInterval", 5);
        fields.Add("maxWidth", width);
        fields.Add("maxHeight", height);
        fields.Add("detectArea") = AreaFields("detectArea", rects);
        state->Store("MoveAlarmParameter", kCameraGu, fields);
    }
    // Loads the page from what is stored at that moment, so StoreMotion comes first. The sheet
    // takes the page's size and is waited for, because the mouse events and the grabbed picture
    // need a laid-out window.
    std::unique_ptr<CMDParamPage> OpenMotion() {
        auto page = std::make_unique<CMDParamPage>(preview, CameraChannel(), &sheet);
        page->CreatePage(&sheet);
        sheet.resize(page->size());
        page->show();
        sheet.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        return page;
    }
    // A missing button fails the test, but ASSERT_NE leaves just this helper, so the lines after
    // the call still run.
    static void Click(QWidget* page, int id) {
        QWidget* button = GetDlgItem(page, id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    // Needs at least one request of the type to have been sent, since back() on an empty list is
    // undefined.
    cmssim::SimElement LastSet(const char* type) const { return sim.RequestsOfType(type).back().message.Fields(); }

    PreviewContext preview;
    QWidget sheet;
};

TEST_F(DetectAreaPagesTest, TwoAreasDrawnOverThePreviewReachTheDeviceInItsPictureSize) {
    StoreMotion(704, 576, {{0, 0, 352, 288}});
    auto page = OpenMotion();
    CAlphaWndCluster* editor = page->AreaEditor();
    ASSERT_EQ(GetDlgItem(page.get(), CMDParamPage::kEditorId), editor);
    ASSERT_EQ(preview.played.size(), 1u);
    EXPECT_EQ(preview.played[0], editor) << "the live picture plays in the editor";
    EXPECT_EQ(preview.playedChannel, kCameraGu);
    EXPECT_EQ(preview.askedOffset, 78);
    EXPECT_EQ(static_cast<CZComboBox*>(GetDlgItem(page.get(), CMDParamPage::kSensitivityId))->currentText(), "Middle");
    ASSERT_EQ(editor->GetAreaCount(), 1);
    // The stored area reaches 352 of 704 and 288 of 576, half the picture each way, so its frame
    // must end at half the editor's width and height, give or take a pixel of rounding.
    const RECT shown = editor->GetAreaClientRect(0);
    EXPECT_NEAR(shown.right, editor->width() / 2, 1);
    EXPECT_NEAR(shown.bottom, editor->height() / 2, 1);

    // Counts requests of all types, so a needless read would show up as well as a set.
    const size_t before = sim.Requests().size();
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(sim.Requests().size(), before) << "an untouched OK sends nothing";

    Click(page.get(), 2144);  // clear
    EXPECT_EQ(editor->GetAreaCount(), 0);
    const int w = editor->width();
    const int h = editor->height();
    // Arms the editor for one area. The button is clicked again before the second drag because
    // each drawn area needs its own arming.
    Click(page.get(), 2107);
    DragOverEditor(editor, QPoint(w / 10, h / 10), QPoint(w * 3 / 10, h * 4 / 10));
    Click(page.get(), 2107);
    DragOverEditor(editor, QPoint(w / 2, h / 2), QPoint(w * 9 / 10, h * 9 / 10));
    ASSERT_EQ(editor->GetAreaCount(), 2);
    QDir().mkpath(ZEVO_ARTIFACT_DIR);
    EXPECT_TRUE(sheet.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/page_motion_areas.png"));

    EXPECT_EQ(page->ApplyPage(), TRUE);
    ASSERT_EQ(Count("SetMoveAlarmParameter"), 1u);
    const auto rects = SentRects(LastSet("SetMoveAlarmParameter"), "detectArea");
    ASSERT_EQ(rects.size(), 2u);
    // Three units of slack absorb the rounding from whole editor pixels to the device's larger or
    // smaller grid.
    const auto expectNear = [](const std::vector<int>& got, double l, double t, double r, double b) {
        EXPECT_NEAR(got[0], l, 3);
        EXPECT_NEAR(got[1], t, 3);
        EXPECT_NEAR(got[2], r, 3);
        EXPECT_NEAR(got[3], b, 3);
    };
    // The drag points are fractions of the editor, and the device gets the same fractions of 704 x
    // 576. The first area runs from 1/10 to 3/10 across (70.4 to 211.2) and from 1/10 to 4/10 down
    // (57.6 to 230.4); the second runs from 1/2 to 9/10 both ways.
    expectNear(rects[0], 70.4, 57.6, 211.2, 230.4);
    expectNear(rects[1], 352, 288, 633.6, 518.4);
    EXPECT_EQ(LastSet("SetMoveAlarmParameter").ChildText("maxWidth"), "704");
    // A successful set makes the sent values the new basis for comparison, so a second apply finds
    // no change.
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(Count("SetMoveAlarmParameter"), 1u) << "what the device took is not sent again";

    // The frames leave with their page and come back with it.
    SendMessage(WindowHandle(page.get()), WM_PAGE_LEAVE, 0, 0);
    EXPECT_FALSE(editor->GetArea(0)->isVisible());
    // The first parameter tells the direction: 0 hides the area frames, 1 shows them again.
    SendMessage(WindowHandle(page.get()), WM_PAGE_LEAVE, 1, 0);
    EXPECT_TRUE(editor->GetArea(0)->isVisible());

    // Destroying the page stops its preview, so the host has to outlive the page.
    page.reset();
    ASSERT_EQ(preview.stopped.size(), 1u) << "the preview stops when the page goes";
}

TEST_F(DetectAreaPagesTest, LimitFullPictureAndAMissingPictureSize) {
    StoreMotion(704, 576, {});
    // Must be set before the page opens, because the page asks for the capability byte while it is
    // being created.
    preview.limit = 1;
    {
        auto page = OpenMotion();
        CAlphaWndCluster* editor = page->AreaEditor();
        EXPECT_EQ(editor->GetMaxAreas(), 1);
        Click(page.get(), 2107);
        DragOverEditor(editor, QPoint(10, 10), QPoint(60, 60));
        // The first drag used up the single area allowed, so this click must leave the editor
        // unarmed.
        Click(page.get(), 2107);
        EXPECT_FALSE(editor->IsDrawingArmed()) << "at the device's limit add does nothing";
        Click(page.get(), 2115);  // full picture
        EXPECT_EQ(page->ApplyPage(), TRUE);
        // Full picture still works at the limit because it replaces the drawn area: one rectangle
        // is sent, and it matches the picture size exactly, without rounding.
        const auto rects = SentRects(LastSet("SetMoveAlarmParameter"), "detectArea");
        EXPECT_EQ(rects, (std::vector<std::vector<int>>{{0, 0, 704, 576}}));
    }
    // With a picture size of 0 x 0 there is nothing to scale by, so the stored rectangle can be
    // neither shown nor converted. Level 9 is one the list has no item for.
    StoreMotion(0, 0, {{1, 2, 3, 4}}, 9);
    auto page = OpenMotion();
    ASSERT_EQ(preview.messages.size(), 1u);
    EXPECT_EQ(preview.messages[0].text, L"The device did not report its picture size; areas cannot be shown.");
    EXPECT_EQ(page->AreaEditor()->GetAreaCount(), 0);
    EXPECT_EQ(static_cast<CZComboBox*>(GetDlgItem(page.get(), CMDParamPage::kSensitivityId))->currentText(), "")
        << "a level the list lacks shows no selection and goes back as the device gave it";
    // Changes one unrelated field so that the page has something to send; an untouched record
    // would send nothing and leave the areas unchecked.
    static_cast<CZCheckBox*>(GetDlgItem(page.get(), 2070))->SetCheck(0);
    EXPECT_EQ(page->ApplyPage(), TRUE);
    EXPECT_EQ(SentRects(LastSet("SetMoveAlarmParameter"), "detectArea"), (std::vector<std::vector<int>>{{1, 2, 3, 4}}))
        << "the stored areas go back unchanged";
}

TEST_F(DetectAreaPagesTest, PrivacyKeepsItsColourAndAFailedLoadSendsNothing) {
    cmssim::SimElement fields;
    fields.Add("hideEnable", 1);
    fields.Add("hideColor", 123456);
    fields.Add("maxWidth", 352);
    fields.Add("maxHeight", 288);
    fields.Add("hideArea") = AreaFields("hideArea", {{10, 10, 100, 100}});
    state->Store("HideParameter", kCameraGu, fields);
    // Set before the page is created, so its first read fails and leaves it without a record.
    state->Fail("GetHideParameter", 6);
    CHideAreaPage page(preview, CameraChannel(), &sheet);
    page.CreatePage(&sheet);
    ASSERT_EQ(preview.messages.size(), 1u);
    EXPECT_EQ(page.ApplyPage(), FALSE) << "asks again; still failing";
    state->Heal("GetHideParameter");
    // This apply reads the record successfully but still returns FALSE: the operator sees the
    // device's values before anything can be sent over them.
    EXPECT_EQ(page.ApplyPage(), FALSE) << "shows the device's values first";
    EXPECT_EQ(page.AreaEditor()->GetAreaCount(), 1);
    EXPECT_EQ(Count("SetHideParameter"), 0u);
    // Gives the next apply a change to send. The full area takes the place of the stored one, so
    // the count sent as hideNum is 1, not 2.
    page.AreaEditor()->AddFullArea();
    EXPECT_EQ(page.ApplyPage(), TRUE);
    ASSERT_EQ(Count("SetHideParameter"), 1u);
    // The colour goes back as loaded although just the areas were changed.
    EXPECT_EQ(LastSet("SetHideParameter").ChildText("hideColor"), "123456");
    EXPECT_EQ(LastSet("SetHideParameter").ChildText("hideNum"), "1");
}

}  // namespace
