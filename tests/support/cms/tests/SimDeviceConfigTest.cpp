// The simulator's device settings file.
#include <gtest/gtest.h>

#include "tests/support/cms/SimDeviceHandlers.h"

using namespace cmssim;

TEST(SimDeviceConfigTest, ReadsTheDeviceElement) {
    std::string error;
    std::optional<SimDeviceSettings> settings = ParseDeviceSettings(
        "<cmsSimulator><device userName=\"dev\" password=\"pw\" keepAliveTime=\"45\""
        " mediaUrlTemplate=\"rtsp://127.0.0.1:8554/{guId}\" recordUrlTemplate=\"rtsp://127.0.0.1:9/rec\""
        " storeLogRows=\"1000\">"
        "<media guId=\"G1\" url=\"rtsp://10.0.0.1/one\"/>"
        "<mss id=\"M1\" name=\"Store\" hdGroups=\"A,B\"/>"
        "<mapLocation guId=\"G1\" defenceId=\"1\" mapId=\"2\" x=\"3\" y=\"-4\"/>"
        "</device></cmsSimulator>",
        error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->userName, "dev");
    EXPECT_EQ(settings->keepAliveTime, 45);
    EXPECT_EQ(settings->mediaUrlTemplate, "rtsp://127.0.0.1:8554/{guId}");
    EXPECT_EQ(settings->recordUrlTemplate, "rtsp://127.0.0.1:9/rec");
    // Media entries are looked up by guId, here next to a template that holds a {guId} place.
    EXPECT_EQ(settings->mediaUrls.at("G1"), "rtsp://10.0.0.1/one");
    EXPECT_EQ(settings->storeLogRows, 1000);
    ASSERT_EQ(settings->mss.size(), 1u);
    // The attribute is one text, split at the comma into separate groups.
    EXPECT_EQ(settings->mss[0].hdGroups, (std::vector<std::string>{"A", "B"}));
    // The y attribute becomes coordinateY and keeps its sign.
    EXPECT_EQ(settings->mapLocations.at("G1").coordinateY, -4);

    // The device element is optional: a file without it still gives settings.
    ASSERT_TRUE(ParseDeviceSettings("<cmsSimulator/>", error));
    // In turn: a row count that is no number, a negative one, a fractional coordinate, and broken
    // XML.
    for (const char* bad : {"<cmsSimulator><device storeLogRows=\"many\"/></cmsSimulator>",
                            "<cmsSimulator><device storeLogRows=\"-1\"/></cmsSimulator>",
                            "<cmsSimulator><device><mapLocation x=\"1.5\"/></device></cmsSimulator>", "<broken"}) {
        EXPECT_FALSE(ParseDeviceSettings(bad, error)) << bad;
    }
    // SimConfigFile loads this same sample file in its own test, so an edit to it has to suit both
    // readers.
    EXPECT_TRUE(LoadDeviceSettings(ZEVO_SOURCE_DIR "/tests/support/cms/cms_simulator.xml", error)) << error;
}
