#pragma once
// A container file (Matroska, AVI, MP4, MPEG-TS, FLV) kept open by FFmpeg
// while it plays: its video of any codec FFmpeg decodes and, beside it, its
// sound track when FFmpeg decodes that, read a packet at a time and sought
// with the container's index. What it holds is the demuxer's own state and at
// most kMaxLeadBytes read ahead at the open, whatever the file's length.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "vendor/playcore/IFileSource.h"

struct AVFormatContext;

class CContainerFile : public IFileSource {
public:
    // Packets read at the open before the first picture's: the bound on the
    // sound a file may carry ahead of its video.
    static constexpr size_t kMaxLeadBytes = size_t(16) << 20;

    enum class OpenResult { Opened, NotContainer, Unplayable };
    // `result` tells a file that is no container (it may be an elementary
    // stream) from a container FFmpeg cannot open or whose video it cannot decode.
    static std::unique_ptr<CContainerFile> Open(const std::string& path, OpenResult& result);
    // Whether the name is a container's (.mkv, .avi, .mp4, .mov, .ts, .flv, any
    // case): such a file that FFmpeg cannot open is damaged, not an elementary stream.
    static bool HasContainerName(const std::string& path);

    ~CContainerFile() override;
    CContainerFile(const CContainerFile&) = delete;
    CContainerFile& operator=(const CContainerFile&) = delete;

    uint32_t DurationMs() const override { return m_durationMs; }
    const AVCodecParameters* VideoCodec() const override;
    const AVCodecParameters* SoundCodec() const override;
    bool Read(FilePacket& packet) override;
    bool Seek(uint32_t ms) override;
    int32_t FramesAfter(uint32_t playedMs) const override;

private:
    struct InputCloser {
        void operator()(AVFormatContext* context) const;
    };
    using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;

    CContainerFile() = default;
    static InputPtr OpenInput(const std::string& path);
    bool Choose();
    // The container's packet of the video or the sound, with its time; false at the end.
    bool ReadPacket(FilePacket& packet);
    bool FindOrigin();
    uint32_t ScanDurationMs();

    InputPtr m_input;
    std::string m_path;
    int m_video = -1;
    int m_sound = -1;
    int64_t m_originMs = 0;  // the first picture's time on the container's clock
    bool m_originKnown = false;
    uint32_t m_lastVideoMs = 0;
    uint32_t m_lastSoundMs = 0;
    uint32_t m_durationMs = 0;
    double m_frameMs = 40;
    // Read at the open while looking for the first picture, bounded by kMaxLeadBytes.
    std::deque<FilePacket> m_lead;
    std::vector<int64_t> m_leadSoundMs;  // the lead's sound times until the origin is known
};
