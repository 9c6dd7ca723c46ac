#pragma once
// A command channel connected to the simulated CMS, as the plug-ins' tests
// open their tables and models against it.
#include <gtest/gtest.h>

#include "command/IZevoCommand.h"
#include "tests/support/cms/CmsSimulator.h"

// Makes `channel` (the caller releases it) and connects it to the started
// simulator, returning once the simulator has taken the connection: pushes
// reach only connections it has taken, so a push made before would be lost.
// Call through ASSERT_NO_FATAL_FAILURE: a failed step ends the caller's set-up.
inline void ConnectChannel(const cmssim::CmsSimulator& sim, IZevoCommand*& channel) {
    channel = ZevoCreateCommand();
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->Connect("127.0.0.1", sim.Port(), 2000), 0);
    ASSERT_TRUE(sim.WaitForAccepted(1, 5000));
}
