#pragma once
// Rewrites frames of vendor streams into ZFrameHeader frames.
//
// Input: a frame of the stream library, a ZFrameHeader and its payload, whose
// payload carries the vendor's own framing:
//   kind 4: blocks tagged "MSV2" or "HBMS" (a block may span frames);
//   kind 6: a 16-byte vendor header ("HXAF" audio, else H.264) and the data;
//   kind 7: a vendor record header of 76 bytes and the data.
// Output: ZFrameHeader frames built in the converter's own buffers, handed to
// the output during Convert and valid only during that call. End-of-stream
// frames pass unchanged. A frame shorter than its header, a data length beyond
// the frame or the buffer, or a zero or oversized block length is dropped and
// logged, never read past.
#include <cstddef>
#include <cstdint>
#include <vector>

class VendorFrameConverter {
public:
    using Output = void (*)(const uint8_t* frame, int length, void* user);

    // Payload limits of the assembly buffers.
    static constexpr uint32_t kVideoLimit = 5242848;
    static constexpr uint32_t kAudioLimit = 2016;

    // Whether frames of this kind are converted (4, 6 and 7).
    static bool Converts(int kind) { return kind == 4 || kind == 6 || kind == 7; }

    // Prepares the buffers of a session of the given kind and forgets the last one.
    void Begin(int kind);
    // Frees the buffers.
    void End();
    void Convert(const uint8_t* frame, size_t length, Output output, void* user);

    // Frames dropped as malformed since Begin.
    uint32_t DroppedFrames() const { return m_dropped; }

private:
    void ConvertBlocks(const uint8_t* header, const uint8_t* payload, uint32_t length, Output output, void* user);
    void ConvertVendorHeader(const uint8_t* header, const uint8_t* payload, uint32_t length, Output output, void* user);
    void ConvertRecord(const uint8_t* header, const uint8_t* payload, uint32_t length, Output output, void* user);
    void Drop(const char* why);

    int m_kind = 0;
    std::vector<uint8_t> m_video;  // header + payload of the video frame in progress (all output of kinds 6 and 7)
    std::vector<uint8_t> m_audio;  // header + payload of the audio frame in progress (kind 4)
    uint32_t m_videoFill = 0;      // payload bytes held; 0 when no video frame is in progress
    uint32_t m_videoLength = 0;    // payload bytes of the frame in progress
    uint32_t m_audioFill = 0;
    uint32_t m_audioLength = 0;
    int m_flavour = 0;            // kind 4: 0 undecided, 1 "MSV2", 2 "HBMS"
    uint32_t m_frameCounter = 0;  // kind 4: video frames of the session
    uint16_t m_width = 0;         // kind 6: the last picture size found in a parameter set
    uint16_t m_height = 0;
    uint32_t m_dropped = 0;
};
