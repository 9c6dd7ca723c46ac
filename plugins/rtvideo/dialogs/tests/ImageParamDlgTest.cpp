// The picture parameter dialog against the simulated CMS: bound to the
// selected window's channel it shows the device's picture; each slider
// released on the track is one live send that the device keeps (count and
// last value); a refused send and a missing selected window put the sliders
// back; closing unbinds. Its picture is kept in the test artifacts.
#include <QDir>
#include <QTest>
#include <cstring>

#include "controls/CZImgSliderCtrl.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "plugins/rtvideo/dialogs/CImageParamDlg.h"
#include "plugins/rtvideo/pages/tests/VideoSheetTestSupport.h"
#include "tests/support/cms/SimElement.h"

namespace {

constexpr const char* kDialogGu = "1000000000000001-AV-0-03";

class ImageParamDlgTest : public SimPageTest {
protected:
    // The picture is stored before the dialog can ask for it. The links read the fixture's members
    // at each call, so a test can change selected or playing later and the open dialog sees the
    // new value without being told.
    void SetUp() override {
        SimPageTest::SetUp();
        cmssim::SimElement picture;
        // All five values start equal, so a slider standing anywhere but 100 was moved by the
        // test.
        for (const char* field : {"contrast", "bright", "hue", "saturation", "sharpness"}) picture.Add(field, 100);
        state->Store("DisplayParameter", kDialogGu, picture);
        PictureDialogLinks links;
        links.command = [this] { return context.Command(); };
        links.sessionId = [] { return std::string("session-42"); };
        links.selectedWindow = [this] { return selected; };
        links.channelOf = [this](int index, ZPlayChannelInfo* out) {
            // Window 0 alone plays something; any other index, -1 included, has no channel.
            if (index != 0) return false;
            *out = TestChannel(playing.c_str());
            return true;
        };
        // No ability record is available here, and the sliders are still expected to work once a
        // channel is bound.
        links.ability = [](const ZPlayChannelInfo&, int, DeviceAbilityRecord*) { return false; };
        dialog = std::make_unique<CImageParamDlg>(links, context.Language(), nullptr);
        dialog->show();
        QCoreApplication::processEvents();
    }
    // A click on the track moves the thumb there and releases it (page step -1).
    void ClickSlider(int row, int x) {
        // The x position is in pixels from the slider's left edge, so tests compare the outcome
        // with GetPos and not with x.
        CZImgSliderCtrl* slider = dialog->Slider(row);
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
    }

    int selected = 0;
    std::string playing = kDialogGu;  // what window 0 plays
    // Declared last and so destroyed first, while the members its links reach through the fixture
    // still exist.
    std::unique_ptr<CImageParamDlg> dialog;
};

TEST_F(ImageParamDlgTest, ReleasedSlidersAreLiveSendsAndFailuresPutThemBack) {
    for (int row = 0; row < 5; ++row) EXPECT_FALSE(dialog->Slider(row)->isEnabled()) << "off until a channel is bound";
    // Calls the window procedure directly, so the dialog has bound the channel and read its
    // picture by the time this returns.
    dialog->WindowProc(WM_SELECTED_WINDOW_CHANGED, 0, 0);
    ASSERT_TRUE(dialog->Model().IsBound());
    EXPECT_EQ(dialog->Slider(0)->GetPos(), 100);
    EXPECT_TRUE(dialog->Slider(0)->isEnabled());
    EXPECT_EQ(dialog->Slider(0)->accessibleName(), "Brightness");

    // Two releases must give two sends, with no merging, and the second value is the one the
    // device keeps.
    ClickSlider(0, 20);
    ClickSlider(0, 150);
    ASSERT_EQ(Count("SetDisplayParameter"), 2u);
    const int last = dialog->Slider(0)->GetPos();
    // Shows that the thumb really moved; otherwise the checks below could pass on the starting
    // value.
    EXPECT_GT(last, 100);
    EXPECT_EQ(LastField("SetDisplayParameter", "bright"), std::to_string(last));
    // Moving one slider sends the other values along unchanged.
    EXPECT_EQ(LastField("SetDisplayParameter", "contrast"), "100");
    EXPECT_EQ(state->Stored("DisplayParameter", kDialogGu)->ChildText("bright"), std::to_string(last));

    state->Fail("SetDisplayParameter", 9);
    ClickSlider(1, 10);
    // The refused request still reached the simulator, so the count rises from 2 to 3. In the next
    // step, without a selected window, it stays at 3.
    EXPECT_EQ(Count("SetDisplayParameter"), 3u);
    EXPECT_EQ(dialog->Slider(1)->GetPos(), 100) << "a refused send puts the slider back";
    state->Heal("SetDisplayParameter");
    selected = -1;
    ClickSlider(2, 10);
    EXPECT_EQ(Count("SetDisplayParameter"), 3u) << "no selected window: nothing sent";
    EXPECT_EQ(dialog->Slider(2)->GetPos(), 100);
    EXPECT_TRUE(context.messages.empty());

    QDir().mkpath(ZEVO_ARTIFACT_DIR);
    EXPECT_TRUE(dialog->grab().save(QString(ZEVO_ARTIFACT_DIR) + "/dialog_picture_params.png"));

    dialog->OnCancel();
    EXPECT_FALSE(dialog->Model().IsBound());
    EXPECT_FALSE(dialog->Slider(0)->isEnabled());
}

}  // namespace

