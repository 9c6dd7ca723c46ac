/*
 * Records signed 16-bit little-endian sound from the default PulseAudio source through the
 * blocking simple API. Open replaces any earlier stream, Read takes sound from it, and Close or
 * destruction frees it.
 */
#include "platform/audio/AudioCapture.h"

#include <pulse/error.h>
#include <pulse/simple.h>

struct CAudioCapture::Stream {
    explicit Stream(pa_simple* s) : handle(s) {}
    ~Stream() { pa_simple_free(handle); }
    pa_simple* handle;
};

CAudioCapture::CAudioCapture() = default;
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
    // The value -1 leaves the maximum to the server, while fragsize sets the delivery step: 640
    // bytes at 16 kHz mono is 20 ms.
    buffer.maxlength = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(fragmentBytes);
    int error = 0;
    pa_simple* handle = pa_simple_new(nullptr, "Zevo", PA_STREAM_RECORD, nullptr, streamName ? streamName : "capture",
                                      &spec, nullptr, &buffer, &error);
    if (handle == nullptr) return false;
    m_stream = std::make_unique<Stream>(handle);
    return true;
}

bool CAudioCapture::IsOpen() const { return m_stream != nullptr; }

bool CAudioCapture::Read(void* data, size_t bytes) {
    if (!m_stream || data == nullptr) return false;
    int error = 0;
    // Blocks until the whole buffer is filled, so true never means a partial read.
    return pa_simple_read(m_stream->handle, data, bytes, &error) == 0;
}

void CAudioCapture::Close() { m_stream.reset(); }
