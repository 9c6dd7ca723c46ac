#pragma once
// Takes an MPEG program stream apart, fed in pieces of any size: the payload
// of every video packet (stream ids E0-EF) and audio packet (C0-DF) goes to the
// sinks in order. Pack headers (MPEG-1 and MPEG-2), system headers, the stream
// map and other packets are read past; the stream map tells the audio's type.
// Bytes that are no packet are skipped up to the next start code.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class ProgramStream {
public:
    using Sink = std::function<void(const uint8_t* data, size_t length)>;

    ProgramStream(Sink video, Sink audio);
    void Input(const uint8_t* data, size_t length);
    void Reset();
    // Stream-map type of the first audio stream (0x90 G.711 A-law, 0x91
    // µ-law), 0 when no map named it.
    uint8_t AudioStreamType() const { return m_audioType; }
    // Within a sink's call: where the packet being given starts, counted in
    // bytes input since the start or the last Reset. Taking the input up
    // again there gives the same payloads from that packet on.
    uint64_t PacketOffset() const { return m_packetOffset; }

    // Whether the bytes start with a pack header.
    static bool LooksLikeProgramStream(const uint8_t* data, size_t length);

private:
    // Size of the unit at the front of the pending bytes; 0 when more bytes are needed.
    size_t UnitSize(size_t at) const;
    void Unit(const uint8_t* unit, size_t size);
    void StreamMap(const uint8_t* unit, size_t size);
    void Packet(const uint8_t* unit, size_t size, bool video);

    Sink m_video;
    Sink m_audio;
    std::vector<uint8_t> m_pending;
    uint64_t m_pendingOffset = 0;  // where m_pending's first byte was input
    uint64_t m_packetOffset = 0;
    uint8_t m_audioType = 0;
};
