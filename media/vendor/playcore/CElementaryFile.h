#pragma once
// An elementary stream file (H.264 or H.265, bare or inside an MPEG program
// stream). Such files carry no times: their access units play one per frame
// interval. The file is read a chunk at a time: the open scans it once for
// its units and the places of its key frames (one entry a key frame), and
// playing and seeking read it again from there. A program stream's video is
// taken out of its packets as it is read.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vendor/playcore/EsDecoder.h"
#include "vendor/playcore/IFileSource.h"

class CElementaryFile : public IFileSource {
public:
    static constexpr uint32_t kFrameMs = 40;  // 25 a second
    static constexpr size_t kChunkBytes = size_t(1) << 20;

    // Null when the file cannot be read or holds no access unit;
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
    // The stream's units from a place on, through FFmpeg's parser.
    struct UnitReader;
    // Where reading starts again for a unit: the file offset to read from and,
    // in a program stream, how many video bytes from there come before it.
    struct Place {
        uint64_t fileOffset = 0;
        uint64_t skip = 0;
    };
    struct KeyUnit {
        uint64_t unit = 0;
        Place place;
    };
    struct FileClose {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    CElementaryFile();
    bool Scan();
    bool StartAt(const KeyUnit& from, bool scanning = false);

    std::unique_ptr<std::FILE, FileClose> m_file;
    uint64_t m_fileBytes = 0;
    bool m_programStream = false;
    ::VideoCodec m_codec = ::VideoCodec::Unknown;
    std::unique_ptr<UnitReader> m_reader;
    std::vector<KeyUnit> m_keys;  // the first unit, then every key unit after it
    uint64_t m_unitCount = 0;
    uint64_t m_next = 0;  // the unit Read gives next
};
