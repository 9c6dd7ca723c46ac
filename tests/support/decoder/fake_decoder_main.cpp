// The fake decoders as a program, for the set-up tool's run command and its
// end-to-end test: `fake_decoder [--count N] [--group G] [--port P]`. Prints
// "ready" once listening, then one line per configuration received:
// "<tag> id=<id> ip=<decoder IP> name=<name> number=<n> test=<flag>". Ends on
// SIGTERM or SIGINT.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FakeDecoder.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    FakeDecoder::Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--count")
            options.count = std::atoi(argv[i + 1]);
        else if (name == "--group")
            options.group = argv[i + 1];
        else if (name == "--port")
            options.groupPort = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            return 2;
        }
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    FakeDecoder decoder;
    const std::string error = decoder.Start(options);
    if (!error.empty()) {
        std::fprintf(stderr, "fake_decoder: %s\n", error.c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int reported = 0;
    while (!g_stop) {
        ::poll(nullptr, 0, 50);
        int total = 0;
        for (const auto& one : decoder.Decoders()) total += one.configurations;
        if (total == reported) continue;
        reported = total;
        for (const auto& one : decoder.Decoders()) {
            if (one.configurations == 0) continue;
            std::printf("%s id=%d ip=%s name=%s number=%d test=%d\n", one.tag.c_str(), FakeDecoder::Word(one.record, 0),
                        FakeDecoder::Text(one.record, 184, 64).c_str(), FakeDecoder::Text(one.record, 8, 32).c_str(),
                        FakeDecoder::Word(one.record, 312), one.testOutput);
        }
        std::fflush(stdout);
    }
    return 0;
}
