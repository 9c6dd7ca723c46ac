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
    bool outputTried = false;
    std::vector<int16_t> samples;
};

// The sound stream of the instance this thread closed last. A caller that
// reopens its instance for another block length (the play engine does so at
// every change) goes on in the same stream: a new stream would start empty
// and throw away what the old one still held, so alternating block lengths
// would play nothing. Freed with the next stream of another format, or when
// the thread ends.
thread_local std::unique_ptr<Output> t_lastOutput;

std::unique_ptr<Output> OutputFor(const AudioCodecFormat& format) {
    const auto rate = static_cast<uint32_t>(format.sampleRate);
    const auto channels = static_cast<uint8_t>(format.channels);
    std::unique_ptr<Output> output = std::move(t_lastOutput);
    if (output && output->sampleRate == rate && output->channels == channels) return output;
    output = std::make_unique<Output>();
    output->sampleRate = rate;
    output->channels = channels;
    output->playback.Open(rate, channels, "live audio");
    return output;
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
    // The sound server is asked once per instance; without one the blocks are dropped.
    if (!instance->outputTried) {
        instance->outputTried = true;
        instance->output = OutputFor(instance->format);
    }
    if (!instance->output->playback.IsOpen()) return -1;
    instance->samples.resize(static_cast<size_t>(length));
    DecodeG711(instance->format.formatCode, block, static_cast<size_t>(length), instance->samples.data());
    if (!instance->output->playback.Write(instance->samples.data(), instance->samples.size())) return -1;
    return length;
}

void AudioCodecClose(AudioCodecHandle handle) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return;
    if (instance->output && instance->output->playback.IsOpen()) t_lastOutput = std::move(instance->output);
    delete instance;
}
