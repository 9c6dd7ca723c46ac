// The keyboard executor against the simulated CMS: key sequences become the
// wall's commands (the simulator's wall state shows them) and PTZ commands,
// wrong sequences send nothing, the queue keeps at most ten, and key frames
// written into a pseudo-terminal reach the wall through the real keyboard.
// Closing while frames flood in is repeated many times (sanitizer build).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "plugins/tvwall/keyboard/CMatrixKeyboard.h"
#include "plugins/tvwall/models/CKeyExecutor.h"
#include "plugins/tvwall/models/CKeyPtz.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/IKeyExecutorHost.h"
#include "plugins/tvwall/models/KeySequence.h"
#include "plugins/tvwall/tests/GateEncoderOrganisation.h"
#include "plugins/tvwall/tests/RecordingWallSink.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceState.h"
#include "tests/support/cms/SimWallStore.h"
#include "tests/support/peers/SerialPairTest.h"

constexpr const char* kGate = "PU00000000000001-AV-0-01";
constexpr const char* kBarrier = "PU00000000000001-AV-0-02";

// "13 C1 2 E3 1 C2": numbers and keys as an operator types them.
static MatrixKeyEvent Keys(const std::string& typed) {
    static const std::pair<const char*, int> kKeys[] = {{"C1", 30},   {"C2", 31}, {"C3", 32}, {"C4", 33}, {"D1", 41},
                                                        {"D1up", 42}, {"E1", 70}, {"E2", 71}, {"E3", 72}, {"E4", 73},
                                                        {"E5", 54},   {"E6", 55}, {"E7", 74}};
    MatrixKeyEvent event{};
    std::istringstream words(typed);
    std::string word;
    while (words >> word) {
        bool key = false;
        for (const auto& each : kKeys)
            if (word == each.first) {
                event.codes[event.count++] = each.second;
                key = true;
            }
        if (!key) event.numbers[event.count] = std::stoi(word);
    }
    return event;
}

static MatrixKeyEvent Joystick(int x, int y, int z) {
    MatrixKeyEvent event{};
    event.codes[0] = kMatrixJoystickEvent;
    event.count = 1;
    event.x = x;
    event.y = y;
    event.z = z;
    return event;
}

class RecordingHost : public IKeyExecutorHost {
public:
    bool HasPtzRight() override { return ptzRight; }
    void OnKeyboardPlay(const ST_SCREEN_INFO& screen, int cell, const NodeInfo& camera) override {
        std::lock_guard<std::mutex> hold(lock);
        plays.push_back(std::to_string(screen.id) + "/" + std::to_string(cell) + "/" + camera.id);
    }
    bool HandDivisionToPanel(const ST_SCREEN_INFO& screen, int mode) override {
        return screen.id == shownScreen && (panelModes.push_back(mode), true);
    }
    void OnPortError(int number) override { portErrors.push_back(number); }
    void OnKeyFailure(const std::string& trace) override {
        std::lock_guard<std::mutex> hold(lock);
        failures.push_back(trace);
    }
    std::string LastFailure() {
        std::lock_guard<std::mutex> hold(lock);
        return failures.empty() ? "" : failures.back();
    }

    std::atomic<bool> ptzRight{true};
    int shownScreen = -1;
    std::mutex lock;
    std::vector<std::string> plays, failures;
    std::vector<int> panelModes, portErrors;
};

static std::vector<uint8_t> KeyFrames(const std::vector<uint8_t>& keys) {
    std::vector<uint8_t> bytes;
    for (uint8_t key : keys)
        for (uint8_t edge : {0x01, 0x00}) bytes.insert(bytes.end(), {0xCC, 0xDD, 0x05, key, edge});
    return bytes;
}

// The simulated CMS with the sample walls and two numbered cameras (1 gate, 2 barrier).
class KeyWallFixture {
public:
    bool Start(std::string& error) {
        auto organisation = GateEncoderOrganisation();
        if (!sim.Start()) {
            error = sim.LastError();
            return false;
        }
        store.LoadSample(organisation.get());
        channel = ZevoCreateCommand();
        if (!channel || channel->Connect("127.0.0.1", sim.Port(), 2000) != 0) {
            error = "no channel to the simulator";
            return false;
        }
        config.Attach(channel, "session-4", "1000");
        config.SetUser("operator");
        ptz.Attach(channel, "session-4", "1000");
        return true;
    }
    ~KeyWallFixture() {
        executor.RequestStop();
        executor.Join();
        config.Detach();
        if (channel) channel->Release();
    }
    cmssim::SimWallCell Cell(int screenId, int cell) {
        const cmssim::SimWallScreen screen = store.Screen(screenId);
        const auto found = screen.cells.find(cell);
        return found == screen.cells.end() ? cmssim::SimWallCell{} : found->second;
    }
    std::vector<cmssim::SimRequest> Sent(const char* type) { return sim.RequestsOfType(type); }

