#pragma once
// Connected TCP sockets on 127.0.0.1 (on a port the system picks), and small
// blocking helpers for the plain peer side of a test.
#include <cstddef>
#include <cstdint>
#include <string>

struct LoopbackPair {
    int client = -1;  // the side a test hands to a stream
    int server = -1;  // the plain peer
};

// Both sockets blocking; fails the test when the pair cannot be made.
LoopbackPair MakeLoopbackPair();

class IZevoNet;
class IZevoDispatchStream;
class IZevoStream;

// The transport factory, its dispatcher and a loopback connection whose
// buffers are those Connect gives a connection (no kernel auto-tuning).
struct LoopbackTransport {
    IZevoNet* net = nullptr;
    IZevoDispatchStream* dispatcher = nullptr;
    LoopbackPair pair;

    void Open();
    // Removes the stream from the dispatcher, releases it and everything Open took.
    void Close(IZevoStream* stream);
};
// A listening socket on 127.0.0.1 and its port.
int ListenLoopback(int& port);

bool SendAll(int socket, const void* data, size_t length);
bool ReceiveExactly(int socket, void* buffer, size_t length, int timeoutMs = 10000);
// Bytes until the peer closes (or the time-out passes); `closed` tells which.
std::string ReceiveUntilClosed(int socket, bool& closed, int timeoutMs = 10000);
void CloseQuietly(int& socket);

// Waits (polling every millisecond) until the condition holds or the time-out passes.
template <class Condition>
bool WaitUntil(Condition condition, int timeoutMs = 10000);

// A byte pattern that shows any lost, doubled or reordered byte.
uint8_t PatternByte(size_t index);

#include "net/tests/LoopbackPair.inl"
