#include "record/AviHeader.h"

#include <cstring>

namespace {

class HeaderWriter {
public:
    void FourCc(const char* code) { m_bytes.insert(m_bytes.end(), code, code + 4); }
    void U32(uint32_t value) {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void U16(uint16_t value) {
        m_bytes.push_back(uint8_t(value));
        m_bytes.push_back(uint8_t(value >> 8));
    }
    void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace

std::vector<uint8_t> AviHeaderBytes(const AviHeaderValues& v) {
    const bool hasAudio = v.audioFormatTag != 0;
    HeaderWriter w;
    w.FourCc("RIFF");
    w.U32(v.fileSize != 0 ? uint32_t(v.fileSize - 8) : kAviUnknownSize);
    w.FourCc("AVI ");
    w.FourCc("LIST");
    w.U32(294);
    w.FourCc("hdrl");

    w.FourCc("avih");
    w.U32(56);
    w.U32(v.microsecondsPerFrame);
    w.Zeros(8);    // maximum bytes per second, padding granularity
    w.U32(0x910);  // has index, interleaved, trust chunk type
    w.U32(v.totalChunks);
    w.U32(0);  // initial frames
    w.U32(hasAudio ? 2 : 1);
    w.U32(0);  // suggested buffer size
    w.U32(v.width);
    w.U32(v.height);
    w.Zeros(16);

    w.FourCc("LIST");
    w.U32(116);
    w.FourCc("strl");
    w.FourCc("strh");
    w.U32(56);
    w.FourCc("vids");
    w.FourCc("H264");
    w.Zeros(12);  // flags, priority, language, initial frames
    w.U32(v.microsecondsPerFrame);
    w.U32(1000000);
    w.U32(0);  // start
    w.U32(v.videoChunks);
    w.U32(v.width * v.height * 3);
    w.Zeros(8);  // quality, sample size
    w.U16(0);
    w.U16(0);
    w.U16(uint16_t(v.width));
    w.U16(uint16_t(v.height));
    // A plain BITMAPINFOHEADER: bytes beyond its 40 would be read as the
    // decoder's configuration.
    w.FourCc("strf");
    w.U32(40);
    w.U32(40);
    w.U32(v.width);
    w.U32(v.height);
    w.U16(1);   // planes
    w.U16(24);  // bit count
    w.FourCc("H264");
    w.U32(v.width * v.height * 3);
    w.Zeros(16);  // resolutions, colours used, colours important

    if (!hasAudio) {
        // No sound came: no sound stream, its room kept as filler of the same size.
        w.FourCc("JUNK");
        w.U32(kAviAudioListBytes - 8);
        w.Zeros(kAviAudioListBytes - 8);
    } else {
        w.FourCc("LIST");
        w.U32(kAviAudioListBytes - 8);
        w.FourCc("strl");
        w.FourCc("strh");
        w.U32(56);
        w.FourCc("auds");
        w.FourCc("g711");
        w.Zeros(8);  // flags, priority, language
        w.U32(1);    // initial frames
        w.U32(1);    // scale
        w.U32(8000);
        w.U32(0);  // start
        w.U32(v.audioChunks);
        w.U32(1000);
        w.U32(0);  // quality
        w.U32(1);  // sample size
        w.Zeros(8);
        w.FourCc("strf");
        w.U32(18);
        w.U16(v.audioFormatTag);
        w.U16(1);  // channels
        w.U32(8000);
        w.U32(8000);
        w.U16(1);   // block align
        w.U16(8);   // bits per sample
        w.U16(18);  // extra size as the files have always carried it; no extra bytes follow
    }

    w.FourCc("LIST");
    w.U32(v.indexPosition != 0 ? uint32_t(v.indexPosition - kAviHeaderBytes + 4) : kAviUnknownSize);
    w.FourCc("movi");
    return w.Take();
}
