// Map elements: kinds and pictures by GU id, ids of any length, alarm time
// merging and resetting, the end of an alarm, online states.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <memory>

#include "controls/SkinImage.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/emap/view/CAlarmInEle.h"
#include "plugins/emap/view/CHotspotEle.h"
#include "plugins/emap/view/CVideoEle.h"

namespace {

bool SamePicture(const QImage* shown, const char* skinName) {
    QImage expected;
    LoadSkinImagePremultiplied(skinName, expected);
    return shown && !expected.isNull() && *shown == expected;
}

TEST(MapElementsTest, KindsAndPicturesFollowTheGuIdAndTheOnlineState) {
    SimulatedClock clock(1000);
    struct Case {
        const char* id;
        int kind;
        const char* picture;
    };
    const Case cases[] = {
        {"PU00000000000001-AI-0-01", kEleAlarmIn, "realtime\\cu_tree_input.png"},
        {"PU00000000000001-ai-0-01", kEleAlarmIn, "realtime\\cu_tree_input.png"},  // any case
        {"PU00000000000001-Ao-0-02", kEleAlarmOut, "realtime\\cu_tree_output.png"},
    };
    for (const Case& c : cases) {
        CAlarmInEle element(c.id, clock);
        EXPECT_EQ(element.GetKind(), c.kind) << c.id;
        EXPECT_TRUE(SamePicture(element.GetImage(), c.picture)) << c.id;
        EXPECT_TRUE(SamePicture(element.GetAlarmImage(), "realtime\\cu_tree_alarm_bell.png")) << c.id;
    }
    CAlarmInEle neither("PU00000000000001-AV-0-01", clock);  // no picture: cannot be hit
    EXPECT_EQ(neither.GetKind(), kEleAlarmOut);
    EXPECT_FALSE(neither.HitTest({0, 0}));

    CVideoEle video("PU00000000000001-AV-0-01", clock);
    EXPECT_TRUE(SamePicture(video.GetImage(), "realtime\\cu_tree_POS.png"));
    video.SetOnline(0);
    EXPECT_TRUE(SamePicture(video.GetImage(), "realtime\\cu_tree_POS_off.png"));
    video.SetOnline(1);
    EXPECT_TRUE(SamePicture(video.GetImage(), "realtime\\cu_tree_POS.png"));
    video.SetPosition(100, 50);
    EXPECT_TRUE(video.HitTest({100, 50}));
    EXPECT_TRUE(video.HitTest({115, 65}));
    EXPECT_FALSE(video.HitTest({116, 50}));  // right and bottom edges excluded
}

TEST(MapElementsTest, IdsOfAnyLengthComeBackWholeOrCutAndTerminated) {
    SimulatedClock clock;
    const std::string longId(80, 'x');
    CVideoEle element(longId, clock);
    char small[32];
    std::memset(small, 'z', sizeof small);
    EXPECT_EQ(element.GetId(small, sizeof small), 80);
    EXPECT_EQ(std::strlen(small), 31u);
    EXPECT_EQ(element.Id(), longId);
    CVideoEle gu("PU00000000000001-AV-0-01", clock);
    char buffer[32] = {};
    EXPECT_EQ(gu.GetId(buffer, sizeof buffer), 24);
    EXPECT_STREQ(buffer, "PU00000000000001-AV-0-01");
}

TEST(MapElementsTest, AlarmTimesMergeResetAndEnd) {
    SimulatedClock clock(0);
    CVideoEle element("PU00000000000001-AV-0-01", clock);
    struct Step {
        uint32_t start, duration;
        int reset;
        uint32_t expectStart, expectDuration;
    };
    const Step steps[] = {
        {200, 3, 0, 200, 3},
        {100, 5, 0, 200, 5},                 // the later start, the longer duration
        {999, 4, 1, 200, 5},                 // a shorter reset changes nothing
        {999, kAlarmUntilCleared, 1, 0, 0},  // clears both
    };
    for (const Step& s : steps) {
        element.SetAlarmTime(s.start, s.duration, s.reset);
        uint32_t start = 0, duration = 0;
        element.GetAlarmTime(start, duration);
        EXPECT_EQ(start, s.expectStart) << s.start << "/" << s.duration;
        EXPECT_EQ(duration, s.expectDuration) << s.start << "/" << s.duration;
    }

    // Five seconds from the start, then over; a flag without time ends at the first check.
    clock.Advance(10000);
    element.SetAlarm(1);
    element.SetAlarmTime(clock.TickMs(), 5, 0);
    clock.Advance(4999);
    EXPECT_EQ(element.CheckAlarm(), 1);
    clock.Advance(1);
    EXPECT_EQ(element.CheckAlarm(), 0);
    EXPECT_EQ(element.IsAlarm(), 0);
    element.SetAlarm(1);
    EXPECT_EQ(element.CheckAlarm(), 0);
    // Going offline ends a running alarm at the next check.
    element.SetAlarm(1);
    element.SetAlarmTime(clock.TickMs(), kAlarmUntilCleared, 0);
    element.SetOnline(0);
    EXPECT_EQ(element.CheckAlarm(), 0);

    // A hot spot never stops by itself.
    CHotspotEle spot("9", clock);
    clock.Advance(24u * 3600 * 1000);
    EXPECT_EQ(spot.CheckAlarm(), 1);
    EXPECT_EQ(spot.IsAlarm(), 1);
}

}  // namespace
