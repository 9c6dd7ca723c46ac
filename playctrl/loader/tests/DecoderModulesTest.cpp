// The one adapter cache of the process: play windows and recorded playback
// both hold it, and neither unloads an adapter the other still decodes with.
#include <gtest/gtest.h>

#include <string>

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
