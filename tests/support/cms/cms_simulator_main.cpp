// Front end of the CMS simulator: serves the configuration file's organisation
// and answers until SIGINT or SIGTERM.
//
//   cms_simulator [--config FILE] [--port N] [--port-file FILE] [--settings-file FILE]
//                 [--push-alarms SECONDS] [--device-states FILE] [--wall-state FILE]
//                 [--map-list FILE] [--stored-alarms N] [--refuse-screen SCREEN:CODE]
//                 [--offline-reason TEXT]
//
// With --push-alarms, an alarm is pushed to every connection every SECONDS
// (1 to 3600) and kept in the alarm store, which answers the alarm log and
// the handling requests; with an organisation, an alarm-link notice for the
// next channel on a map goes with it.
// With --device-states, SIGUSR2 reads FILE, one "PUID STATE" a line (1 on
// line, 0 off line), and takes those devices on or off line with the online
// notice pushed; with --flip-devices SECONDS one device after another is
// taken off or back on line every SECONDS, so the client shows live changes.
// The organisation's areas have sample maps (SimEMapStore); --map-list writes
// their pictures' paths on the map server there, one a line, for a script
// that serves the pictures.
// With --settings-file, SIGUSR1 writes the simulated devices' settings there
// (SimDeviceState::DescribeSettings), so a test outside can see what was set.
// With --wall-state, SIGUSR1 also writes the TV walls' state there
// (SimWallStore::Describe).
// --stored-alarms N keeps N alarms (0 to 10000) of the moment it starts in
// the alarm log. --refuse-screen SCREEN:CODE (again for more screens) answers
// every command on that wall screen with result CODE, or with nothing when
// CODE is "none" (SimWallStore::RefuseOnScreen).
// With --offline-reason TEXT, SIGHUP pushes ForceUserOffline with that reason
// to every connection (the CMS forcing its users off line).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimAlarmStore.h"
#include "tests/support/cms/SimConfigFile.h"
#include "tests/support/cms/SimDevStatusStore.h"
#include "tests/support/cms/SimDeviceDefaults.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/cms/SimDeviceState.h"
#include "tests/support/cms/SimEMapStore.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimWallStore.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: cms_simulator [--config FILE] [--port N] [--port-file FILE] [--settings-file FILE] "
                 "[--request-log FILE] [--push-alarms SECONDS] [--device-states FILE] [--flip-devices SECONDS] "
                 "[--wall-state FILE] [--map-list FILE] [--stored-alarms N] [--refuse-screen SCREEN:CODE] "
                 "[--offline-reason TEXT]\n");
    return 2;
}

// Every request received so far, one a line: its type and its top-level
// fields as name=value, so a script can check what a client sent.
void WriteRequestLog(const cmssim::CmsSimulator& simulator, const std::string& path) {
    std::ofstream log(path + ".part", std::ios::trunc);
    for (const cmssim::SimRequest& request : simulator.Requests()) {
        log << request.message.Type();
        for (const cmssim::SimElement& field : request.message.Fields().Children())
            log << ' ' << field.Name() << '=' << field.Text();
        log << '\n';
    }
    log.close();
    std::rename((path + ".part").c_str(), path.c_str());
}

