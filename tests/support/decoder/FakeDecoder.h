#pragma once
// Decoders of our own that answer the multicast device search and its
// configuration messages (no other implementation of the protocol exists).
// One socket joined to the group stands for `count` decoders; every packet of
// a datagram counts (senders may put several into one). A query
// (message 8, args 2) gets one reply per decoder with its 316-byte record,
// sent to the asker's address and the reply port its datagram names; a
// configuration message (args 1) addressed to a decoder's tag stores a new
// record (message 8) or the test output switch (message 9) and is answered
// with a status datagram without payload. Written apart from the library's
// packet code, so a fault there cannot hide in a shared helper.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/ZThreadOwner.h"

class FakeDecoder : public CZThreadOwner {
public:
    static constexpr size_t kRecordSize = 316;
    static constexpr int kMsgRecord = 8;
    static constexpr int kMsgTestOutput = 9;

    struct Options {
        std::string group = "224.0.0.99";
        int groupPort = 40086;
        int count = 1;
        int firstId = 1;
        int32_t statusError = 0;  // the error word of status answers
    };
    // One decoder's state.
    struct Decoder {
        std::string tag;  // its source text, the destination of its configuration
        std::vector<uint8_t> record;
        int32_t testOutput = 0;
        int configurations = 0;  // configuration messages addressed to it
        int recordWrites = 0;    // records it took (message 8)
    };

    FakeDecoder() = default;
    ~FakeDecoder() override;

    // "" once joined and listening, else why not.
    std::string Start(const Options& options);
    void Stop();

    // While held, the status answers to configuration messages wait (in their
    // order); letting go sends them.
    void HoldAnswers(bool hold);

    std::vector<Decoder> Decoders();
    // Waits until the configurations received (all decoders) reach `count`.
    bool WaitForConfigurations(int count, int timeoutMs);
    int Queries();

    // A decoder's record as the fake fills it: decoder id, hardware decoding,
    // name "Decoder <id>", 4 screens, platform 10.0.0.9:5060 with id "PLAT-<id>",
    // DHCP off, MAC, address 192.168.1.<id>, mask, gateway, number 0.
    static std::vector<uint8_t> DefaultRecord(int id);
    // Field access by the record's byte offsets.
    static int32_t Word(const std::vector<uint8_t>& record, size_t offset);
    static std::string Text(const std::vector<uint8_t>& record, size_t offset, size_t width);
    static void PutWord(std::vector<uint8_t>& record, size_t offset, int32_t value);
    static void PutText(std::vector<uint8_t>& record, size_t offset, size_t width, const std::string& text);

private:
    void Run();
    // One packet at the start of `data`: the bytes it took, 0 when malformed.
    size_t Handle(const uint8_t* data, size_t size, uint32_t fromAddress);
    void SendTo(uint32_t address, int port, const std::vector<uint8_t>& datagram);
    std::vector<uint8_t> Reply(const std::string& source, const uint8_t* request, int32_t error,
                               const std::vector<uint8_t>& payload);

    Options m_options;
    int m_socket = -1;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Decoder> m_decoders;
    int m_configurations = 0;
    int m_queries = 0;
    struct Held {
        uint32_t address;
        int port;
        std::vector<uint8_t> datagram;
    };
    bool m_holding = false;
    std::vector<Held> m_held;
};
