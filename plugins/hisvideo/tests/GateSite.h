#pragma once
// The organisation the recorded-video tree tests browse, served by the CMS
// simulator: the own domain "Head office" with its root area, the area "East"
// below it and the device "Gate" in that area.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimTreeHandlers.h"

namespace gate_site {

constexpr const char* kDomain = "1000";
constexpr const char* kGate = "PU00000000000001";

// Serves the organisation with the gate's `channels` and the device answers of
// `device`, and connects `command` to the simulator (fatal failures on the way).
inline void Serve(cmssim::CmsSimulator& sim, const std::shared_ptr<cmssim::SimOrganisation>& organisation,
                  std::vector<cmssim::SimChannel> channels, const cmssim::SimDeviceSettings& device,
                  IZevoCommand*& command) {
    organisation->SetOwnDomain(kDomain, "Head office", "1", "Root area");
    organisation->AddArea({"10", "East", kDomain, ""});
    cmssim::SimDevice gate;
    gate.id = kGate;
    gate.name = "Gate";
    gate.areaId = "10";
    gate.domainId = kDomain;
    gate.channels = std::move(channels);
    organisation->AddDevice(gate);
    cmssim::InstallTreeHandlers(sim, organisation);
    cmssim::InstallDeviceHandlers(sim, device);
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    command = ZevoCreateCommand();
    ASSERT_NE(command, nullptr);
    ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
}

}  // namespace gate_site
