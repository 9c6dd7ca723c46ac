#pragma once
// Command frames on a blocking socket: a 16-byte header of four big-endian
// words ("tav-", sequence, body length 1..16 MiB, reserved 0) and the body.
#include <cstddef>
#include <cstdint>
#include <string>

namespace cmssim {

constexpr uint32_t kFrameMagic = 0x7461762D;  // "tav-"
constexpr size_t kFrameHeaderSize = 16;
constexpr uint32_t kMaxFrameBody = 16u * 1024u * 1024u;

struct SimFrame {
    uint32_t sequence = 0;
    std::string body;
};

enum class FrameReadResult { Frame, Closed, BadHeader };

class SimFrameIo {
public:
    static std::string Encode(uint32_t sequence, const std::string& body);
    static bool WriteAll(int fd, const std::string& bytes);
    // Blocks until a whole frame, the end of the connection or a header it refuses.
    static FrameReadResult Read(int fd, SimFrame& frame);

private:
    static bool ReadExactly(int fd, char* buffer, size_t length);
};

}  // namespace cmssim
