// Synchronous requests per second and CPU time per request through
// IZevoCommand against the simulated CMS, next to the raw round trip of the
// same frames on a plain blocking socket; and the CPU a connected, idle
// channel costs.
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "command/IZevoCommand.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimFrameIo.h"
#include "xml/IZXmlParser.h"

using cmssim::CmsSimulator;
using cmssim::SimMessage;
using cmssim::SimRequest;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// CPU seconds (user and system) of the whole process so far: the channel,
// the transport and the simulator.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double rate = 0;
    double cpuMicrosPerRequest = 0;
    double idleCpuPercent = 0;
};

Figures ChannelRate(CmsSimulator& sim, int count) {
    Figures figures;
    IZXmlParser* parser = ZevoCreateParser();
    IZevoCommand* channel = ZevoCreateCommand();
    if (!parser || !channel || channel->Connect("127.0.0.1", sim.Port(), 2000) != 0) {
        std::fprintf(stderr, "cannot connect the channel to the simulator\n");
        return figures;
    }
    const double idleCpu = CpuSeconds();
    const auto idleStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    figures.idleCpuPercent = 100.0 * (CpuSeconds() - idleCpu) / Seconds(idleStart);

    int failures = 0;
    const double cpuStart = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    for (int sequence = 1; sequence <= count; ++sequence) {
        IZXmlDocument* request = nullptr;
        IZXmlElement* root = parser->CreateMessage(&request, "Echo");
        parser->AddChildText(root, "value", "benchmark");
        IZXmlDocument* reply = nullptr;
        if (channel->Request(sequence, request, &reply, 5000) != 0) ++failures;
        if (reply) reply->Release();
    }
    figures.rate = count / Seconds(start);
    figures.cpuMicrosPerRequest = (CpuSeconds() - cpuStart) * 1e6 / count;
    if (failures) std::fprintf(stderr, "%d requests failed\n", failures);
    channel->Release();
    parser->Release();
    return figures;
}

Figures RawRate(CmsSimulator& sim, int count) {
    Figures figures;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(sim.Port());
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) return figures;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    SimMessage request("Echo");
    request.Add("value", "benchmark");
    std::string body = request.Print();
    const double cpuStart = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    for (int sequence = 1; sequence <= count; ++sequence) {
        cmssim::SimFrame frame;
        if (!cmssim::SimFrameIo::WriteAll(fd, cmssim::SimFrameIo::Encode(sequence, body)) ||
            cmssim::SimFrameIo::Read(fd, frame) != cmssim::FrameReadResult::Frame) {
            break;
        }
    }
    figures.rate = count / Seconds(start);
    figures.cpuMicrosPerRequest = (CpuSeconds() - cpuStart) * 1e6 / count;
    ::close(fd);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 200;
    CmsSimulator sim;
    if (!sim.Start()) {
        std::fprintf(stderr, "simulator: %s\n", sim.LastError().c_str());
        return 1;
    }
    sim.SetHandler("Echo", [](CmsSimulator&, const SimRequest& request) {
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        answer.Add("value", request.message.Field("value").value_or(""));
        return std::optional<SimMessage>(answer);
    });
    const Figures channel = ChannelRate(sim, count);
    const Figures raw = RawRate(sim, count * 10);
    std::printf("synchronous requests through IZevoCommand: %.1f per second, %.1f us CPU each (%d requests)\n",
                channel.rate, channel.cpuMicrosPerRequest, count);
    std::printf("raw framed round trips on a blocking socket: %.1f per second, %.1f us CPU each (%d requests)\n",
                raw.rate, raw.cpuMicrosPerRequest, count * 10);
    std::printf("connected idle channel: %.2f %% of one CPU\n", channel.idleCpuPercent);
    return 0;
}
