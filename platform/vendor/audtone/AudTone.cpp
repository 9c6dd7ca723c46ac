#include "AudTone.h"

#include "G711.h"
#include "platform/audio/AudioPlayback.h"

#include <vector>

namespace {

struct Instance {
    AudioCodecFormat format;
    CAudioPlayback output;
    bool outputTried = false;
    std::vector<int16_t> samples;
};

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
        instance->output.Open(static_cast<uint32_t>(instance->format.sampleRate),
                              static_cast<uint8_t>(instance->format.channels), "live audio");
    }
    if (!instance->output.IsOpen()) return -1;
    instance->samples.resize(static_cast<size_t>(length));
    DecodeG711(instance->format.formatCode, block, static_cast<size_t>(length), instance->samples.data());
    if (!instance->output.Write(instance->samples.data(), instance->samples.size())) return -1;
    return length;
}

void AudioCodecClose(AudioCodecHandle handle) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return;
    // Live sound: what is still queued is dropped rather than waited for.
    delete instance;
}
