#pragma once
// Cuts a byte stream into command frames. The caller asks where the next bytes
// go (Space, at most SpaceSize of them), puts them there and commits them; the
// reader never takes more than the part it is in (header, then body) still
// misses, so no byte of the next frame is ever consumed early. After a bad
// header the reader stays failed: the connection is not resynchronised.
#include <cstdint>
#include <vector>

#include "command/CommandFrameHeader.h"

class CCommandFrameReader {
public:
    enum Status {
        kNeedMore = 0,
        kFrameReady = 1,
        kBadMagic = -1,
        kBadLength = -2,
    };

    CCommandFrameReader();

    uint8_t* Space();
    int SpaceSize() const;
    Status Commit(int count);

    // The frame just completed; the body is followed by a zero byte.
    const CommandFrameHeader& Header() const { return m_header; }
    const char* Body() const { return m_body.data(); }
    uint32_t BodyLength() const { return m_header.length; }

    // Stream offset of the first byte of the current frame, and of the next byte.
    uint64_t FrameOffset() const { return m_frameOffset; }

    // Whether the body is being read (the header is complete).
    bool ReadingBody() const { return m_phase == kBody; }

    // Forgets the delivered frame and waits for the next header. The buffer of
    // a large body is let go rather than kept for the next frame.
    void NextFrame();

private:
    enum Phase { kHeader, kBody, kFailed };

    Phase m_phase = kHeader;
    uint8_t m_headerBytes[kCommandFrameHeaderSize] = {};
    int m_headerReceived = 0;
    CommandFrameHeader m_header{};
    std::vector<char> m_body;  // grows with the bodies up to kKeptBodyBuffer, zero beyond the data
    uint32_t m_bodyReceived = 0;
    uint64_t m_frameOffset = 0;
    uint64_t m_streamOffset = 0;
};
