#pragma once
// What the serial port tests share: a socat terminal pair whose first end
// stays open for the test (so socat lives while the port under test closes and
// reopens) and whose second end the test writes and reads as the far device.
#include "SocatPtyPair.h"
#include "tests/support/PollUntil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

class SerialPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_pair.Start(error)) << error;
        m_keeper = OpenTestTerminal(m_pair.First());
        ASSERT_GE(m_keeper, 0) << m_pair.First();
        m_far = OpenTestTerminal(m_pair.Second());
        ASSERT_GE(m_far, 0) << m_pair.Second();
    }
    void TearDown() override {
        if (m_far >= 0) close(m_far);
        if (m_keeper >= 0) close(m_keeper);
    }
    const std::string& PortPath() const { return m_pair.First(); }

    SocatPtyPair m_pair;
    int m_keeper = -1;  // our end, held open by the test
    int m_far = -1;     // the far device's end
};

inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    return PollUntil(condition, timeoutMs, 2);
}
