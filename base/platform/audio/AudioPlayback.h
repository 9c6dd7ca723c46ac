#pragma once
// Plays 16-bit PCM on the machine's sound output through the sound server
// (PulseAudio, or PipeWire serving its protocol). The server is the user's
// default one, or the one named by PULSE_SERVER. Every wait (connecting, room
// in the server's buffer, draining) ends at once when the calling thread's
// CAudioInterrupt fires (AudioInterrupt.h); connecting gives up after 5 s.
#include <cstddef>
#include <cstdint>
#include <memory>

class CPulseStream;

class CAudioPlayback {
public:
    CAudioPlayback();
    ~CAudioPlayback();
    CAudioPlayback(const CAudioPlayback&) = delete;
    CAudioPlayback& operator=(const CAudioPlayback&) = delete;

    // Connects a playback stream; false when there is no sound server.
    bool Open(uint32_t sampleRate, uint8_t channels, const char* streamName);
    bool IsOpen() const;
    // Queues the samples (interleaved); waits while the server's buffer is full.
    bool Write(const int16_t* samples, size_t count);
    // Waits until everything written has been played.
    bool Drain();
    void Close();

private:
    std::unique_ptr<CPulseStream> m_stream;
};
