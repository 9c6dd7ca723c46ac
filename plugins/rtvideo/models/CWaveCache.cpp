/*
 * Returns the samples of a sound file from a short list ordered by last use. Get checks the file's
 * size and time on each call, moves a matching entry to the front, or else reads the file and
 * drops entries from the back.
 */
#include "plugins/rtvideo/models/CWaveCache.h"

#include <sys/stat.h>

uint64_t CWaveCache::Bytes(const Entry& entry) {
    return entry.sound ? entry.sound->samples.size() * sizeof(int16_t) : 0;
}

std::shared_ptr<const WaveSamples> CWaveCache::Get(const std::string& path) {
    struct stat info {};
    const bool exists = !path.empty() && ::stat(path.c_str(), &info) == 0;
    // A missing file gets size -1 and time 0, so a repeated miss matches its entry until the file
    // appears.
    const int64_t size = exists ? static_cast<int64_t>(info.st_size) : -1;
    const int64_t modifiedNs =
        exists ? static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec : 0;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->path != path) continue;
        if (it->size == size && it->modifiedNs == modifiedNs) {
            m_entries.splice(m_entries.begin(), m_entries, it);
            return it->sound;
        }
        m_bytes -= Bytes(*it);
        m_entries.erase(it);
        break;
    }
    Entry entry{path, size, modifiedNs, nullptr};
    if (exists) {
        ++m_reads;
        auto sound = std::make_shared<WaveSamples>();
        if (ReadWaveFile(path, *sound)) entry.sound = std::move(sound);
    }
    m_bytes += Bytes(entry);
    m_entries.push_front(std::move(entry));
    // The newest always stays: one file alone is bounded by the wave reader.
    while (m_entries.size() > 1 && (m_entries.size() > kMaxSounds || m_bytes > kMaxSampleBytes)) {
        // Only the cache's share is dropped: a caller still holding the pointer keeps its samples.
        m_bytes -= Bytes(m_entries.back());
        m_entries.pop_back();
    }
    return m_entries.front().sound;
}
