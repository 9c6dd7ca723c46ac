/*
 * Plays 16-bit little-endian samples by passing them to a CPulseStream set up for a short queue.
 * Open closes the former stream first and keeps the new one only once connected; until then Write
 * and Drain return false.
 */
#include "platform/audio/AudioPlayback.h"

#include "platform/audio/PulseStream.h"

CAudioPlayback::CAudioPlayback() = default;
// Defined here because unique_ptr needs the complete CPulseStream to delete it.
CAudioPlayback::~CAudioPlayback() = default;

bool CAudioPlayback::Open(uint32_t sampleRate, uint8_t channels, const char* streamName) {
    Close();
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = sampleRate;
    spec.channels = channels;
    if (!pa_sample_spec_valid(&spec)) return false;
    // About 300 ms queued at most: live sound stays close to the picture.
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<uint32_t>(-1);
    // At 48000 Hz stereo this is 57600 bytes (192000 a second). The fields set to -1 are left to
    // the server.
    buffer.tlength = static_cast<uint32_t>(pa_usec_to_bytes(300000, &spec));
    buffer.prebuf = static_cast<uint32_t>(-1);
    buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(-1);
    auto stream = std::make_unique<CPulseStream>();
    if (!stream->Connect(CPulseStream::Direction::Playback, spec, buffer, streamName ? streamName : "sound"))
        return false;
    m_stream = std::move(stream);
    return true;
}

bool CAudioPlayback::IsOpen() const { return m_stream != nullptr; }

bool CAudioPlayback::Write(const int16_t* samples, size_t count) {
    if (!m_stream || samples == nullptr) return false;
    // The count is of single samples, not frames: 100 stereo frames are count 200, or 400 bytes.
    return m_stream->Write(samples, count * sizeof(int16_t));
}

bool CAudioPlayback::Drain() {
    if (!m_stream) return false;
    return m_stream->Drain();
}

void CAudioPlayback::Close() { m_stream.reset(); }
