#pragma once
// The alarm sounds read once: a burst of alarms plays the same few files, and
// reading and parsing one from disk for every alarm held the user-interface
// thread. A file is read again when its size or modification time changed
// (the settings may point at a file replaced since). A file that cannot be
// read is remembered too, so it is not read again for every alarm either.
//
// Bounded: at most kMaxSounds files and kMaxSampleBytes of samples; past
// either, the sound used longest ago goes.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "platform/audio/WaveFile.h"

class CWaveCache {
public:
    static constexpr size_t kMaxSounds = 4;
    static constexpr uint64_t kMaxSampleBytes = 64u << 20;

    // The file's samples; null when it cannot be read as 16-bit PCM.
    std::shared_ptr<const WaveSamples> Get(const std::string& path);

    // How many times a file was read from disk (tests).
    uint64_t Reads() const { return m_reads; }

private:
    struct Entry {
        std::string path;
        int64_t size = -1;  // -1: the file was not there
        int64_t modifiedNs = 0;
        std::shared_ptr<const WaveSamples> sound;  // null: not readable
    };
    static uint64_t Bytes(const Entry& entry);

    std::list<Entry> m_entries;  // used last first
    uint64_t m_bytes = 0;
    uint64_t m_reads = 0;
};