    cmssim::CmsSimulator sim;
    cmssim::SimWallStore store{sim};
    cmssim::SimDeviceState devices{sim};
    IZevoCommand* channel = nullptr;
    RecordingWallSink sink;
    CWallConfig config{sink};
    CKeyPtz ptz;
    RecordingHost host;
    CKeyExecutor executor{config, ptz, host};
};

class KeyExecutorCmsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(wall.Start(error)) << error;
    }
    void Run(const std::string& typed) { wall.executor.Execute(Keys(typed)); }

    KeyWallFixture wall;
};

TEST_F(KeyExecutorCmsTest, CameraSequencesPlayOnTheChosenCellOfTheChosenScreen) {
    // A camera number alone only selects the camera.
    Run("1 C2");
    EXPECT_TRUE(wall.Sent("TwRunStep").empty());
    // Screen 13 (id 103, nine cells): window 1, then window 2 by E3.
    Run("13 C1 1 C2");
    EXPECT_EQ(wall.Cell(103, 0).guId, kGate);
    Run("13 C1 2 E3 2 C2");
    EXPECT_EQ(wall.Cell(103, 1).guId, kBarrier);
    // The screen stays selected for the next sequence.
    Run("9 E3 1 C2");
    EXPECT_EQ(wall.Cell(103, 8).guId, kGate);
    EXPECT_EQ(wall.host.plays,
              (std::vector<std::string>{"103/0/" + std::string(kGate), "103/1/" + std::string(kBarrier),
                                        "103/8/" + std::string(kGate)}));
    const size_t sent = wall.Sent("TwRunStep").size();

    // Wrong sequences send no play.
    const std::pair<const char*, const char*> wrong[] = {
        {"13 C1 10 E3 1 C2", "SpliteMode num error[9, 9]\n"},
        {"99 C2", "QueryGuid error"},
        {"13 C1 1000 C2", "uGuidKeyID error [1000]\n"},
        {"77 C1 1 C2", "SelectScreen error"},
    };
    for (const auto& each : wrong) {
        Run(each.first);
        EXPECT_EQ(wall.host.LastFailure().rfind(each.second, 0), 0u) << each.first << ": " << wall.host.LastFailure();
    }
    // The unknown screen cleared the selection: a sequence without C1 now has no screen.
    Run("1 C2");
    Run("3 E3 1 C2");
    EXPECT_EQ(wall.host.LastFailure(), "m_stScreenKeyInfo.uKeyID error[0]\n");
    EXPECT_EQ(wall.Sent("TwRunStep").size(), sent);
}

TEST_F(KeyExecutorCmsTest, DivisionModesIncludingTwentyFiveAndThirtySixCells) {
    Run("12 C1 1 C2");  // selects screen 12 (id 102, nine cells)
    const std::pair<const char*, int> modes[] = {{"4 E3 E3", 2}, {"25 E3 E3", 6}, {"36 E3 E3", 7}, {"1 E3 E3", 1}};
    for (const auto& each : modes) {
        Run(each.first);
        EXPECT_EQ(wall.store.Screen(102).divisionId, each.second) << each.first;
    }
    const size_t sent = wall.Sent("ChangeDivisionMode").size();
    Run("1 E3 E3");  // the mode it has: nothing is sent
    Run("5 E3 E3");
    EXPECT_EQ(wall.host.LastFailure(), "lWndSplite error[-1]\n");
    Run("37 E3 E3");
    EXPECT_EQ(wall.host.LastFailure(), "Aux lWndIndex error[37]\n");
    EXPECT_EQ(wall.Sent("ChangeDivisionMode").size(), sent);
    // The screen the panel shows takes the change itself.
    wall.host.shownScreen = 102;
    Run("16 E3 E3");
    EXPECT_EQ(wall.host.panelModes, std::vector<int>{5});
    EXPECT_EQ(wall.Sent("ChangeDivisionMode").size(), sent);
}

