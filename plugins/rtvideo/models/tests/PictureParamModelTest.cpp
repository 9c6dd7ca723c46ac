// The picture parameter dialog's logic against the simulated CMS: binding
// reads the channel's picture once, the same channel on another window keeps
// it, every released slider is one live send (the device keeps the last), a
// refused or impossible send puts the values back, and defaults equal to the
// current values send nothing.
#include <cstring>

#include "plugins/rtvideo/models/PictureParamModel.h"
#include "plugins/rtvideo/models/VideoParamLists.h"
#include "plugins/rtvideo/pages/tests/VideoSheetTestSupport.h"
#include "tests/support/cms/SimElement.h"

namespace {

constexpr const char* kPictureGu = "1000000000000001-AV-0-03";

// Only brightness and contrast vary. The other three values are fixed, so two pictures with the
// same arguments are equal in all five fields.
cmssim::SimElement Picture(int bright, int contrast) {
    cmssim::SimElement fields;
    fields.Add("contrast", contrast);
    fields.Add("bright", bright);
    fields.Add("hue", 128);
    fields.Add("saturation", 100);
    fields.Add("sharpness", 60);
    return fields;
}

// The base fixture supplies the simulated CMS, its state and the connection context, so its SetUp
// has to run before the session is taken from them.
class PictureParamModelTest : public SimPageTest {
protected:
    void SetUp() override {
        SimPageTest::SetUp();
        model.SetSession(context.Command(), context.SessionId());
        // Only this one channel has a stored picture, which lets a test use another channel id to
        // get a read without an answer.
        state->Store("DisplayParameter", kPictureGu, Picture(120, 90));
    }
    PictureParamModel model;
    // Gives the test a fresh model with the session set again, since the assignment discards the
    // earlier one. No channel is bound yet; each test calls BindChannel itself.
    PictureParamModel& Bound() {
        model = PictureParamModel();
        model.SetSession(context.Command(), context.SessionId());
        return model;
    }
};

TEST_F(PictureParamModelTest, BindsOnceAndKeepsTheSameChannel) {
    PictureParamModel& m = Bound();
    const ZPlayChannelInfo channel = TestChannel(kPictureGu);
    ASSERT_EQ(m.BindChannel(&channel, nullptr), PictureParamModel::Bind::Bound);
    EXPECT_EQ(Count("GetDisplayParameter"), 1u);
    EXPECT_EQ(LastField("GetDisplayParameter", "guId"), kPictureGu);
    EXPECT_EQ(m.Current().bright, 120);
    EXPECT_EQ(m.Current().contrast, 90);
    EXPECT_EQ(m.Highest().bright, 255);
    for (int row = 0; row < 5; ++row) EXPECT_TRUE(m.SliderShown(row)) << "no record: every slider";

    // The id differs from the first only in the part after "AV", so it counts as the same channel.
    // The result is Kept and the read count stays at 1.
    const ZPlayChannelInfo otherLevel = TestChannel("1000000000000001-AV-1-03");
    EXPECT_EQ(m.BindChannel(&otherLevel, nullptr), PictureParamModel::Bind::Kept);
    EXPECT_EQ(Count("GetDisplayParameter"), 1u);

    DeviceAbilityRecord ability{};
    // 0x0F has its four lowest bits set and the next one clear. Rows 0 to 3 are shown and row 4 is
    // hidden, whereas a null record shows all five.
    ability.bytes[116] = 0x0F;
    const ZPlayChannelInfo another = TestChannel("1000000000000001-AV-0-04");
    // A failed read does not prevent the binding. The values fall to 0 instead of keeping the 120
    // of the previous channel.
    ASSERT_EQ(m.BindChannel(&another, &ability), PictureParamModel::Bind::Bound);
    EXPECT_EQ(m.Current().bright, 0) << "a channel the device does not answer for shows 0";
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(m.SliderShown(row)) << row;
    EXPECT_FALSE(m.SliderShown(4)) << "0x0F leaves sharpness out";

    EXPECT_EQ(m.BindChannel(nullptr, nullptr), PictureParamModel::Bind::Unbound);
    EXPECT_FALSE(m.IsBound());
}

TEST_F(PictureParamModelTest, EveryReleasedSliderIsOneSendAndFailuresRestore) {
    PictureParamModel& m = Bound();
    const ZPlayChannelInfo channel = TestChannel(kPictureGu);
    ASSERT_EQ(m.BindChannel(&channel, nullptr), PictureParamModel::Bind::Bound);
    // Each send starts from Current(), so the fields that were not moved travel along with the new
    // brightness. This is why contrast still arrives as 90 after three sends.
    for (int bright : {130, 140, 150}) {
        DisplayParameter moved = m.Current();
        moved.bright = bright;
        EXPECT_TRUE(m.SendValues(&channel, moved));
    }
    EXPECT_EQ(Count("SetDisplayParameter"), 3u);
    EXPECT_EQ(LastField("SetDisplayParameter", "bright"), "150");
    EXPECT_EQ(LastField("SetDisplayParameter", "contrast"), "90");
    EXPECT_EQ(state->Stored("DisplayParameter", kPictureGu)->ChildText("bright"), "150");

    DisplayParameter moved = m.Current();
    moved.bright = 10;
    // Without a channel the model gives up before anything is sent, so the count stays at 3.
    EXPECT_FALSE(m.SendValues(nullptr, moved)) << "no selected window";
    EXPECT_EQ(Count("SetDisplayParameter"), 3u);
    // From here the simulator refuses the request until Heal is called. The model must not take
    // over the 10 it tried to send, and keeps the 150 of the last accepted one.
    state->Fail("SetDisplayParameter", 5);
    EXPECT_FALSE(m.SendValues(&channel, moved));
    EXPECT_EQ(m.Current().bright, 150) << "the sliders go back to what the device accepted";
    state->Heal("SetDisplayParameter");
}

// ApplyDefaults reads the defaults from the device and compares them with the current values. Its
// result tells whether a change was sent and accepted, so equal values give false without being an
// error.
TEST_F(PictureParamModelTest, DefaultsAreSentOnlyWhenTheyDiffer) {
    PictureParamModel& m = Bound();
    const ZPlayChannelInfo channel = TestChannel(kPictureGu);
    ASSERT_EQ(m.BindChannel(&channel, nullptr), PictureParamModel::Bind::Bound);
    state->Store("DefDisplayParameter", kPictureGu, Picture(120, 90));
    EXPECT_FALSE(m.ApplyDefaults(&channel));
    EXPECT_EQ(Count("GetDefDisplayParameter"), 1u);
    EXPECT_EQ(Count("SetDisplayParameter"), 0u);
    // Brightness goes from 120 to 128 and contrast from 90 to 128, which makes the defaults
    // differ. Both fields go out in a single send, and the model then shows the new values.
    state->Store("DefDisplayParameter", kPictureGu, Picture(128, 128));
    EXPECT_TRUE(m.ApplyDefaults(&channel));
    EXPECT_EQ(Count("SetDisplayParameter"), 1u);
    EXPECT_EQ(m.Current().bright, 128);
}

}  // namespace
