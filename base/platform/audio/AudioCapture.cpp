/*
 * Records 16-bit little-endian sound by describing format and buffer to a CPulseStream, which does
 * the waiting. The stream is kept only once connected, so a set m_stream is what Read requires.
 */
#include "platform/audio/AudioCapture.h"

#include "platform/audio/PulseStream.h"

CAudioCapture::CAudioCapture() = default;
// Defined here, where CPulseStream is a complete type, as unique_ptr needs to delete it.
CAudioCapture::~CAudioCapture() = default;

bool CAudioCapture::Open(uint32_t sampleRate, uint8_t channels, size_t fragmentBytes, const char* streamName) {
    Close();
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = sampleRate;
    spec.channels = channels;
    if (!pa_sample_spec_valid(&spec) || fragmentBytes == 0) return false;
    // Fragments of one block: each block leaves the server as soon as it is recorded.
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(fragmentBytes);
    auto stream = std::make_unique<CPulseStream>();
    if (!stream->Connect(CPulseStream::Direction::Record, spec, buffer, streamName ? streamName : "capture"))
        return false;
    m_stream = std::move(stream);
    return true;
}

// Stays true after the server drops the stream; only a failing Read tells of that.
bool CAudioCapture::IsOpen() const { return m_stream != nullptr; }

bool CAudioCapture::Read(void* data, size_t bytes) {
    if (!m_stream || data == nullptr) return false;
    return m_stream->Read(data, bytes);
}

void CAudioCapture::Close() { m_stream.reset(); }
