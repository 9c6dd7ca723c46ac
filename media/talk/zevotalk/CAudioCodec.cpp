/*
 * Turns blocks of little-endian bytes into 16-bit samples for a mono output. Open must come before
 * Write, because it sets the block size that tells Write how many bytes to read.
 */
#include "talk/zevotalk/CAudioCodec.h"

#include <vector>

#include "common/DebugPrintf.h"
#include "talk/zevotalk/TalkErrors.h"

int CAudioCodec::Open(uint32_t blockBytes, uint32_t sampleRate) {
    Close();
    if (blockBytes < 2 || !m_output.Open(sampleRate, 1, "talk")) {
        DebugPrintf("waveOutOpen err = %d\n", -1);
        return kTalkDeviceOpen;
    }
    m_blockBytes = blockBytes;
    return kTalkOk;
}

int CAudioCodec::Write(const uint8_t* block) {
    // Without an open output the block is dropped and still reported as success.
    if (block == nullptr || !m_output.IsOpen()) return kTalkOk;
    // The samples are copied aligned: a block may start at any byte of a frame.
    std::vector<int16_t> samples(m_blockBytes / 2);
    // The low byte comes first: 0x34, 0x12 becomes 0x1234. An odd last byte is left out.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(block[2 * i] | (block[2 * i + 1] << 8));
    m_output.Write(samples.data(), samples.size());
    return kTalkOk;
}

void CAudioCodec::Close() {
    m_output.Close();
    m_blockBytes = 0;
}
