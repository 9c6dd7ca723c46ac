// p2p_test_server: the P2P test server as a program, for scripts/run.sh and
// tests that want it in a process of its own. Prints one line "SERVER address
// port" per server, then "READY", and runs until SIGTERM or SIGINT.
//   p2p_test_server [--servers N] [--port FIRST] [--interval SECONDS] [--symmetric]
#include "CP2PTestServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    P2PTestServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument == "--servers" && hasValue) {
            options.servers = std::atoi(argv[++i]);
        } else if (argument == "--port" && hasValue) {
            options.firstPort = static_cast<uint16_t>(std::atoi(argv[++i]));
        } else if (argument == "--interval" && hasValue) {
            options.keepAliveInterval = std::atoi(argv[++i]);
        } else if (argument == "--symmetric") {
            options.symmetric = true;
        } else {
            std::fprintf(stderr, "usage: %s [--servers N] [--port FIRST] [--interval SECONDS] [--symmetric]\n",
                         argv[0]);
            return 2;
        }
    }
    if (options.servers < 1 || options.servers > 50) {
        std::fprintf(stderr, "--servers takes 1 to 50\n");
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server's thread starts
    CP2PTestServer server;
    std::string error;
    if (!server.Start(options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < server.Servers(); ++i) std::printf("SERVER %s %u\n", server.Address(i).c_str(), server.Port(i));
    std::printf("READY\n");
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
