#pragma once
// Gives a test program the rights to make network namespaces before its first
// test (GainNamespaceRights), then lets it enter what it needs (Enter). Where
// this machine gives an ordinary user no user namespaces, every test of the
// program is skipped with a line that says why (ctest then shows it skipped).
// Register it once per test program:
//   const auto* const g_namespace = ::testing::AddGlobalTestEnvironment(new NamespaceRightsEnvironment);
#include <gtest/gtest.h>

#include <string>

#include "NamespaceRights.h"

class NamespaceRightsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        const NamespaceRights rights = GainNamespaceRights(error);
        if (rights == NamespaceRights::kNotForThisUser) GTEST_SKIP() << "all tests of this program skipped: " << error;
        ASSERT_EQ(NamespaceRights::kHeld, rights) << error;
        Enter();
    }

protected:
    // What the program's tests share beyond the rights (a namespace to run in).
    virtual void Enter() {}
};
