#pragma once
// Records 16-bit PCM from the machine's sound input through the sound server
// (PulseAudio, or PipeWire serving its protocol): the user's default source,
// or the server named by PULSE_SERVER. Read blocks until the bytes are recorded
// or the calling thread's CAudioInterrupt fires (AudioInterrupt.h).
#include <cstddef>
#include <cstdint>
#include <memory>

class CPulseStream;

class CAudioCapture {
public:
    CAudioCapture();
    ~CAudioCapture();
    CAudioCapture(const CAudioCapture&) = delete;
    CAudioCapture& operator=(const CAudioCapture&) = delete;

    // Connects a record stream that hands over `fragmentBytes` at a time; false
    // when there is no sound server or no source.
    bool Open(uint32_t sampleRate, uint8_t channels, size_t fragmentBytes, const char* streamName);
    bool IsOpen() const;
    // Fills `data` with `bytes` recorded bytes; false when the stream failed.
    bool Read(void* data, size_t bytes);
    void Close();

private:
    std::unique_ptr<CPulseStream> m_stream;
};
