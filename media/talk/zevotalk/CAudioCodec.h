#pragma once
// Plays fixed-size blocks of 16-bit mono PCM on the sound output. Write waits
// while the sound server's buffer is full, so a writer that runs ahead is held
// back instead of overwriting what still plays.
#include <cstdint>

#include "platform/audio/AudioPlayback.h"

class CAudioCodec {
public:
    // Closes an earlier output, then opens the default one. 0 or 4003.
    int Open(uint32_t blockBytes, uint32_t sampleRate);
    bool IsOpen() const { return m_output.IsOpen(); }
    // One block of exactly the block size; a null block is ignored.
    int Write(const uint8_t* block);
    void Close();

private:
    CAudioPlayback m_output;
    uint32_t m_blockBytes = 0;
};
