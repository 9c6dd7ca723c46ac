#pragma once
// An elementary stream file (H.264 or H.265, bare or inside an MPEG program
// stream) read whole: such files carry no index and no times, so their access
// units are found once and play one per frame interval. Files above
// kMaxFileBytes are refused.
#include <memory>
#include <string>
#include <vector>

#include "platform/vendor/playcore/EsDecoder.h"
#include "platform/vendor/playcore/IFileSource.h"

class CElementaryFile : public IFileSource {
public:
    static constexpr long kMaxFileBytes = 256L << 20;
    static constexpr uint32_t kFrameMs = 40;  // 25 a second

    // Null when the file cannot be read, is too large or holds no access unit;
    // `programStreams`: a program stream is taken apart, else read as it is.
    static std::unique_ptr<CElementaryFile> Open(const std::string& path, bool programStreams);

    uint32_t DurationMs() const override { return uint32_t(m_units.size()) * kFrameMs; }
    const AVCodecParameters* VideoCodec() const override { return nullptr; }
    const AVCodecParameters* SoundCodec() const override { return nullptr; }
    bool Read(FilePacket& packet) override;
    bool Seek(uint32_t ms) override;
    int32_t FramesAfter(uint32_t playedMs) const override;

private:
    std::vector<uint8_t> m_stream;
    std::vector<EsUnit> m_units;
    size_t m_next = 0;
};
