// Synchronous requests per second through IZevoCommand against the simulated
// CMS, next to the raw round trip of the same frames on a plain blocking socket.
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "command/IZevoCommand.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimFrameIo.h"
#include "xml/IZXmlParser.h"

using cmssim::CmsSimulator;
using cmssim::SimMessage;
using cmssim::SimRequest;

namespace {

// Elapsed time as fractional seconds on the steady clock, so a change of the wall clock during a
// run cannot distort a rate.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Sends the requests strictly one after another on a single channel, so the rate is the inverse of
// the mean round trip: 200 requests in 4 s give 50 per second. A failed set-up gives 0.
double ChannelRate(CmsSimulator& sim, int count) {
    IZXmlParser* parser = ZevoCreateParser();
    IZevoCommand* channel = ZevoCreateCommand();
    if (!parser || !channel || channel->Connect("127.0.0.1", sim.Port(), 2000) != 0) {
        std::fprintf(stderr, "cannot connect the channel to the simulator\n");
        return 0;
    }
    // Failed requests stay in the rate, which divides the full count by the elapsed time; the line
    // on stderr tells the reader that the figure includes them.
    int failures = 0;
    auto start = std::chrono::steady_clock::now();
    for (int sequence = 1; sequence <= count; ++sequence) {
        // The document is built inside the timed loop, so its cost is part of the measured rate.
        IZXmlDocument* request = nullptr;
        IZXmlElement* root = parser->CreateMessage(&request, "Echo");
        parser->AddChildText(root, "value", "benchmark");
        IZXmlDocument* reply = nullptr;
        if (channel->Request(sequence, request, &reply, 5000) != 0) ++failures;
        if (reply) reply->Release();
    }
    double rate = count / Seconds(start);
    if (failures) std::fprintf(stderr, "%d requests failed\n", failures);
    channel->Release();
    parser->Release();
    return rate;
}

// The baseline for ChannelRate: the same Echo message without the channel. The body is printed
// once before the clock starts, so the loop times framing, socket and simulator only.
double RawRate(CmsSimulator& sim, int count) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(sim.Port());
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) return 0;
    // Without TCP_NODELAY the kernel may hold back a small frame until earlier data is
    // acknowledged, which would add delays to the round trips.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    SimMessage request("Echo");
    request.Add("value", "benchmark");
    std::string body = request.Print();
    auto start = std::chrono::steady_clock::now();
    for (int sequence = 1; sequence <= count; ++sequence) {
        cmssim::SimFrame frame;
        if (!cmssim::SimFrameIo::WriteAll(fd, cmssim::SimFrameIo::Encode(sequence, body)) ||
            cmssim::SimFrameIo::Read(fd, frame) != cmssim::FrameReadResult::Frame) {
            break;
        }
    }
    double rate = count / Seconds(start);
    ::close(fd);
    return rate;
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 200;
    CmsSimulator sim;
    if (!sim.Start()) {
        std::fprintf(stderr, "simulator: %s\n", sim.LastError().c_str());
        return 1;
    }
    // Both measurements use this one handler, so the work on the peer's side is the same for each;
    // a request without a value is answered with an empty one.
    sim.SetHandler("Echo", [](CmsSimulator&, const SimRequest& request) {
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        answer.Add("value", request.message.Field("value").value_or(""));
        return std::optional<SimMessage>(answer);
    });
    std::printf("synchronous requests through IZevoCommand: %.1f per second (%d requests)\n", ChannelRate(sim, count), count);
    // Ten times as many round trips as above, 2000 for the default 200; the results still compare
    // because both are per second.
    std::printf("raw framed round trips on a blocking socket: %.1f per second (%d requests)\n", RawRate(sim, count * 10),
                count * 10);
    return 0;
}
