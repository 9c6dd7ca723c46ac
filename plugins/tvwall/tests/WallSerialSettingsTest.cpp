// The matrix keyboard's serial settings in the client's settings file: the
// defaults of an empty section and what is written, read back.
#include <gtest/gtest.h>

#include "plugins/tvwall/models/CWallConfig.h"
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
