// A talk started and stopped over and over while the device floods it: each
// stop closes the connection while koltalk's loop is busy receiving, and the
// connection must be freed once (the sanitizer build catches a second free).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "FakeTalkDevice.h"
#include "TalkAudioCheck.h"
#include "talk/zevotalk/ZevoTalk.h"

namespace {

constexpr int kWaitMs = 15000;

TEST(ZevoTalkCycles, StartAndStopWhileTheDeviceFloods) {
    TalkSoundServer sound;
    ASSERT_EQ(sound.Start(), "");
    TempFolder folder("zevotalk-cycles");
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    FakeTalkDevice device;
    ASSERT_EQ(device.Start(FakeTalkDevice::Options::Flooding(160)), "");
    IZTalkBase* talk = ZCreateTalk();
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(talk->Init(), 0);
    for (size_t round = 1; round <= 100; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(talk->StartTalk("127.0.0.1", device.Port(), "PU-9", 0, "ZevoPlayCtrlTav"), 0);
        ASSERT_TRUE(device.WaitForConnections(round, kWaitMs));
        const uint64_t flooded = device.FloodedFrames();
        for (int wait = 0; wait < 1000 && device.FloodedFrames() < flooded + 20; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(talk->StopTalk(), 0);
    }
    talk->Uninit();
    EXPECT_EQ(talk->Release(), 0);
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
