// The saved play requests and window states of a play window.
#include <gtest/gtest.h>

#include <cstring>

#include "playwnd/CStackManage.h"

namespace {

// The handles are small integers and name no real window; these tests use them only as distinct
// keys of the store.
HWND Window(intptr_t id) { return reinterpret_cast<HWND>(id); }

// levelMode comes back as the first byte of the window's state, so mode 8 reads {8, ...} once the
// request has been taken.
ZPlayChannelInfo Record(const char* channelId, uint8_t levelMode) {
    ZPlayChannelInfo record{};
    std::strncpy(record.url, "rtsp://10.0.0.5:554/live?level=1", sizeof record.url - 1);
    std::strncpy(record.channelId, channelId, sizeof record.channelId - 1);
    record.streamLevelMode = levelMode;
    return record;
}

int32_t Callback(int32_t, int32_t, void*, void*, void*) { return 0; }

// The return value is checked here because a missing state would otherwise come back as four
// zeros, which is also a valid state.
PlayState State(CStackManage& store, HWND window) {
    PlayState state{};
    EXPECT_EQ(store.GetState(window, &state), 1);
    return state;
}

}  // namespace

TEST(StackManage, ARequestIsTakenBackOnceWithItsTextsAndSetsTheLevelBytes) {
    CStackManage store;
    int user = 0;
    EXPECT_EQ(store.SaveRequest(Window(1), Record("old", 0), "a", nullptr, nullptr, nullptr), 1);
    // A second save for the same window replaces the first, so the take below must bring nothing
    // of "old" or "a".
    EXPECT_EQ(store.SaveRequest(Window(1), Record("3301IPC000000001-AV-2-07", 8), "first", nullptr, &Callback, &user),
              1);
    SavedPlayRequest taken;
    ASSERT_TRUE(store.TakeRequest(Window(1), &taken));
    EXPECT_STREQ(taken.record.channelId, "3301IPC000000001-AV-2-07");
    EXPECT_EQ(taken.text1, std::optional<std::string>("first"));
    EXPECT_FALSE(taken.text2.has_value());
    EXPECT_EQ(taken.callback, &Callback);
    EXPECT_EQ(taken.user, &user);
    EXPECT_EQ(State(store, Window(1)), (PlayState{8, 2, 0, 0}));

    SCOPED_TRACE("taking again without a saved request removes the state");
    EXPECT_FALSE(store.TakeRequest(Window(1), &taken));
    EXPECT_EQ(store.GetState(Window(1), nullptr), 0);
}

