#pragma once
// Cuts the keyboard's byte stream into frames: 0xCC 0xDD, the whole frame's
// length L (at least 4), then L-3 code bytes. A six-byte frame is the joystick
// (its three bytes are the axes); any other frame's code is the upper-case
// hexadecimal text of its code bytes. Bytes that cannot start a frame are
// dropped, an incomplete frame waits for the rest.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MatrixFrame {
    std::string code;  // "A101", or "DFFF" for the joystick
    bool joystick = false;
    uint8_t axes[3] = {0, 0, 0};
};

class CMatrixFrameDecoder {
public:
    static constexpr size_t kCapacity = 2048;
    static constexpr const char* kJoystickCode = "DFFF";

    // Appends `length` bytes and hands each complete frame to `onFrame` in
    // order. Held bytes that would pass the capacity are discarded first.
    void Feed(const uint8_t* bytes, size_t length, const std::function<void(const MatrixFrame&)>& onFrame);
    void Reset() { m_held.clear(); }
    size_t Held() const { return m_held.size(); }

private:
    std::vector<uint8_t> m_held;
};
