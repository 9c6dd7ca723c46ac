// Round trips per second, CPU time per round trip and MB/s of framed XML
// documents over loopback through CCommandStream and the transport, beside
// the same figures for a plain blocking socket client against the same
// blocking echo peer; and the CPU an idle connected stream costs.
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "command/CCommandStream.h"
#include "net/tests/LoopbackPair.h"
#include "xml/IZXmlParser.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kRunTime = std::chrono::seconds(2);
constexpr size_t kBulkBody = 64 * 1024;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU seconds (user and system) of the whole process so far.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Keeps what the stream hands over; Take waits for the next one.
class WaitingSink : public ICommandMessageSink {
public:
    void OnMessage(CommandMessageEntry entry) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries.push_back(std::move(entry));
        }
        m_arrived.notify_one();
    }
    void Take() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived.wait(lock, [this] { return !m_entries.empty(); });
        m_entries.pop_front();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<CommandMessageEntry> m_entries;
};

std::string Message(size_t size) {
    const std::string head = "<message type=\"Echo\"><d>";
    const std::string tail = "</d></message>";
    return head + std::string(size > head.size() + tail.size() ? size - head.size() - tail.size() : 0, 'x') + tail;
}

std::string Frame(uint32_t sequence, const std::string& body) {
    std::string frame(kCommandFrameHeaderSize, '\0');
    EncodeCommandFrameHeader(reinterpret_cast<uint8_t*>(&frame[0]), sequence, static_cast<uint32_t>(body.size()));
    return frame + body;
}

// Sends every frame it reads straight back, until the connection ends.
void EchoPeer(int socket) {
    std::string frame;
    uint8_t header[kCommandFrameHeaderSize];
    while (ReceiveExactly(socket, header, sizeof header, 60000)) {
        const CommandFrameHeader decoded = DecodeCommandFrameHeader(header);
        frame.assign(reinterpret_cast<const char*>(header), sizeof header);
        frame.resize(sizeof header + decoded.length);
        if (!ReceiveExactly(socket, &frame[sizeof header], decoded.length, 60000)) break;
        if (!SendAll(socket, frame.data(), frame.size())) break;  // one send: no wait on Nagle
    }
}

struct Figures {
    double roundTrips = 0;
    double cpuMicrosPerTrip = 0;
    double megabytes = 0;
    double idleCpuPercent = 0;
};

Figures PlainSocket() {
    Figures figures;
    LoopbackPair pair = MakeLoopbackPair();
    std::thread peer(EchoPeer, pair.server);
    const std::string small = Frame(1, Message(200));
    std::string reply(small.size(), '\0');
    size_t count = 0;
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    while (Clock::now() - start < kRunTime) {
        SendAll(pair.client, small.data(), small.size());
        ReceiveExactly(pair.client, &reply[0], reply.size());
        ++count;
    }
    figures.roundTrips = static_cast<double>(count) / Seconds(Clock::now() - start);
    figures.cpuMicrosPerTrip = (CpuSeconds() - cpuStart) * 1e6 / static_cast<double>(count);

    const std::string bulk = Frame(2, Message(kBulkBody));
    std::atomic<size_t> echoed{0};
    std::atomic<bool> sending{true};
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
    figures.megabytes = static_cast<double>(sent * bulk.size()) / 1e6 / Seconds(Clock::now() - bulkStart);
    sending = false;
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
    WaitingSink sink;
    auto* stream = new CCommandStream(pair.client, net, dispatcher, &sink);
    dispatcher->AddStream(stream);
    auto document = [&](size_t size) {
        ZXmlPtr<IZXmlDocument> d(parser->CreateDocument());
        d->Parse(Message(size).c_str());
        return d;
    };
    auto takeOne = [&] { sink.Take(); };

    // Idle: connected, nothing to send or receive.
    const double idleCpuStart = CpuSeconds();
    const auto idleStart = Clock::now();
    std::this_thread::sleep_for(kRunTime);
    figures.idleCpuPercent = 100.0 * (CpuSeconds() - idleCpuStart) / Seconds(Clock::now() - idleStart);

    size_t count = 0;
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    while (Clock::now() - start < kRunTime) {
        stream->QueueSend(static_cast<uint32_t>(count), document(200));
        takeOne();
        ++count;
    }
    figures.roundTrips = static_cast<double>(count) / Seconds(Clock::now() - start);
    figures.cpuMicrosPerTrip = (CpuSeconds() - cpuStart) * 1e6 / static_cast<double>(count);

    // Keep a window of documents in flight, as many requests and their answers would be.
    constexpr size_t kWindow = 32;
    const int printedSize = document(kBulkBody)->Print(nullptr, 0) + kCommandFrameHeaderSize;
    size_t sent = 0;
    size_t received = 0;
    const auto bulkStart = Clock::now();
    while (Clock::now() - bulkStart < kRunTime) {
        while (sent - received < kWindow) stream->QueueSend(static_cast<uint32_t>(sent++), document(kBulkBody));
        takeOne();
        ++received;
    }
    while (received < sent) {
        takeOne();
        ++received;
    }
    figures.megabytes = static_cast<double>(received) * printedSize / 1e6 / Seconds(Clock::now() - bulkStart);

    stream->SetSink(nullptr);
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

int main() {
    const Figures plain = PlainSocket();
    const Figures framed = Framed();
    std::printf("%-40s %14s %16s %10s\n", "loopback, 200-byte and 64 KiB documents", "round trips/s", "CPU us/trip",
                "MB/s");
    std::printf("%-40s %14.0f %16.1f %10.1f\n", "CCommandStream over ZevoNet", framed.roundTrips,
                framed.cpuMicrosPerTrip, framed.megabytes);
    std::printf("%-40s %14.0f %16.1f %10.1f\n", "plain blocking socket (the limit)", plain.roundTrips,
                plain.cpuMicrosPerTrip, plain.megabytes);
    std::printf("idle connected CCommandStream: %.2f %% of one CPU\n", framed.idleCpuPercent);
    if (framed.roundTrips <= 0 || framed.megabytes <= 0 || plain.roundTrips <= 0 || plain.megabytes <= 0) {
        std::printf("a round trip or a transfer did not happen: no figures to compare\n");
        return 1;
    }
    return 0;
}
