#pragma once
// Runs every test of a program in a network namespace of its own (multicast on
// the loopback, privileged ports free). Register it once per test program:
//   const auto* const g_namespace = ::testing::AddGlobalTestEnvironment(new NamespaceEnvironment);
#include <gtest/gtest.h>

#include <string>

#include "NamespaceRightsEnvironment.h"
#include "NetNamespace.h"

class NamespaceEnvironment : public NamespaceRightsEnvironment {
protected:
    void Enter() override {
        std::string error;
        ASSERT_TRUE(EnterMulticastNamespace(error)) << error;
    }
};
