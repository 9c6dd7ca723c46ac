#pragma once
// The simulated CMS the wall tab's window tests open it against: the gate
// encoder's camera tree, the sample walls and a command channel to it.
#include <gtest/gtest.h>

#include "command/IZevoCommand.h"
#include "plugins/tvwall/tests/GateEncoderOrganisation.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/ConnectedChannel.h"
#include "tests/support/cms/SimTreeHandlers.h"
#include "tests/support/cms/SimWallStore.h"

// Call through ASSERT_NO_FATAL_FAILURE: a failed step ends the caller's set-up.
inline void StartWallCms(cmssim::CmsSimulator& sim, cmssim::SimWallStore& store, IZevoCommand*& channel) {
    auto organisation = GateEncoderOrganisation();
    cmssim::InstallTreeHandlers(sim, organisation);
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    store.LoadSample(organisation.get());
    ASSERT_NO_FATAL_FAILURE(ConnectChannel(sim, channel));
}