// `count` alarms of this moment in the log, on the organisation's video
// channels in turn (their ids and names as the CMS keeps them).
void StoreAlarms(cmssim::SimAlarmStore& alarms, const cmssim::SimOrganisation* organisation, long count) {
    std::vector<std::pair<const cmssim::SimDevice*, const cmssim::SimChannel*>> cameras;
    if (organisation)
        for (const cmssim::SimDevice& device : organisation->AllDevices())
            for (const cmssim::SimChannel& channel : device.channels)
                if (channel.type == 0) cameras.emplace_back(&device, &channel);
    for (long i = 0; i < count; ++i) {
        cmssim::SimAlarm alarm = alarms.NextAlarm();
        if (!cameras.empty()) {
            const auto& [device, channel] = cameras[static_cast<size_t>(i) % cameras.size()];
            alarm.puId = device->id;
            alarm.puName = device->name;
            alarm.guId = channel->id;
            alarm.guName = channel->name;
        }
        alarms.Add(alarm);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string configPath, portFile, settingsFile, requestLog, deviceStates, wallStateFile, mapList;
    std::optional<std::string> offlineReason;
    long flipSeconds = 0;
    long portOverride = -1;
    long pushSeconds = 0;
    long storedAlarms = 0;
    std::vector<std::pair<int, int>> screenRefusals;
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
        } else if (option == "--settings-file") {
            settingsFile = argv[++i];
        } else if (option == "--push-alarms") {
            char* end = nullptr;
            pushSeconds = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || pushSeconds < 1 || pushSeconds > 3600) return Usage();
        } else if (option == "--device-states") {
            deviceStates = argv[++i];
        } else if (option == "--flip-devices") {
            char* end = nullptr;
            flipSeconds = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || flipSeconds < 1 || flipSeconds > 3600) return Usage();
        } else if (option == "--wall-state") {
            wallStateFile = argv[++i];
        } else if (option == "--request-log") {
            requestLog = argv[++i];
        } else if (option == "--map-list") {
            mapList = argv[++i];
        } else if (option == "--stored-alarms") {
            char* end = nullptr;
            storedAlarms = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || storedAlarms < 0 || storedAlarms > 10000) return Usage();
        } else if (option == "--offline-reason") {
            offlineReason = argv[++i];
        } else if (option == "--refuse-screen") {
            const std::string rule = argv[++i];
            const size_t colon = rule.find(':');
            char* end = nullptr;
            const long screen = std::strtol(rule.substr(0, colon).c_str(), &end, 10);
            if (colon == std::string::npos || *end != '\0' || screen <= 0 || screen > 1000000) return Usage();
            const std::string code = rule.substr(colon + 1);
            const long result = code == "none" ? cmssim::SimWallStore::kNoAnswer : std::strtol(code.c_str(), &end, 10);
            if (code != "none" && (code.empty() || *end != '\0' || result <= 0 || result > 1000000)) return Usage();
            screenRefusals.emplace_back(static_cast<int>(screen), static_cast<int>(result));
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
    sigaddset(&signals, SIGUSR1);                   // writes the settings file and the request log
    sigaddset(&signals, SIGUSR2);                   // applies the device states file
    sigaddset(&signals, SIGHUP);                    // pushes ForceUserOffline (--offline-reason)
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // every thread started below inherits the mask

    cmssim::CmsSimulator simulator;
    config.ApplyTo(simulator);
    cmssim::InstallDeviceHandlers(simulator, device);
    cmssim::SimDeviceState deviceState(simulator);  // device parameters: what is set is answered back
    cmssim::SimAlarmStore& alarms = deviceState.Alarms();
    alarms.SetFirstTime("");  // pushed alarms carry the time they are pushed at
    cmssim::SimDevStatusStore devStatus(simulator, config.organisation);
    cmssim::SimWallStore walls(simulator);  // walls, screens, tours and groups over the organisation
    walls.LoadSample(config.organisation.get());
    for (const auto& [screen, result] : screenRefusals) walls.RefuseOnScreen(screen, result);
    StoreAlarms(alarms, config.organisation.get(), storedAlarms);
    if (config.organisation) {
        int number = 0;
        for (const cmssim::SimDevice& each : config.organisation->AllDevices()) {
            cmssim::StoreDeviceDefaults(deviceState, each.id, ++number);
            for (const cmssim::SimChannel& channel : each.channels)
                if (channel.type == 0) cmssim::StoreVideoChannelDefaults(deviceState, channel.id);
        }
    }
    std::unique_ptr<cmssim::SimEMapStore> maps;
    if (config.organisation) {
        maps = std::make_unique<cmssim::SimEMapStore>(simulator, config.organisation);
        maps->AddSampleMaps();
        if (!mapList.empty()) {
            std::ofstream list(mapList + ".part", std::ios::trunc);
            for (const cmssim::SimMap& map : maps->Maps()) list << map.location << '\n';
            list.close();
            std::rename((mapList + ".part").c_str(), mapList.c_str());
        }
    }
    if (!simulator.Start(config.port, config.address)) {
        std::fprintf(stderr, "cms_simulator: %s\n", simulator.LastError().c_str());
        return 1;
    }
    if (!portFile.empty()) {
        std::ofstream(portFile) << simulator.Port() << "\n";
    }
    std::printf("cms simulator listening on %s:%u\n", simulator.Address().c_str(), simulator.Port());
    std::fflush(stdout);

    // Waits for a signal; with alarms to push or devices to flip, does that
    // each time its period runs out (counted in whole seconds).
    auto nextSignal = [&]() -> int {
        if (pushSeconds == 0 && flipSeconds == 0) {
            int received = 0;
            return sigwait(&signals, &received) == 0 ? received : -1;
        }
        const timespec second{1, 0};
        for (long elapsed = 1;; ++elapsed) {
            const int received = sigtimedwait(&signals, nullptr, &second);
            if (received >= 0) return received;
            if (errno != EAGAIN && errno != EINTR) return -1;
            if (errno != EAGAIN) continue;
            if (pushSeconds > 0 && elapsed % pushSeconds == 0) {
                alarms.PushNext();
                if (maps) maps->PushNext();
            }
            if (flipSeconds > 0 && elapsed % flipSeconds == 0) devStatus.FlipNext();
        }
    };
    int received = 0;
    while ((received = nextSignal()) == SIGUSR1 || received == SIGUSR2 || received == SIGHUP) {
        if (received == SIGHUP) {
            if (!offlineReason) continue;
            cmssim::SimMessage offline("ForceUserOffline");
            offline.Add("reason", *offlineReason);
            std::printf("cms simulator forced %d connections off line\n", simulator.Push(offline));
            std::fflush(stdout);
            continue;
        }
        if (received == SIGUSR2) {
            std::ifstream states(deviceStates);
            std::string puId;
            int state = 0;
            while (states >> puId >> state) devStatus.SetState(puId, state);
            continue;
        }
        if (!requestLog.empty()) WriteRequestLog(simulator, requestLog);
        if (!wallStateFile.empty()) {
            std::ofstream(wallStateFile + ".part") << walls.Describe();
            std::rename((wallStateFile + ".part").c_str(), wallStateFile.c_str());
        }
        if (settingsFile.empty()) continue;
        const std::string partial = settingsFile + ".part";
        std::ofstream(partial) << deviceState.DescribeSettings();
        std::rename(partial.c_str(), settingsFile.c_str());  // the reader never sees half a file
    }
    simulator.Stop();
    std::printf("cms simulator stopped after %zu requests\n", simulator.Requests().size());
    return 0;
}