TEST_F(KeyExecutorCmsTest, GroupsAndToursStartAndStop) {
    Run("1 C3 E1");
    EXPECT_EQ(wall.Cell(101, 0).actionType, 3);
    Run("1 C3 E2");
    EXPECT_EQ(wall.Cell(101, 0).actionType, -1);
    Run("14 C1 1 C2");
    Run("3 E3 1 C4 E1");  // tour 1 on window 3 of the selected screen 14 (id 104)
    EXPECT_EQ(wall.Cell(104, 2).actionType, 2);
    EXPECT_EQ(wall.Cell(104, 2).groupName, "Perimeter tour");
    Run("1 C4 E2");
    EXPECT_EQ(wall.Cell(104, 2).actionType, -1);
    Run("2 C3 E1");  // group 2 has no number
    EXPECT_EQ(wall.host.LastFailure().rfind("QueryGroupID error", 0), 0u) << wall.host.LastFailure();
    EXPECT_TRUE(wall.Sent("TwRunGroup").size() == 1 && wall.Sent("TwRunTour").size() == 1);
}

TEST_F(KeyExecutorCmsTest, PtzKeysJoystickAutoScanAndPresets) {
    auto commands = [this] {
        std::vector<std::pair<long long, long long>> sent;
        for (const cmssim::SimRequest& each : wall.Sent("ControlPTZCmd"))
            sent.emplace_back(each.message.FieldInt("direction"), each.message.FieldInt("param"));
        return sent;
    };
    // No camera yet: nothing is sent.
    Run("D1");
    EXPECT_EQ(wall.host.LastFailure(), "m_stGuidKeyInfo.szGuID is Null\n");
    Run("1 C2");
    Run("D1");
    Run("D1");  // held: no repeat
    Run("D1up");
    wall.executor.Execute(Joystick(-10, 3, 0));
    wall.executor.Execute(Joystick(-10, 3, 0));  // held still: one command
    wall.executor.Execute(Joystick(2, -7, 0));
    wall.executor.Execute(Joystick(50, 50, -4));
    wall.executor.Execute(Joystick(0, 0, 0));
    Run("E5 E1");
    Run("E6 E2");
    Run("D1up");
    Run("E3 E1");
    Run("D1up");  // stops the scan: not taken for a repeat of the stop before it
    Run("E3 E2");
    Run("2 E3 E1");  // a number before E3 is no automatic scan
    EXPECT_EQ(wall.host.LastFailure(), "dwNumber != 0[2] or m_stGuidKeyInfo.szGuID is Null\n");
    const std::vector<std::pair<long long, long long>> expected = {
        {13, 50}, {0, 50}, {2, 100}, {5, 70}, {14, 40}, {0, 0}, {17, 50}, {20, 50}, {0, 50}, {1, 50}, {0, 50}, {0, 50}};
    EXPECT_EQ(commands(), expected);

    // Presets: E7 calls, E1 stores, E2 deletes the number typed before E4.
    Run("5 E4 E7");
    Run("6 E4 E1");
    Run("7 E4 E2");
    Run("256 E4 E7");
    EXPECT_EQ(wall.host.LastFailure(), "PTZ preset cmd error [11, 256]\n");
    std::vector<std::pair<long long, long long>> presets;
    for (const cmssim::SimRequest& each : wall.Sent("SetPresetPoint"))
        presets.emplace_back(each.message.FieldInt("presetAction"), each.message.FieldInt("presetNo"));
    EXPECT_EQ(presets, (std::vector<std::pair<long long, long long>>{{11, 5}, {10, 6}, {12, 7}}));

    // Without the PTZ right nothing more goes out.
    wall.host.ptzRight = false;
    Run("D1");
    Run("5 E4 E7");
    EXPECT_EQ(wall.host.LastFailure(), "Permission is not RIGHT_PTZ_CONTROL!\n");
    EXPECT_EQ(commands().size(), expected.size());
    EXPECT_EQ(wall.Sent("SetPresetPoint").size(), 3u);
}

