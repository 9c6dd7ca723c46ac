// The matrix keyboard's serial settings in the client's settings file: the
// defaults of an empty section and what is written, read back.
#include <gtest/gtest.h>

#include <tuple>

#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/SerialPortPath.h"
#include "plugins/tvwall/tests/RecordingWallSink.h"

namespace {

// The record's fields as one value: a failure shows them all.
std::tuple<int, int, int, int, int> Fields(const ST_SERIAL_CONFIG& serial) {
    return {serial.port, serial.baudRate, serial.byteSize, serial.parity, serial.stopBits};
}

}  // namespace

TEST(WallSerialSettings, DefaultsThenWrittenValuesReadBack) {
    RecordingWallSink sink;
    CWallConfig config(sink);
    ST_SERIAL_CONFIG serial{};
    int autoOpen = 7;
    ASSERT_EQ(config.GetSerialConfig(serial, autoOpen), 0);
    EXPECT_EQ(autoOpen, 0);
    EXPECT_EQ(Fields(serial), std::make_tuple(1, 9600, 8, 0, 0));

    const ST_SERIAL_CONFIG chosen{3, 19200, 7, 2, 2};
    ASSERT_EQ(config.SetSerialConfig(1, &chosen), 0);
    ASSERT_EQ(config.SetSerialConfig(0, nullptr), 0);  // only the automatic opening changes
    ASSERT_EQ(config.GetSerialConfig(serial, autoOpen), 0);
    EXPECT_EQ(autoOpen, 0);
    EXPECT_EQ(Fields(serial), Fields(chosen));
}

TEST(WallSerialSettings, ThePortPathIsKeptBesideTheNumber) {
    RecordingWallSink sink;
    CWallConfig config(sink);
    EXPECT_EQ(config.GetSerialPath(), "");
    ASSERT_EQ(config.SetSerialPath("/dev/pts/7"), 0);
    EXPECT_EQ(config.GetSerialPath(), "/dev/pts/7");
    // Without a stored path the number names /dev/ttyS(n-1); a path back to its number.
    const std::pair<std::string, int> ports[] = {
        {"/dev/ttyS0", 1}, {"/dev/ttyS12", 13}, {"/dev/ttyUSB0", 0}, {"/dev/pts/7", 0}, {"/dev/ttyS", 0}};
    for (const auto& port : ports) EXPECT_EQ(SerialNumberOfPath(port.first), port.second) << port.first;
    EXPECT_EQ(StoredSerialPath("", 3), "/dev/ttyS2");
    EXPECT_EQ(StoredSerialPath("", 0), "");
    EXPECT_EQ(StoredSerialPath("/dev/pts/7", 1), "/dev/pts/7");
}
