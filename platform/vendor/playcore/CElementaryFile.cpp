#include "platform/vendor/playcore/CElementaryFile.h"

#include <cstdio>

#include "platform/vendor/playcore/ProgramStream.h"

namespace {
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owner(file, &std::fclose);
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    long size = std::ftell(file);
    if (size <= 0 || size > CElementaryFile::kMaxFileBytes || std::fseek(file, 0, SEEK_SET) != 0) return false;
    bytes.resize(size_t(size));
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}
}  // namespace

std::unique_ptr<CElementaryFile> CElementaryFile::Open(const std::string& path, bool programStreams) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return nullptr;
    auto file = std::make_unique<CElementaryFile>();
    if (programStreams && ProgramStream::LooksLikeProgramStream(bytes.data(), bytes.size())) {
        std::vector<uint8_t>& stream = file->m_stream;
        ProgramStream demuxer(
            [&stream](const uint8_t* data, size_t length) { stream.insert(stream.end(), data, data + length); },
            [](const uint8_t*, size_t) {});
        demuxer.Input(bytes.data(), bytes.size());
    } else {
        file->m_stream.swap(bytes);
    }
    file->m_units = FindAccessUnits(file->m_stream.data(), file->m_stream.size());
    if (file->m_units.empty()) return nullptr;
    return file;
}

bool CElementaryFile::Read(FilePacket& packet) {
    if (m_next >= m_units.size()) return false;
    const EsUnit& unit = m_units[m_next];
    packet.video = true;
    packet.key = unit.key;
    packet.ms = uint32_t(m_next) * kFrameMs;
    packet.data = m_stream.data() + unit.offset;
    packet.size = unit.size;
    packet.owner.reset();
    ++m_next;
    return true;
}

bool CElementaryFile::Seek(uint32_t ms) {
    size_t target = std::min<size_t>(ms / kFrameMs, m_units.size() - 1);
    while (target > 0 && !m_units[target].key) --target;
    m_next = target;
    return true;
}

int32_t CElementaryFile::FramesAfter(uint32_t playedMs) const {
    const size_t played = playedMs / kFrameMs + 1;
    return played < m_units.size() ? int32_t(m_units.size() - played) : 0;
}
