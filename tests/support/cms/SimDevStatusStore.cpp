/*
 * Answers device and area requests from a shared, read-only organisation, with later changes laid
 * over it. Online states, dropped fields and contacts are kept in maps by id, and an id without an
 * entry falls back to the organisation or to the default contact. SetState records a change and
 * then pushes the notice; FlipNext builds on State and SetState. The mutex guards the maps and the
 * flip position and cannot be locked twice by one thread, so it must be free before one of these
 * methods calls another.
 */
#include "tests/support/cms/SimDevStatusStore.h"

#include <algorithm>

#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimListRequest.h"

namespace cmssim {
namespace {

// Null when the request's domain has no such area; a request without an areaId looks for the empty
// id.
const SimArea* AreaOf(const SimOrganisation& organisation, const SimRequest& request) {
    return organisation.FindArea(DomainOf(request, organisation), request.message.Field("areaId").value_or(""));
}

}  // namespace

SimDevStatusStore::SimDevStatusStore(CmsSimulator& simulator, std::shared_ptr<const SimOrganisation> organisation)
    : m_simulator(simulator), m_organisation(std::move(organisation)) {
    m_simulator.SetHandler("GetAreaDevice",
                           [this](CmsSimulator&, const SimRequest& request) -> std::optional<SimMessage> {
                               // Without an organisation each request is answered with
                               // kUnknownTarget, the same as for an unknown area.
                               const SimArea* area = m_organisation ? AreaOf(*m_organisation, request) : nullptr;
                               if (!area) return CmsSimulator::MakeAnswer(request, kUnknownTarget);
                               const std::vector<const SimDevice*> devices = m_organisation->Devices(*area);
                               const SimPage page = PageOf(request, devices.size(), 50);
                               SimMessage answer = CmsSimulator::MakeAnswer(request);
                               // Counts the whole area's devices, not just those on this page, so
                               // a client can tell how many pages there are.
                               answer.Add("puCount", static_cast<long long>(devices.size()));
                               SimElement& list = answer.Add("deviceList");
                               // Held over the whole loop, which reads both m_states and
                               // m_leftOut.
                               std::lock_guard<std::mutex> lock(m_mutex);
                               for (size_t i = page.first; i < page.end; ++i) {
                                   const SimDevice& device = *devices[i];
                                   auto changed = m_states.find(device.id);
                                   const int state = changed == m_states.end() ? device.state : changed->second;
                                   const std::pair<const char*, std::string> fields[] = {
                                       {"puName", device.name},
                                       {"puId", device.id},
                                       {"domainId", device.domainId},
                                       {"puType", std::to_string(device.type)},
                                       {"puState", std::to_string(state)},
                                       {"puIp", "10.0.0." + std::to_string(i % 250 + 1)},
                                       {"puLastAliveTime", state == 1 ? "" : "2026-12-01 08:00:00"},
                                   };
                                   auto leftOut = m_leftOut.find(device.id);
                                   // Added even if all its fields are left out, so the number of
                                   // elements still fits the page.
                                   SimElement& element = list.Add("device");
                                   for (const auto& [name, text] : fields)
                                       if (leftOut == m_leftOut.end() || leftOut->second.count(name) == 0)
                                           element.Add(name, text);
                               }
                               return answer;
                           });
    m_simulator.SetHandler(
        "GetAreaInfo", [this](CmsSimulator&, const SimRequest& request) -> std::optional<SimMessage> {
            const SimArea* area = m_organisation ? AreaOf(*m_organisation, request) : nullptr;
            if (!area) return CmsSimulator::MakeAnswer(request, kUnknownTarget);
            // Counts channels of type 0, not devices: two devices with 4 and 2 such channels give
            // 6.
            long long cameras = 0;
            for (const SimDevice* device : m_organisation->Devices(*area))
                cameras += std::count_if(device->channels.begin(), device->channels.end(),
                                         [](const SimChannel& channel) { return channel.type == 0; });
            // Starts with the default contact and is overwritten only if SetContact stored one for
            // this area. Copying it out keeps the lock short.
            SimAreaContact contact;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto found = m_contacts.find(area->id);
                if (found != m_contacts.end()) contact = found->second;
            }
            SimMessage answer = CmsSimulator::MakeAnswer(request);
            answer.Add("count", cameras);
            answer.Add("areaName", area->name);
            answer.Add("userName", contact.userName);
            answer.Add("userPhone", contact.userPhone);
            answer.Add("userAddress", contact.userAddress);
            answer.Add("description", contact.description);
            return answer;
        });
}

// A result of 0 means the device is known but no connection got the notice. Setting the state it
// already has still pushes one.
int SimDevStatusStore::SetState(const std::string& puId, int state) {
    const SimDevice* device = m_organisation ? m_organisation->FindDevice(puId) : nullptr;
    if (!device) return -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored before the push, so a client that asks again on receiving the notice sees the new
        // state.
        m_states[puId] = state;
    }
    SimMessage notice("ChangePuOnlineState");
    notice.Add("puid", puId);
    notice.Add("domainId", device->domainId);
    notice.Add("puState", state);
    return m_simulator.Push(notice);
}

int SimDevStatusStore::State(const std::string& puId) const {
    const SimDevice* device = m_organisation ? m_organisation->FindDevice(puId) : nullptr;
    if (!device) return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto changed = m_states.find(puId);
    return changed == m_states.end() ? device->state : changed->second;
}

std::string SimDevStatusStore::FlipNext() {
    // Also keeps the modulo below from dividing by zero.
    if (!m_organisation || m_organisation->AllDevices().empty()) return std::string();
    const std::vector<SimDevice>& devices = m_organisation->AllDevices();
    std::string id;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The position only grows and the modulo wraps it: with three devices the calls take 0, 1,
        // 2 and then 0 again.
        id = devices[m_nextFlip++ % devices.size()].id;
    }
    // Outside the locked block because State and SetState lock the mutex themselves. Any state
    // other than 1 becomes 1.
    SetState(id, State(id) == 1 ? 0 : 1);
    return id;
}

// The id is not checked against the organisation. Fields add up over calls, and naming one twice
// changes nothing.
void SimDevStatusStore::LeaveOut(const std::string& puId, const std::string& field) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_leftOut[puId].insert(field);
}

// Replaces the whole record, so fields the caller did not set take the SimAreaContact defaults.
void SimDevStatusStore::SetContact(const std::string& areaId, const SimAreaContact& contact) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_contacts[areaId] = contact;
}

}  // namespace cmssim
