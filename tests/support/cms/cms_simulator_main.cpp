// Front end of the CMS simulator: serves the configuration file's organisation
// and answers until SIGINT or SIGTERM.
//
//   cms_simulator [--config FILE] [--port N] [--port-file FILE]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimConfigFile.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/cms/SimDeviceState.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: cms_simulator [--config FILE] [--port N] [--port-file FILE] [--request-log FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string configPath, portFile, requestLog;
    long portOverride = -1;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) return Usage();
        if (option == "--config") {
            configPath = argv[++i];
        } else if (option == "--port") {
            char* end = nullptr;
            portOverride = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || portOverride < 0 || portOverride > 65535) return Usage();
        } else if (option == "--port-file") {
            portFile = argv[++i];
        } else if (option == "--request-log") {
            requestLog = argv[++i];
        } else {
            return Usage();
        }
    }

    cmssim::SimConfigFile config;
    cmssim::SimDeviceSettings device;
    if (!configPath.empty()) {
        std::string error;
        std::optional<cmssim::SimConfigFile> loaded = cmssim::SimConfigFile::Load(configPath, error);
        if (!loaded) {
            std::fprintf(stderr, "cms_simulator: %s\n", error.c_str());
            return 1;
        }
        config = *loaded;
        std::optional<cmssim::SimDeviceSettings> deviceLoaded = cmssim::LoadDeviceSettings(configPath, error);
        if (!deviceLoaded) {
            std::fprintf(stderr, "cms_simulator: %s\n", error.c_str());
            return 1;
        }
        device = *deviceLoaded;
    }
    if (portOverride >= 0) config.port = static_cast<uint16_t>(portOverride);

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // every thread started below inherits the mask

    cmssim::CmsSimulator simulator;
    config.ApplyTo(simulator);
    cmssim::InstallDeviceHandlers(simulator, device);
    cmssim::SimDeviceState deviceState(simulator);  // device parameters: what is set is answered back
    if (!simulator.Start(config.port, config.address)) {
        std::fprintf(stderr, "cms_simulator: %s\n", simulator.LastError().c_str());
        return 1;
    }
    if (!portFile.empty()) {
        std::ofstream(portFile) << simulator.Port() << "\n";
    }
    std::printf("cms simulator listening on %s:%u\n", simulator.Address().c_str(), simulator.Port());
    std::fflush(stdout);

    // With a request log, every request received is appended as one line
    // ("<type> <body>") about every 100 ms, so a script can check what came.
    size_t logged = 0;
    const timespec pause{0, 100 * 1000 * 1000};
    while (sigtimedwait(&signals, nullptr, requestLog.empty() ? nullptr : &pause) < 0) {
        std::vector<cmssim::SimRequest> requests = simulator.Requests();
        if (requests.size() <= logged) continue;
        std::ofstream log(requestLog, std::ios::app);
        for (; logged < requests.size(); ++logged) {
            std::string body = requests[logged].body;
            for (char& c : body)
                if (c == '\n' || c == '\r') c = ' ';
            log << requests[logged].message.Type() << " " << body << "\n";
        }
    }
    simulator.Stop();
    std::printf("cms simulator stopped after %zu requests\n", simulator.Requests().size());
    return 0;
}
