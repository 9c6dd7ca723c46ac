/*
 * Plays signed 16-bit little-endian sound on the default PulseAudio sink through the blocking
 * simple API. Open replaces any earlier stream, Write queues samples, and Drain waits for them to
 * be heard before Close, which otherwise discards what is still queued.
 */
#include "platform/audio/AudioPlayback.h"

#include <pulse/error.h>
#include <pulse/simple.h>

struct CAudioPlayback::Stream {
    explicit Stream(pa_simple* s) : handle(s) {}
    ~Stream() { pa_simple_free(handle); }
    pa_simple* handle;
};

CAudioPlayback::CAudioPlayback() = default;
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
    // At 48 kHz stereo this is 192000 bytes a second, so 300000 microseconds come to 57600 bytes.
    buffer.tlength = static_cast<uint32_t>(pa_usec_to_bytes(300000, &spec));
    buffer.prebuf = static_cast<uint32_t>(-1);
    buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple* handle = pa_simple_new(nullptr, "Zevo", PA_STREAM_PLAYBACK, nullptr, streamName ? streamName : "sound",
                                      &spec, nullptr, &buffer, &error);
    if (handle == nullptr) return false;
    m_stream = std::make_unique<Stream>(handle);
    return true;
}

bool CAudioPlayback::IsOpen() const { return m_stream != nullptr; }

bool CAudioPlayback::Write(const int16_t* samples, size_t count) {
    if (!m_stream || samples == nullptr) return false;
    int error = 0;
    // The count covers the samples of all channels together: 10 ms of 48 kHz stereo is 960
    // samples, or 1920 bytes. The call blocks while the server's queue has no room.
    return pa_simple_write(m_stream->handle, samples, count * sizeof(int16_t), &error) == 0;
}

bool CAudioPlayback::Drain() {
    if (!m_stream) return false;
    int error = 0;
    return pa_simple_drain(m_stream->handle, &error) == 0;
}

void CAudioPlayback::Close() { m_stream.reset(); }
