// The channel command "Video parameters" (32795) of the panel: with right 3
// it opens the modal video sheet for the chosen channel, asks the capability
// once and shows the image page first (which reads the channel); without the
// right it shows the rights message and nothing opens. The busy cursor shown
// while the sheet loads is gone once the operator can use it.
#include <QApplication>

#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/organ/tests/OrganTestSupport.h"
#include "plugins/rtvideo/pages/CVideoParamSheetEx.h"

namespace {

class OrganVideoSheetTest : public PanelFixture {
protected:
    void OpenSheetAndClose() {
        ChooseVideoParameters(timerOwner, menuFirst, [this](CVideoParamSheetEx& sheet) {
            tabs = sheet.Tabs();
            sheet.CloseSheet();
        });
    }
    std::string menuFirst;
    std::vector<VideoTab> tabs;
    // The timers die with the test, so a search still running cannot reach the next test.
    QObject timerOwner;
};

TEST_F(OrganVideoSheetTest, ChannelCommandOpensTheVideoSheet) {
    Login();
    OpenSheetAndClose();
    TreeNotice(kNodeTreeRightClick, Node(ChannelId(kGate, 2)));
    DispatchUntil([this] { return !tabs.empty(); }, 5000);
    EXPECT_EQ(menuFirst, "Video parameters");
    // The simulated device has no capability record: every tab.
    EXPECT_EQ(tabs, (std::vector<VideoTab>{VideoTab::Image, VideoTab::Ircut, VideoTab::PtzSerial, VideoTab::VideoLoss,
                                           VideoTab::RecordPlan, VideoTab::Motion, VideoTab::PrivacyArea,
                                           VideoTab::MaskingAlarm}));
    EXPECT_EQ(sim.RequestsOfType("GetTransparentParam").size(), 1u);
    ASSERT_EQ(sim.RequestsOfType("GetEncodeParameter").size(), 1u);
    EXPECT_EQ(sim.RequestsOfType("GetEncodeParameter")[0].message.Field("guId"), ChannelId(kGate, 2));
}

TEST_F(OrganVideoSheetTest, WithoutTheRightNothingOpens) {
    Login("1;5");
    OpenSheetAndClose();
    TreeNotice(kNodeTreeRightClick, Node(ChannelId(kGate, 2)));
    DispatchUntil([this] { return !owner.messages.empty(); }, 5000);
    EXPECT_TRUE(tabs.empty());
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].second, "You do not have the right to do this.");
    EXPECT_EQ(sim.RequestsOfType("GetEncodeParameter").size(), 0u);
    EXPECT_EQ(owner.closedPictureDialogs, 0);
}

TEST_F(OrganVideoSheetTest, TheBusyCursorEndsOnceTheSheetHasLoaded) {
    Login();
    bool cursorGone = false;
    ChooseVideoParameters(timerOwner, menuFirst, [&](CVideoParamSheetEx& sheet) {
        // The sheet runs modally: once its first page has read the channel,
        // the cursor stack is empty (a page's own request shows it again for a moment).
        cursorGone = DispatchUntil([] { return QApplication::overrideCursor() == nullptr; }, 3000);
        tabs = sheet.Tabs();
    });
    TreeNotice(kNodeTreeRightClick, Node(ChannelId(kGate, 2)));
    DispatchUntil([this] { return !tabs.empty(); }, 5000);
    ASSERT_FALSE(tabs.empty());
    EXPECT_TRUE(cursorGone) << "the wait cursor stayed while the sheet was shown";
    EXPECT_EQ(sim.RequestsOfType("GetEncodeParameter").size(), 1u) << "the first page had loaded";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "nothing left after the sheet";
}

}  // namespace
