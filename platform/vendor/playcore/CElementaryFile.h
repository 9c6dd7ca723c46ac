#pragma once
// An elementary stream file (H.264 or H.265, bare or inside an MPEG program
// stream). Such files carry no times: their access units play one per frame
// interval. A bare stream is read a chunk at a time: the open scans it once
// for its units and the places of its key frames (one entry a key frame), and
// playing and seeking read it again from there. A program stream is read
// whole and refused above kMaxWholeBytes.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/vendor/playcore/EsDecoder.h"
#include "platform/vendor/playcore/IFileSource.h"

class CElementaryFile : public IFileSource {
public:
    static constexpr long kMaxWholeBytes = 256L << 20;
    static constexpr uint32_t kFrameMs = 40;  // 25 a second
    static constexpr size_t kChunkBytes = size_t(1) << 20;

    // Null when the file cannot be read, is too large or holds no access unit;
    // `programStreams`: a program stream is taken apart, else read as it is.
    static std::unique_ptr<CElementaryFile> Open(const std::string& path, bool programStreams);
    ~CElementaryFile() override;

    uint32_t DurationMs() const override;
    const AVCodecParameters* VideoCodec() const override { return nullptr; }
    const AVCodecParameters* SoundCodec() const override { return nullptr; }
    bool Read(FilePacket& packet) override;
    bool Seek(uint32_t ms) override;
    int32_t FramesAfter(uint32_t playedMs) const override;

private:
    // The bare stream's units from a place on, through FFmpeg's parser.
    struct UnitReader;
    struct KeyUnit {
        uint64_t unit = 0;
        uint64_t offset = 0;
    };
    struct FileClose {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    CElementaryFile();
    bool OpenWhole(std::vector<uint8_t> bytes);
    bool ScanBare();
    bool StartAt(const KeyUnit& from);

    // A program stream, read whole.
    std::vector<uint8_t> m_stream;
    std::vector<EsUnit> m_units;
    // A bare stream, read in chunks.
    std::unique_ptr<std::FILE, FileClose> m_file;
    ::VideoCodec m_codec = ::VideoCodec::Unknown;
    std::unique_ptr<UnitReader> m_reader;
    std::vector<KeyUnit> m_keys;  // the first unit, then every key unit after it
    uint64_t m_unitCount = 0;
    uint64_t m_next = 0;  // the unit Read gives next
};
