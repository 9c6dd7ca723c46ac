// The matrix keyboard's serial settings in the client's settings file: the
// defaults of an empty section and what is written, read back.
#include <gtest/gtest.h>

#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/SerialPortPath.h"
#include "plugins/tvwall/tests/RecordingWallSink.h"

TEST(WallSerialSettings, DefaultsThenWrittenValuesReadBack) {
    RecordingWallSink sink;
    CWallConfig config(sink);
    ST_SERIAL_CONFIG serial{};
    int autoOpen = 7;
    ASSERT_EQ(config.GetSerialConfig(serial, autoOpen), 0);
    EXPECT_EQ(autoOpen, 0);
    EXPECT_EQ(serial.port, 1);
    EXPECT_EQ(serial.baudRate, 9600);
    EXPECT_EQ(serial.byteSize, 8);
    EXPECT_EQ(serial.parity, 0);
    EXPECT_EQ(serial.stopBits, 0);

    const ST_SERIAL_CONFIG chosen{3, 19200, 7, 2, 2};
    ASSERT_EQ(config.SetSerialConfig(1, &chosen), 0);
    ASSERT_EQ(config.SetSerialConfig(0, nullptr), 0);  // only the automatic opening changes
    ASSERT_EQ(config.GetSerialConfig(serial, autoOpen), 0);
    EXPECT_EQ(autoOpen, 0);
    EXPECT_EQ(serial.port, 3);
    EXPECT_EQ(serial.baudRate, 19200);
    EXPECT_EQ(serial.byteSize, 7);
    EXPECT_EQ(serial.parity, 2);
    EXPECT_EQ(serial.stopBits, 2);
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