namespace {

// The first release finds that the window's channel is no longer the bound one, so it is dropped
// and the dialog binds to the new channel. Only the second release is sent, with the new channel's
// contrast of 30 beside the moved brightness.
TEST_F(ImageParamDlgTest, ANudgeAfterTheWindowSwitchedChannelSendsNothingOfTheOldOne) {
    constexpr const char* kOther = "1000000000000001-AV-0-04";
    cmssim::SimElement other;
    // Differs from the first channel's 100, so a value carried over from the old picture would
    // show.
    for (const char* field : {"contrast", "bright", "hue", "saturation", "sharpness"}) other.Add(field, 30);
    state->Store("DisplayParameter", kOther, other);
    dialog->WindowProc(WM_SELECTED_WINDOW_CHANGED, 0, 0);
    ASSERT_EQ(dialog->Slider(1)->GetPos(), 100);

    playing = kOther;  // the same window now plays another channel; no notice came
    ClickSlider(0, 150);
    EXPECT_EQ(Count("SetDisplayParameter"), 0u) << "nothing of the old channel reaches the new one";
    EXPECT_STREQ(dialog->Model().Channel().channelId, kOther) << "the dialog follows the window";
    EXPECT_EQ(dialog->Slider(1)->GetPos(), 30) << "and shows the new channel's picture";
    ClickSlider(0, 150);
    ASSERT_EQ(Count("SetDisplayParameter"), 1u);
    EXPECT_EQ(LastField("SetDisplayParameter", "guId"), kOther);
    EXPECT_EQ(LastField("SetDisplayParameter", "contrast"), "30");
}

TEST_F(ImageParamDlgTest, AChannelWhosePictureCouldNotBeReadOffersNoSlider) {
    state->Fail("GetDisplayParameter", 4);
    dialog->WindowProc(WM_SELECTED_WINDOW_CHANGED, 0, 0);
    // The channel is bound although its picture is missing, so being bound is not enough to allow
    // a send.
    ASSERT_TRUE(dialog->Model().IsBound());
    for (int row = 0; row < 5; ++row) EXPECT_FALSE(dialog->Slider(row)->isEnabled()) << row;
    // A disabled slider ignores the mouse, so the release notice is built by hand to show that the
    // dialog itself also refuses to send.
    NMHDR released{WindowHandle(dialog->Slider(0)), CImageParamDlg::kFirstSliderId, NM_RELEASEDCAPTURE};
    dialog->WindowProc(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&released));
    EXPECT_EQ(Count("SetDisplayParameter"), 0u) << "zeros the device never reported are not sent";
}

}  // namespace
