#include "AudTone.h"

#include "G711.h"
#include "platform/audio/AudioPlayback.h"

#include <memory>
#include <vector>

namespace {

struct Output {
    uint32_t sampleRate = 0;
    uint8_t channels = 0;
    CAudioPlayback playback;
};

struct Instance {
    AudioCodecFormat format;
    std::unique_ptr<Output> output;
    bool askedServer = false;
    std::vector<int16_t> samples;
};

// The sound stream of the instance this thread closed last. A caller that
// reopens its instance for another block length (the play engine does so at
// every change) goes on in the same stream: a new stream would start empty
// and throw away what the old one still held, so alternating block lengths
// would play nothing. Freed with the next stream of another format, or when
// the thread ends.
thread_local std::unique_ptr<Output> t_lastOutput;

std::unique_ptr<Output> KeptOutput(const AudioCodecFormat& format) {
    std::unique_ptr<Output> output = std::move(t_lastOutput);
    if (output && output->sampleRate == static_cast<uint32_t>(format.sampleRate) &&
        output->channels == static_cast<uint8_t>(format.channels))
        return output;
    return nullptr;
}

std::unique_ptr<Output> NewOutput(const AudioCodecFormat& format) {
    auto output = std::make_unique<Output>();
    output->sampleRate = static_cast<uint32_t>(format.sampleRate);
    output->channels = static_cast<uint8_t>(format.channels);
    output->playback.Open(output->sampleRate, output->channels, "live audio");
    return output;
}

// A stream that failed a write has lost its server for good: it is closed,
// so it plays nothing more and is not kept for the next instance.
bool Play(Output& output, const std::vector<int16_t>& samples) {
    if (!output.playback.IsOpen()) return false;
    if (output.playback.Write(samples.data(), samples.size())) return true;
    output.playback.Close();
    return false;
}

}  // namespace

AudioCodecHandle AudioCodecOpen(const AudioCodecFormat* format) {
    if (format == nullptr) return nullptr;
    if (format->formatCode != kAudioFormatAlaw && format->formatCode != kAudioFormatUlaw) return nullptr;
    if (format->channels < 1 || format->channels > 2 || format->sampleRate < 1000 || format->sampleRate > 192000)
        return nullptr;
    auto* instance = new Instance{};
    instance->format = *format;
    return instance;
}

int32_t AudioCodecDecode(AudioCodecHandle handle, const uint8_t* block, int32_t length) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr || block == nullptr || length <= 0) return -100;
    instance->samples.resize(static_cast<size_t>(length));
    DecodeG711(instance->format.formatCode, block, static_cast<size_t>(length), instance->samples.data());
    if (!instance->output) instance->output = KeptOutput(instance->format);
    if (instance->output && Play(*instance->output, instance->samples)) return length;
    // The sound server is asked once per instance; without a stream the blocks
    // are dropped. A kept stream that fails has lost its server since (a
    // restarted sound server, another PULSE_SERVER): that ask is still due.
    if (instance->askedServer) return -1;
    instance->askedServer = true;
    instance->output = NewOutput(instance->format);
    return Play(*instance->output, instance->samples) ? length : -1;
}

void AudioCodecClose(AudioCodecHandle handle) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return;
    if (instance->output && instance->output->playback.IsOpen()) t_lastOutput = std::move(instance->output);
    delete instance;
}
