#pragma once
// The simulated CMS's answers for the device-status tab, from its
// organisation: GetAreaDevice (an area's devices with their online state,
// paged by startRow and pageSize) and GetAreaInfo (an area's contact record).
// Devices go on and off line here: each change is kept (later answers show
// it) and pushed as ChangePuOnlineState to every connection.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "tests/support/cms/SimOrganisation.h"

namespace cmssim {

class CmsSimulator;

struct SimAreaContact {
    std::string userName = "Site keeper";
    std::string userPhone = "0100 200 300";
    std::string userAddress = "1 Gate road";
    std::string description = "Watched day and night";
};

class SimDevStatusStore {
public:
    // Installs the two request entries; the store must outlive the simulator's use of them.
    SimDevStatusStore(CmsSimulator& simulator, std::shared_ptr<const SimOrganisation> organisation);

    // Takes a device on (1) or off (0) line and pushes the notice; returns how
    // many connections got it (-1 for an unknown device).
    int SetState(const std::string& puId, int state);
    // The device's state as the answers show it (-1 for an unknown device).
    int State(const std::string& puId) const;
    // Flips the devices in turn, one per call (the run command's live changes);
    // the id flipped, or empty without devices.
    std::string FlipNext();

    // Test hook: the device's element in GetAreaDevice answers lacks `field`.
    void LeaveOut(const std::string& puId, const std::string& field);
    void SetContact(const std::string& areaId, const SimAreaContact& contact);

private:
    CmsSimulator& m_simulator;
    std::shared_ptr<const SimOrganisation> m_organisation;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_states;  // changed devices only
    std::map<std::string, std::set<std::string>> m_leftOut;
    std::map<std::string, SimAreaContact> m_contacts;
    size_t m_nextFlip = 0;
};

}  // namespace cmssim
