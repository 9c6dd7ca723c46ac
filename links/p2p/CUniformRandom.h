#pragma once
// Random ports and ids drawn evenly over a closed range (a 15-bit rand()
// scaled by hand lands outside the range with a 31-bit one).
#include <cstdint>
#include <random>

namespace p2p {

class CUniformRandom {
public:
    CUniformRandom() : m_engine(std::random_device{}()) {}
    // A value from `low` to `high`, both included.
    uint32_t Between(uint32_t low, uint32_t high) {
        return std::uniform_int_distribution<uint32_t>(low, high)(m_engine);
    }

private:
    std::mt19937 m_engine;
};

}  // namespace p2p
