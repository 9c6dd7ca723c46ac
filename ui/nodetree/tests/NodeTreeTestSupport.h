/*
 * Serves an in-memory organisation from a simulated server and connects a command object to it. A
 * derived fixture first adds its areas, devices and domains to the shared organisation, then calls
 * Serve. Tests can afterwards read the simulator's request log to see what a window really asked
 * for. TearDown releases the command before the simulator stops.
 */
#pragma once
// A simulated CMS serving an organisation, and a command channel to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "command/IZevoCommand.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimTreeHandlers.h"

class OrganisationFixture : public ::testing::Test {
protected:
    static constexpr const char* kDomain = "1000";

    OrganisationFixture() { organisation->SetOwnDomain(kDomain, "Head office", "1", "Root area"); }

    // Starts serving the organisation as it stands.
    void Serve() {
        cmssim::InstallTreeHandlers(sim, organisation);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        // The simulator has to be running by now, because Connect below uses the port it reports.
        command = ZevoCreateCommand();
        ASSERT_NE(command, nullptr);
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
    }
    void TearDown() override {
        if (command) command->Release();
        sim.Stop();
    }
    size_t Count(const std::string& type) const { return sim.RequestsOfType(type).size(); }
    std::vector<std::string> Fields(const std::string& type, const std::string& field) const {
        std::vector<std::string> values;
        for (const cmssim::SimRequest& request : sim.RequestsOfType(type)) {
            // A request lacking the field still adds an entry, so the result lines up with the
            // requests one to one.
            values.push_back(request.message.Field(field).value_or("<none>"));
        }
        return values;
    }

    cmssim::SimDevice Device(const std::string& id, const std::string& area, int channels, int state = 1,
                             const std::string& domain = kDomain) {
        cmssim::SimDevice device;
        device.id = id;
        device.name = "Device " + id;
        device.areaId = area;
        device.domainId = domain;
        device.state = state;
        for (int i = 1; i <= channels; ++i) {
            char guId[40];
            std::snprintf(guId, sizeof guId, "%s-AV-0-%02d", id.c_str(), i);
            // Device("X", area, 2) yields X-AV-0-01 and X-AV-0-02, numbered 1 and 2.
            device.channels.push_back({guId, "Camera " + std::to_string(i), 0, 0, i});
        }
        return device;
    }

    std::shared_ptr<cmssim::SimOrganisation> organisation = std::make_shared<cmssim::SimOrganisation>();
    cmssim::CmsSimulator sim;
    IZevoCommand* command = nullptr;
};
