// Round trips per second and MB/s of framed XML documents over loopback
// through CCommandStream and the transport, beside the same figures for a
// plain blocking socket client against the same blocking echo peer.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "net/CCommandStream.h"
#include "net/tests/LoopbackPair.h"
#include "xml/IZXmlParser.h"

namespace {
using Clock = std::chrono::steady_clock;
// Lower bound for each of the four timed loops; the bulk figures also include the time to drain
// what is still in flight.
constexpr auto kRunTime = std::chrono::seconds(2);
constexpr size_t kBulkBody = 64 * 1024;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// `size` is the length of the whole document, tags included. The tags take 24 + 14 = 38 bytes, so
// Message(200) holds 162 'x' characters, and a size of 38 or less gives the bare 38-byte document.
std::string Message(size_t size) {
    const std::string head = "<message type=\"Echo\"><d>";
    const std::string tail = "</d></message>";
    return head + std::string(size > head.size() + tail.size() ? size - head.size() - tail.size() : 0, 'x') + tail;
}

std::string Frame(uint32_t sequence, const std::string& body) {
    std::string frame(kCommandFrameHeaderSize, '\0');
    // The length field counts the body alone; the header is encoded in place at the front and the
    // body appended behind it.
    EncodeCommandFrameHeader(reinterpret_cast<uint8_t*>(&frame[0]), sequence, static_cast<uint32_t>(body.size()));
    return frame + body;
}

// Sends every frame it reads straight back, until the connection ends.
void EchoPeer(int socket) {
    std::string frame;
    uint8_t header[kCommandFrameHeaderSize];
    while (ReceiveExactly(socket, header, sizeof header, 60000)) {
        const CommandFrameHeader decoded = DecodeCommandFrameHeader(header);
        // The header goes back byte for byte, so an answer carries the sequence number of its
        // request.
        frame.assign(reinterpret_cast<const char*>(header), sizeof header);
        frame.resize(sizeof header + decoded.length);
        if (!ReceiveExactly(socket, &frame[sizeof header], decoded.length, 60000)) break;
        if (!SendAll(socket, frame.data(), frame.size())) break;  // one send: no wait on Nagle
    }
}

struct Figures {
    double roundTrips = 0;
    double megabytes = 0;
};

// Runs two phases on one connection: one small frame at a time for the round-trip rate, then bulk
// frames sent without waiting for each echo.
Figures PlainSocket() {
    Figures figures;
    LoopbackPair pair = MakeLoopbackPair();
    std::thread peer(EchoPeer, pair.server);
    const std::string small = Frame(1, Message(200));
    std::string reply(small.size(), '\0');
    size_t count = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < kRunTime) {
        SendAll(pair.client, small.data(), small.size());
        ReceiveExactly(pair.client, &reply[0], reply.size());
        ++count;
    }
    figures.roundTrips = static_cast<double>(count) / Seconds(Clock::now() - start);

    const std::string bulk = Frame(2, Message(kBulkBody));
    std::atomic<size_t> echoed{0};
    std::atomic<bool> sending{true};
    // Echoes have to be drained while this thread sends. Without a second thread the socket
    // buffers would fill in both directions, the echo peer would block in its send, and then this
    // side would block too.
    std::thread reader([&] {
        std::string in(bulk.size(), '\0');
        while (ReceiveExactly(pair.client, &in[0], in.size(), 2000)) ++echoed;
    });
    size_t sent = 0;
    const auto bulkStart = Clock::now();
    while (Clock::now() - bulkStart < kRunTime) {
        SendAll(pair.client, bulk.data(), bulk.size());
        ++sent;
    }
    while (echoed < sent) std::this_thread::sleep_for(std::chrono::microseconds(100));
    // The clock is read after the last echo has arrived, so the drain counts as elapsed time. Each
    // frame counts once, header included, although it crosses the loopback in both directions.
    figures.megabytes = static_cast<double>(sent * bulk.size()) / 1e6 / Seconds(Clock::now() - bulkStart);
    sending = false;
    // The shutdown ends the blocking reads of both threads, which lets the joins return. The
    // descriptors are closed only after that, so neither thread can still be using one.
    shutdown(pair.client, SHUT_RDWR);
    reader.join();
    peer.join();
    CloseQuietly(pair.client);
    CloseQuietly(pair.server);
    return figures;
}

