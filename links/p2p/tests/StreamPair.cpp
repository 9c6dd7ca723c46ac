/*
 * Sets up two streams of one transport on loopback sockets, pumps bytes from one to the other and
 * checks the outcome with an external cmp. Open must come first, since it fills in the ports and
 * handles that Join and WaitWritable use; writes are taken only once WaitWritable has succeeded.
 * Transfer reports how much arrived and how long it took, but leaves comparing the contents to its
 * caller.
 */
#include "StreamPair.h"

#include "ChildProcess.h"
#include "tests/support/peers/LoopbackPort.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace p2p::test {

UniqueFd BindLoopbackUdp(uint16_t& port) {
    UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const uint16_t bound = BindLoopback(fd.get());
    // A zero port means the bind failed: the caller gets an empty descriptor and its `port` stays
    // as it was.
    if (bound == 0) return UniqueFd();
    port = bound;
    return fd;
}

bool StreamPair::Open() {
    if (!transport.Start()) return false;
    a = transport.Create(BindLoopbackUdp(portA), 65536, 65536);
    b = transport.Create(BindLoopbackUdp(portB), 65536, 65536);
    // Valid handles are positive. A failed bind shows up here too, because Create answers an empty
    // descriptor with -1.
    return a > 0 && b > 0;
}

bool StreamPair::Join(uint16_t peerOfA, uint16_t peerOfB) {
    return transport.SetPeer(a, "127.0.0.1", peerOfA) && transport.SetPeer(b, "127.0.0.1", peerOfB);
}

bool StreamPair::WaitWritable(int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // FreeSpace is 0 until the MTU is known and -1 for an unknown handle, so only a positive
        // value on both sides counts.
        if (transport.FreeSpace(a, nullptr) > 0 && transport.FreeSpace(b, nullptr) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool StreamPair::OpenJoined(int timeoutMs) { return Open() && Join(portB, portA) && WaitWritable(timeoutMs); }

// The same seed gives the same bytes on every platform, as the shifts fix the byte order. Only
// whole groups of four are filled: for size 10, bytes 0 to 7 are random and the last two stay
// zero.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    std::mt19937 random(seed);
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint32_t value = random();
        bytes[i] = static_cast<uint8_t>(value);
        bytes[i + 1] = static_cast<uint8_t>(value >> 8);
        bytes[i + 2] = static_cast<uint8_t>(value >> 16);
        bytes[i + 3] = static_cast<uint8_t>(value >> 24);
    }
    return bytes;
}

TransferResult Transfer(CStreamTransport& transport, int from, int to, const std::vector<uint8_t>& data,
                        int timeoutMs) {
    TransferResult result;
    result.received.reserve(data.size());
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::milliseconds(timeoutMs);
    size_t written = 0;
    std::vector<uint8_t> buffer(65536);
    // One thread plays both ends, so each pass writes at most 16 KiB and then drains the reader;
    // writing alone would stall once the buffers of both sides were full.
    while (result.received.size() < data.size() && std::chrono::steady_clock::now() < end) {
        bool progress = false;
        if (written < data.size()) {
            int chunk = static_cast<int>(std::min<size_t>(data.size() - written, 16384));
            int taken = transport.Write(from, data.data() + written, chunk);
            if (taken < 0) break;
            // Zero taken means no room yet, and the same bytes are offered again on the next pass.
            written += static_cast<size_t>(taken);
            progress = taken > 0;
        }
        for (;;) {
            int read = transport.Read(to, buffer.data(), static_cast<int>(buffer.size()));
            if (read <= 0) break;
            result.received.insert(result.received.end(), buffer.begin(), buffer.begin() + read);
            progress = true;
        }
        // Sleeps only when neither side moved, so the pause does not slow a running transfer.
        if (!progress) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.complete = result.received.size() == data.size();
    return result;
}

std::string CompareWithCmp(const std::vector<uint8_t>& sent, const std::vector<uint8_t>& received,
                           const std::string& name) {
    std::string error;
    if (!RequireProgram("/usr/bin/cmp", "diffutils", error)) return error;
    std::string base = std::string(ZEVO_ARTIFACT_DIR) + "/p2p-" + name;
    for (auto [path, bytes] : {std::pair{base + ".sent", &sent}, std::pair{base + ".received", &received}}) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return "cannot write " + path;
        std::fwrite(bytes->data(), 1, bytes->size(), file);
        std::fclose(file);
    }
    ChildProcess cmp;
    if (!cmp.Start({"/usr/bin/cmp", base + ".sent", base + ".received"}, error)) return error;
    std::string output;
    // Output is read to its end before waiting, so cmp cannot block on a full pipe.
    cmp.ReadToEnd(output, 60000);
    int status = cmp.Wait(60000);
    std::remove((base + ".sent").c_str());
    std::remove((base + ".received").c_str());
    // cmp exits with 0 only for identical files; a difference or an error of its own gives a
    // non-empty result, which fails the caller's check.
    return status == 0 ? std::string() : "cmp: " + output;
}

}  // namespace p2p::test
