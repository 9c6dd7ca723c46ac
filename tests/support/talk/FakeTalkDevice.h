#pragma once
// A talk device of our own on 127.0.0.1 (no other implementation of the talk
// protocol exists): it reads the talk request, answers it (or refuses, or
// answers in two pieces), then records the frames it receives and sends the
// frames a test gives it. Direct devices use little-endian frame headers,
// proxies big-endian ones. Written apart from koltalk's own wire code, so a
// fault there cannot hide in a shared helper.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/ZThreadOwner.h"

class FakeTalkDevice : public CZThreadOwner {
public:
    struct Options {
        bool proxy = false;                 // 180-byte request, big-endian words
        int32_t answerResult = 0;           // non-zero refuses the talk
        bool splitAnswer = false;           // the answer in two writes
        bool badBaseMagic = false;          // proxy: a wrong magic in the base request
        bool echo = false;                  // sends every received frame back
        uint32_t floodPayload = 0;          // > 0: sends frames of this size as fast as the socket takes them
        std::string address = "127.0.0.1";  // where it listens (any loopback address)
        uint16_t port = 0;                  // 0: a free port

        // A device that floods the talk with frames of `payload` bytes.
        static Options Flooding(uint32_t payload) {
            Options options;
            options.floodPayload = payload;
            return options;
        }
    };
    struct Frame {
        uint32_t magic, sequence, time, length;
        std::vector<uint8_t> payload;
        std::chrono::steady_clock::time_point arrival;
    };

    FakeTalkDevice();
    ~FakeTalkDevice() override;

    // "" once listening, else why not.
    std::string Start(const Options& options);
    uint16_t Port() const { return m_port; }
    const std::string& Address() const { return m_options.address; }

    // Waits until `count` connections were accepted / frames received.
    bool WaitForConnections(size_t count, int timeoutMs);
    bool WaitForFrames(size_t count, int timeoutMs);
    // Waits until the current connection was closed by the client.
    bool WaitForPeerClose(int timeoutMs);

    std::vector<std::vector<uint8_t>> Requests();
    size_t Connections();
    std::vector<Frame> Frames();
    size_t FrameCount();
    uint64_t FloodedFrames();

    // Sends a frame on the current connection (after the answer).
    bool SendFrame(uint32_t sequence, uint32_t time, const std::vector<uint8_t>& payload);
    // Sends bytes as they are (a broken header, say).
    bool SendRaw(const std::vector<uint8_t>& bytes);
    // Closes the current connection from the device's side.
    void CloseConnection();

private:
    void Run();
    void Accept();
    void ReadConnection();
    void Answer(const std::vector<uint8_t>& request);
    void Flood();
    std::vector<uint8_t> Header(uint32_t sequence, uint32_t time, uint32_t length) const;
    uint32_t Word(const uint8_t* at) const;
    bool WriteAll(const uint8_t* data, size_t size);
    void DropConnection();

    Options m_options;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_connection = -1;
    bool m_answered = false;
    bool m_peerClosed = false;
    std::vector<uint8_t> m_pending;
    size_t m_connections = 0;
    std::vector<std::vector<uint8_t>> m_requests;
    std::vector<Frame> m_frames;
    uint64_t m_flooded = 0;
    std::mutex m_sendMutex;
};