TEST_F(KeyExecutorCmsTest, AFullQueueIsDroppedWholeAndAPortErrorEmptiesIt) {
    for (int i = 0; i < 10; ++i) wall.executor.Push(Keys("1 C2"));
    EXPECT_EQ(wall.executor.Queued(), 10u);
    wall.executor.Push(Keys("13 C1 2 C2"));
    ASSERT_EQ(wall.executor.Queued(), 1u);
    ASSERT_TRUE(wall.executor.Start());
    ASSERT_TRUE(WaitUntil([&] { return wall.Cell(103, 0).guId == kBarrier; }));
    EXPECT_EQ(wall.Sent("QueryGuid").size(), 1u);

    wall.executor.RequestStop();
    wall.executor.Join();
    for (int i = 0; i < 3; ++i) wall.executor.Push(Keys("1 C2"));
    MatrixKeyEvent error{};
    error.codes[0] = kMatrixPortErrorEvent;
    error.numbers[0] = 5;
    error.count = 1;
    wall.executor.Execute(error);
    EXPECT_EQ(wall.host.portErrors, std::vector<int>{5});
    EXPECT_EQ(wall.executor.Queued(), 0u);
}

// The real keyboard on a pseudo-terminal feeding the executor's thread.
class KeyExecutorSerialTest : public SerialPairTest {
protected:
    void SetUp() override {
        SerialPairTest::SetUp();
        std::string error;
        ASSERT_TRUE(wall.Start(error)) << error;
        keyboard.SetSink([this](int, const MatrixKeyEvent& event) { wall.executor.Push(event); });
    }
    bool Write(const std::vector<uint8_t>& keys) {
        const std::vector<uint8_t> bytes = KeyFrames(keys);
        return WriteAll(m_far, bytes.data(), bytes.size());
    }

    KeyWallFixture wall;
    CMatrixKeyboard keyboard;
};

TEST_F(KeyExecutorSerialTest, KeyFramesFromThePortPlayACameraOnTheWall) {
    ASSERT_EQ(keyboard.Open(PortPath(), {9600, 0, 8, 0}), 0) << keyboard.LastError();
    ASSERT_TRUE(wall.executor.Start());
    // 1 5 C1 2 E3 2 C2: the barrier camera on window 2 of screen 15 (id 105).
    ASSERT_TRUE(Write({0xA1, 0xA5, 0xC1, 0xA2, 0xE3, 0xA2, 0xC2}));
    EXPECT_TRUE(WaitUntil([&] { return wall.Cell(105, 1).guId == kBarrier; })) << wall.store.Describe();
    // 4 E3 E3: the same screen to four windows.
    ASSERT_TRUE(Write({0xA4, 0xE3, 0xE3}));
    EXPECT_TRUE(WaitUntil([&] { return wall.store.Screen(105).divisionId == 2; }));
}

TEST_F(KeyExecutorSerialTest, ClosingWhileKeysFloodInLeavesNothingRunning) {
    std::vector<uint8_t> burst;
    for (int i = 0; i < 12; ++i) {
        const std::vector<uint8_t> keys = KeyFrames({0xA1, 0xC2, 0xD1, 0xD1});
        burst.insert(burst.end(), keys.begin(), keys.end());
        burst.insert(burst.end(), {0xCC, 0xDD, 0x06, static_cast<uint8_t>(0x70 + i), 0x80, 0x80});
    }
    // One sequence first, seen through to the CMS, so the closes below stop an
    // executor known to do real work: on a loaded machine every flood may
    // overflow the queue and be dropped whole before the executor runs.
    ASSERT_EQ(keyboard.Open(PortPath(), {115200, 0, 8, 0}), 0) << keyboard.LastError();
    ASSERT_TRUE(wall.executor.Start());
    ASSERT_TRUE(Write({0xA1, 0xC2}));
    ASSERT_TRUE(WaitUntil([&] { return !wall.Sent("QueryGuid").empty(); }));
    wall.executor.RequestStop();
    wall.executor.Join();
    keyboard.Close();
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(keyboard.Open(PortPath(), {115200, 0, 8, 0}), 0) << keyboard.LastError();
        ASSERT_TRUE(wall.executor.Start());
        ASSERT_TRUE(WriteAll(m_far, burst.data(), burst.size()));
        if (round % 2 == 0) WaitUntil([&] { return wall.executor.Queued() > 0; }, 200);
        // The owner's close order: stop, join, free the queue, close the port.
        wall.executor.RequestStop();
        wall.executor.Join();
        wall.executor.ClearQueue();
        keyboard.Close();
        ASSERT_TRUE(wall.executor.Finished());
    }
}