// The level is the digit after "-AV-" in the channel id: "...-AV-2-01" gives 2. A letter in that
// place, a short id and an empty one give 0.
TEST(StackManage, LevelBytesFromChannelIds) {
    struct Case {
        const char* channelId;
        BYTE level;
    } cases[] = {
        {"3301IPC000000001-AV-0-01", 0},
        {"3301IPC000000001-AV-1-01", 1},
        {"3301IPC000000001-AV-2-01", 2},
        {"3301IPC000000001-AV-x-01", 0},
        {"short", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        CStackManage store;
        store.SaveRequest(Window(5), Record(c.channelId, 0), nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(store.TakeRequest(Window(5), nullptr));
        EXPECT_EQ(State(store, Window(5))[kStateLevel], c.level) << c.channelId;
    }
}

// The arguments of SetState are viewer, level, pending, but the state is stored as mode, level,
// pending, viewer. The first step, {1, kKeepLevel, 0}, therefore turns {8, 1, 0, 0} into {8, 1, 0,
// 1}.
TEST(StackManage, SetStateKeepsTheLevelOnFifteenAndNeverCreatesAState) {
    CStackManage store;
    EXPECT_EQ(store.SetState(Window(2), 1, 1, 1), 0);
    EXPECT_EQ(store.GetState(Window(2), nullptr), 0);
    store.SaveRequest(Window(2), Record("3301IPC000000001-AV-1-01", 8), nullptr, nullptr, nullptr, nullptr);
    store.TakeRequest(Window(2), nullptr);
    struct Step {
        BYTE viewer, level, pending;
        PlayState after;
    } steps[] = {
        {1, kKeepLevel, 0, {8, 1, 0, 1}},
        {0, 2, 1, {8, 2, 1, 0}},
        {0, kKeepLevel, 0, {8, 2, 0, 0}},
    };
    // The steps build on one another: the last one keeps level 2, which the step before it has
    // set.
    for (const Step& step : steps) {
        EXPECT_EQ(store.SetState(Window(2), step.viewer, step.level, step.pending), 1);
        EXPECT_EQ(State(store, Window(2)), step.after);
    }
    SCOPED_TRACE("a new request keeps bytes 2 and 3");
    store.SaveRequest(Window(2), Record("3301IPC000000001-AV-0-01", 0), nullptr, nullptr, nullptr, nullptr);
    store.SetState(Window(2), 1, kKeepLevel, 1);
    // After this take, mode and level come from the new record (0 and 0), while the pending and
    // viewer bytes set before it stay 1.
    store.TakeRequest(Window(2), nullptr);
    EXPECT_EQ(State(store, Window(2)), (PlayState{0, 0, 1, 1}));
}

TEST(StackManage, SwapStateMovesAndInvertsTheOwnByte) {
    CStackManage store;
    store.SaveRequest(Window(1), Record("3301IPC000000001-AV-1-01", 8), nullptr, nullptr, nullptr, nullptr);
    store.TakeRequest(Window(1), nullptr);
    // Only window 1 has a state, {8, 1, 0, 0}. It moves to window 2 and its last byte flips from 0
    // to 1.
    store.SwapState(Window(1), Window(2));
    EXPECT_EQ(store.GetState(Window(1), nullptr), 0);
    EXPECT_EQ(State(store, Window(2)), (PlayState{8, 1, 0, 1}));

    store.SaveRequest(Window(3), Record("3301IPC000000001-AV-2-01", 0), nullptr, nullptr, nullptr, nullptr);
    store.TakeRequest(Window(3), nullptr);
    // Both have a state now, so they change places and each last byte flips: {8, 1, 0, 1} reaches
    // window 3 as {8, 1, 0, 0}, and {0, 2, 0, 0} reaches window 2 as {0, 2, 0, 1}.
    store.SwapState(Window(2), Window(3));
    EXPECT_EQ(State(store, Window(2)), (PlayState{0, 2, 0, 1}));
    EXPECT_EQ(State(store, Window(3)), (PlayState{8, 1, 0, 0}));
    store.SwapState(Window(7), Window(8));  // neither has a state
    EXPECT_EQ(store.GetState(Window(7), nullptr) + store.GetState(Window(8), nullptr), 0);
}

TEST(StackManage, RemoveAndClear) {
    CStackManage store;
    for (intptr_t w = 1; w <= 2; ++w) {
        store.SaveRequest(Window(w), Record("3301IPC000000001-AV-1-01", 8), nullptr, nullptr, nullptr, nullptr);
        store.TakeRequest(Window(w), nullptr);
        // Saving again after the take leaves each window with both a state and an untaken request,
        // so the two forms of RemoveRequest can be told apart.
        store.SaveRequest(Window(w), Record("3301IPC000000001-AV-1-01", 8), nullptr, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(store.RemoveRequest(Window(1), FALSE), 1);
    EXPECT_EQ(store.GetState(Window(1), nullptr), 1);
    // This has to follow the state check above, because a take that finds no request removes the
    // state.
    EXPECT_FALSE(store.TakeRequest(Window(1), nullptr));
    EXPECT_EQ(store.RemoveRequest(Window(2), TRUE), 1);
    EXPECT_EQ(store.GetState(Window(2), nullptr), 0);
    store.SaveRequest(Window(3), Record("x", 0), nullptr, nullptr, nullptr, nullptr);
    store.TakeRequest(Window(3), nullptr);
    store.Clear();
    EXPECT_EQ(store.GetState(Window(3), nullptr), 0);
}
