#pragma once
// What the live tests with real peers share: a simulated site (the GStreamer
// test camera, the CMS simulator serving the sample organisation with every
// channel's media at the camera, a command channel connected to it), waiting
// on the user-interface thread, and reading a cell's picture.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "command/IZevoCommand.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimConfigFile.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/rtsp/RtspTestServer.h"

struct PictureShares {
    int black = 0, white = 0, grey = 0;
};

// Shares (percent) of near-black, near-white and empty-cell grey (179) pixels in the rectangle.
inline PictureShares SharesOf(const QImage& image, const QRect& area) {
    int black = 0, white = 0, grey = 0, total = 0;
    for (int y = area.top(); y < area.bottom(); y += 4) {
        for (int x = area.left(); x < area.right(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            ++total;
            black += std::max({c.red(), c.green(), c.blue()}) < 40;
            white += std::min({c.red(), c.green(), c.blue()}) > 215;
            grey += std::abs(c.red() - 179) < 12 && std::abs(c.green() - 179) < 12 && std::abs(c.blue() - 179) < 12;
        }
    }
    if (total == 0) return {};
    return {100 * black / total, 100 * white / total, 100 * grey / total};
}

// The camera picture (a white ball on black) fills the area.
inline bool ShowsCamera(const PictureShares& shares) {
    return shares.black >= 80 && shares.white >= 1 && shares.grey == 0;
}

// Starts the camera and the simulator and connects `command`. `edit` may
// change the organisation's text before the simulator reads it.
inline void StartSimulatedSite(RtspTestServer& camera, cmssim::CmsSimulator& sim, IZevoCommand*& command,
                               const std::function<void(cmssim::SimDeviceSettings&)>& adjust = nullptr,
                               const std::function<void(std::string&)>& edit = nullptr) {
    std::string error;
    ASSERT_TRUE(camera.Start(error)) << error;
    std::ifstream file(std::string(ZEVO_SOURCE_DIR) + "/tests/support/cms/cms_simulator.xml");
    std::stringstream text;
    text << file.rdbuf();
    std::string config = std::regex_replace(text.str(), std::regex("mediaUrlTemplate=\"[^\"]*\""),
                                            "mediaUrlTemplate=\"" + camera.Url() + "\"");
    if (edit) edit(config);
    auto parsed = cmssim::SimConfigFile::Parse(config, error);
    ASSERT_TRUE(parsed) << error;
    auto device = cmssim::ParseDeviceSettings(config, error);
    ASSERT_TRUE(device) << error;
    parsed->ApplyTo(sim);
    if (adjust) adjust(*device);
    cmssim::InstallDeviceHandlers(sim, *device);
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    command = ZevoCreateCommand();
    ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
}
