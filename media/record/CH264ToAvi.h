#pragma once
// The AVI writer: an AVI 1.0 file with one H.264 video stream and, when sound
// came, one G.711 audio stream, each frame's payload stored unchanged as one
// chunk, and an idx1 index. Written in one pass: a provisional header, the
// chunks, the index, then the header again with the final sizes.
#include <cstdio>
#include <memory>
#include <vector>

#include "common/ZevoExport.h"
#include "record/AviHeader.h"
#include "record/KeyFrameRun.h"
#include "recordmkv/RecordWriterBase.h"

class ZEVO_EXPORT CH264ToAvi : public RecordWriterBase {
public:
    CH264ToAvi() = default;
    ~CH264ToAvi() override;

    // The picture size comes from the first key frame: nothing to set.
    void SetParam(const RecordWriterParam* param) override;
    int Open(const char* path, const char* mode) override;
    int WriteHeader(const uint8_t* data, int length) override;
    // H.264 video (types 1 to 3) and G.711 audio of one law; anything else is skipped.
    int WriteFrame(const uint8_t* frame, int length) override;
    int Close() override;

private:
    struct IndexEntry {
        char chunkId[4];
        uint32_t flags;
        uint32_t offset;  // file position of the chunk's id
        uint32_t size;    // payload without the pad byte
    };
    static_assert(sizeof(IndexEntry) == 16, "idx1 entries are 16 bytes");

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void ResetState();
    bool WriteChunk(const char* chunkId, const uint8_t* payload, uint32_t size, bool key);
    void MeasureInterval(uint32_t frameNumber, bool key, uint64_t time);

    std::unique_ptr<std::FILE, FileCloser> m_file;
    AviHeaderValues m_header;
    std::vector<IndexEntry> m_index;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    bool m_started = false;
    uint64_t m_frameInterval = 0;
    uint64_t m_lastVideoTime = 0;
    uint32_t m_lastFrameNumber = 0;
    uint64_t m_payloadBytes = 0;
    KeyFrameRun m_run;  // its interval replaces the first figure
    bool m_audioFormatDecided = false;
    uint32_t m_audioCodec = 0;
};
