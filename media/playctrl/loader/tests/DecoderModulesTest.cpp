// The one adapter cache of the process: play windows and recorded playback
// both hold it, and neither unloads an adapter the other still decodes with.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>

#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowMessage.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playctrl/loader/DecoderModules.h"
#include "tests/support/ModuleMapped.h"

class DecoderModulesTest : public ::testing::Test {
protected:
    void SetUp() override { SetDecoderFolder(ZEVO_BIN_DIR); }
};

TEST_F(DecoderModulesTest, AdaptersStayWhileAnyUserHoldsThem) {
    HoldDecPlayModules();  // the play windows
    HoldDecPlayModules();  // recorded playback
    IZevoPlayCtrl* decoder = CreateDecPlay("zevoplayctrltav");
    ASSERT_NE(decoder, nullptr) << "ZevoPlayCtrlTav not built in " << DecoderFolder();
    EXPECT_EQ(LoadedDecoderModules(), 1u);

    FreeDecPlayModules();  // recorded playback goes first
    EXPECT_EQ(LoadedDecoderModules(), 1u);
    EXPECT_TRUE(ModuleMapped("ZevoPlayCtrlTav"));
    decoder->Release();  // the play windows' decoder is still the adapter's code

    FreeDecPlayModules();
    EXPECT_EQ(LoadedDecoderModules(), 0u);
}

TEST_F(DecoderModulesTest, LettingGoWithoutHoldUnloads) {
    IZevoPlayCtrl* decoder = CreateDecPlay("ZevoPlayCtrlTav");
    ASSERT_NE(decoder, nullptr);
    decoder->Release();
    FreeDecPlayModules();
    FreeDecPlayModules();  // one too many changes nothing
    EXPECT_EQ(LoadedDecoderModules(), 0u);
    HoldDecPlayModules();
    decoder = CreateDecPlay("ZevoPlayCtrlTav");
    ASSERT_NE(decoder, nullptr);
    decoder->Release();
    FreeDecPlayModules();
    EXPECT_EQ(LoadedDecoderModules(), 0u);
}

TEST_F(DecoderModulesTest, OnlyKnownAdaptersAreLoaded) {
    for (const char* name : {"", "ZevoPlayCtrlNone", "../ZevoPlayCtrlTav", "ZevoPlayCtrlTav/../x"})
        EXPECT_EQ(CreateDecPlay(name), nullptr) << name;
    EXPECT_EQ(LoadedDecoderModules(), 0u);
}

// A call posted to the user-interface thread before the adapters are let go
// (an adapter's window watch), held there while the thread waits, still runs
// with the adapter's code mapped; the library goes after it.
TEST_F(DecoderModulesTest, CallsPostedBeforeTheLastFreeRunBeforeTheUnload) {
    int argc = 1;
    char name[] = "loader-test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    IZevoPlayCtrl* decoder = CreateDecPlay("ZevoPlayCtrlTav");
    ASSERT_NE(decoder, nullptr);
    decoder->Release();
    bool ran = false;
    bool mappedWhenRun = false;
    {
        CWaitHold wait;
        ASSERT_TRUE(PostToUiThread([&] {
            ran = true;
            mappedWhenRun = ModuleMapped("ZevoPlayCtrlTav");
        }));
        FreeDecPlayModules();
        EXPECT_EQ(LoadedDecoderModules(), 0u) << "no new decoder comes from a library let go";
    }
    for (int turn = 0; turn < 500 && (!ran || ModuleMapped("ZevoPlayCtrlTav")); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(mappedWhenRun) << "the held call ran after its library was unloaded";
    EXPECT_FALSE(ModuleMapped("ZevoPlayCtrlTav"));
}
