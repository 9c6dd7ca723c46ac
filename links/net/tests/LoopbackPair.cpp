#include "net/tests/LoopbackPair.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "net/ZevoNet.h"
#include "tests/support/peers/LoopbackPort.h"

int ListenLoopback(int& port) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    port = BindLoopback(listener, 16);
    if (port == 0) throw std::runtime_error("cannot listen on 127.0.0.1");
    return listener;
}

LoopbackPair MakeLoopbackPair() {
    int port = 0;
    int listener = ListenLoopback(port);
    LoopbackPair pair;
    pair.client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Client and server can share one thread, because the kernel finishes the handshake through
    // the backlog before accept4 runs.
    if (connect(pair.client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot connect on 127.0.0.1");
    }
    pair.server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
    if (pair.server < 0) throw std::runtime_error("cannot accept on 127.0.0.1");
    return pair;
}

bool SendAll(int socket, const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error result; without it SIGPIPE
        // would end the test program. A short send just goes round the loop again.
        const ssize_t sent = send(socket, bytes, length, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

bool ReceiveExactly(int socket, void* buffer, size_t length, int timeoutMs) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        pollfd entry{socket, POLLIN, 0};
        // The time-out covers each wait, not the whole transfer, so it starts anew after every
        // piece received.
        if (poll(&entry, 1, timeoutMs) != 1) return false;
        const ssize_t received = recv(socket, bytes, length, 0);
        if (received <= 0) return false;
        bytes += received;
        length -= static_cast<size_t>(received);
    }
    return true;
}

std::string ReceiveUntilClosed(int socket, bool& closed, int timeoutMs) {
    std::string bytes;
    closed = false;
    char buffer[65536];
    while (true) {
        pollfd entry{socket, POLLIN, 0};
        if (poll(&entry, 1, timeoutMs) != 1) return bytes;
        const ssize_t received = recv(socket, buffer, sizeof buffer, 0);
        // A receive error, such as a reset connection, counts as closed just like an orderly end.
        if (received <= 0) {
            closed = true;
            return bytes;
        }
        bytes.append(buffer, static_cast<size_t>(received));
    }
}

void CloseQuietly(int& socket) {
    if (socket >= 0) close(socket);
    // Resetting the caller's variable makes a second call harmless, even when the number has since
    // been given to another socket.
    socket = -1;
}

// The second term breaks the 256-byte period of the first: index 0 gives 0, while index 256 gives
// 1792 + 1, cut to 1.
uint8_t PatternByte(size_t index) { return static_cast<uint8_t>((index * 7 + index / 251) & 0xFF); }

void LoopbackTransport::Open() {
    net = ZCreateCUNet();
    dispatcher = net->GetDispatcher();
    pair = MakeLoopbackPair();
    IZevoSocket* sockets = net->CreateSocket();
    sockets->SetBufferSizes(pair.client, 0x10000, 0x10000);
    sockets->SetBufferSizes(pair.server, 0x10000, 0x10000);
    sockets->Release();
}

// The stream leaves the dispatcher before its reference is dropped, and the factory is released
// last.
void LoopbackTransport::Close(IZevoStream* stream) {
    if (stream != nullptr) {
        dispatcher->RemoveStream(stream);
        stream->Release();
    }
    dispatcher->Release();
    net->Release();
    CloseQuietly(pair.server);
}