Figures Framed() {
    Figures figures;
    IZevoNet* net = ZCreateCUNet();
    IZevoDispatchStream* dispatcher = net->GetDispatcher();
    ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
    LoopbackPair pair = MakeLoopbackPair();
    std::thread peer(EchoPeer, pair.server);
    auto* stream = new CCommandStream(pair.client, net, dispatcher);
    dispatcher->AddStream(stream);
    // Builds a fresh document for each send because QueueSend takes ownership. Creating and
    // parsing it happens inside the timed loops and is part of the figures.
    auto document = [&](size_t size) {
        ZXmlPtr<IZXmlDocument> d(parser->CreateDocument());
        d->Parse(Message(size).c_str());
        return d;
    };
    // Polls the received list and accepts whichever entry comes first. An answer that is not there
    // at the first look costs at least one 100 µs sleep, so a run in which every trip sleeps
    // cannot exceed 10,000 round trips per second.
    auto takeOne = [&] {
        while (stream->TakeReceived([](const CommandMessageEntry&) { return true; }).document == nullptr) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    };

    size_t count = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < kRunTime) {
        stream->QueueSend(static_cast<uint32_t>(count), document(200));
        takeOne();
        ++count;
    }
    figures.roundTrips = static_cast<double>(count) / Seconds(Clock::now() - start);

    // Keep a window of documents in flight, as many requests and their answers would be.
    constexpr size_t kWindow = 32;
    // Throughput is based on the printed form plus the frame header, since the stream prints
    // documents into its frames; the length of the parsed text could differ from that.
    const int printedSize = document(kBulkBody)->Print(nullptr, 0) + kCommandFrameHeaderSize;
    size_t sent = 0;
    size_t received = 0;
    const auto bulkStart = Clock::now();
    while (Clock::now() - bulkStart < kRunTime) {
        while (sent - received < kWindow) stream->QueueSend(static_cast<uint32_t>(sent++), document(kBulkBody));
        // Each answer taken makes room for one more document: the first pass queues 32, later
        // passes one each.
        takeOne();
        ++received;
    }
    // The timed loop ends with 31 documents unanswered, a full window less the one just taken.
    // They are collected here so that every document sent is counted.
    while (received < sent) {
        takeOne();
        ++received;
    }
    figures.megabytes = static_cast<double>(received) * printedSize / 1e6 / Seconds(Clock::now() - bulkStart);

    // The stream leaves the dispatcher before our reference goes, and the dispatcher is released
    // only after the stream, which uses it without owning a reference. Shutting down the server
    // socket ends EchoPeer's read, so the join can return.
    dispatcher->RemoveStream(stream);
    stream->Release();
    shutdown(pair.server, SHUT_RDWR);
    peer.join();
    CloseQuietly(pair.server);
    dispatcher->Release();
    net->Release();
    return figures;
}
}  // namespace

// The two measurements run one after the other, so they do not compete for the processor.
int main() {
    const Figures plain = PlainSocket();
    const Figures framed = Framed();
    std::printf("%-46s %12s %12s\n", "loopback, 200-byte and 64 KiB documents", "round trips/s", "MB/s");
    std::printf("%-46s %12.0f %12.1f\n", "CCommandStream over ZevoNet", framed.roundTrips, framed.megabytes);
    std::printf("%-46s %12.0f %12.1f\n", "plain blocking socket (the limit)", plain.roundTrips, plain.megabytes);
    return 0;
}
