/*
 * Answers the map requests from maps held in memory and pushes alarm links that point at them. The
 * constructor registers the handlers through Install, which first looks for a refusal of the
 * requested page and then runs the answer. Domains and areas come from a shared const
 * organisation, while the maps, refusals, FTP address and push position are guarded by m_mutex.
 * AddMap or AddSampleMaps supplies the maps, and PushNext picks its alarms from them. The handlers
 * capture this store, so it has to stay alive while the simulator can still call them.
 */
#include "tests/support/cms/SimEMapStore.h"

#include <algorithm>
#include <cstdio>

#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimListRequest.h"
#include "tests/support/cms/SimTreeHandlers.h"

namespace cmssim {
namespace {

constexpr long long kEMapPageSize = 20;

// Gives coordinates a fixed form for comparing as text: 0.15 + 0.7 / 3 becomes "0.3833".
std::string FourDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// An item's place on its map, as the map answers give it.
void AddPlace(SimElement& item, double x, double y) {
    item.Add("coordinateX", FourDecimals(x));
    item.Add("coordinateY", FourDecimals(y));
}

// What a map holds (its channels or its hot spots), as GetDefenceGu and
// GetMapHref answer it: the count, then the page asked for, one element `row`
// an item, filled by `fill`.
template <class Placed>
void AddPlacedPage(SimMessage& answer, const SimRequest& request, const char* list, const char* row,
                   const std::vector<Placed>& items, void (*fill)(SimElement& item, const Placed& placed)) {
    // The total number of items, not the number on this page, so a client knows when it has them
    // all.
    answer.Add("count", static_cast<long long>(items.size()));
    AddPage(answer.Add(list), request, items.size(), kEMapPageSize, row,
            [&](SimElement& item, size_t i) { fill(item, items[i]); });
}

}  // namespace

SimEMapStore::SimEMapStore(CmsSimulator& simulator, std::shared_ptr<const SimOrganisation> organisation)
    : m_simulator(simulator), m_organisation(std::move(organisation)) {
    Install("GetDefenceArea", [this](const SimRequest& request) {
        return AnswerAreaList(*m_organisation, request, DomainOf(request, *m_organisation), kEMapPageSize,
                              [](SimElement& area) {
                                  // Each area gets the same three values; nothing in the
                                  // organisation changes them.
                                  area.Add("isActive", 1);
                                  area.Add("defenceEnable", 1);
                                  area.Add("policy", 0);
                              });
    });
    Install("GetDefenceMap", [this](const SimRequest& request) {
        const std::string domain = DomainOf(request, *m_organisation);
        const std::string areaId = request.message.Field("defenceId").value_or("");
        // An unknown area is refused, while a known area without maps succeeds with count 0.
        if (!Area(domain, areaId)) return CmsSimulator::MakeAnswer(request, kUnknownTarget);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Points into m_maps, which AddMap can reallocate, so the lock must be held until the
        // answer is filled.
        std::vector<const SimMap*> maps;
        for (const SimMap& map : m_maps)
            if (map.domainId == domain && map.areaId == areaId) maps.push_back(&map);
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        answer.Add("count", static_cast<long long>(maps.size()));
        if (!m_ftpIp.empty()) answer.Add("ftpIp", m_ftpIp);
        AddPage(answer.Add("maps"), request, maps.size(), kEMapPageSize, "map", [&](SimElement& map, size_t i) {
            map.Add("id", maps[i]->id);
            map.Add("name", maps[i]->name);
            map.Add("location", maps[i]->location);
        });
        return answer;
    });
    // Serves both GetDefenceGu and GetMapHref, which find their map in the same way and differ in
    // the list they return.
    auto onMap = [this](const SimRequest& request, bool hotspots) {
        const std::string domain = DomainOf(request, *m_organisation);
        const long long mapId = request.message.FieldInt("mapId", -1);
        std::lock_guard<std::mutex> lock(m_mutex);
        // The domain must match as well as the id. The loop does not stop at a match, so of
        // several maps with the same domain and id the last one added is used.
        const SimMap* found = nullptr;
        for (const SimMap& map : m_maps)
            if (map.domainId == domain && map.id == mapId) found = &map;
        if (!found) return CmsSimulator::MakeAnswer(request, kUnknownTarget);
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        if (hotspots) {
            // The item type is spelled out because a lambda does not take part in deducing the
            // function pointer parameter; with the type fixed, the captureless lambda converts to
            // it.
            AddPlacedPage<SimHotspot>(answer, request, "hrefMaps", "hrefMap", found->hotspots,
                                      [](SimElement& item, const SimHotspot& spot) {
                                          // The id of the map the hot spot leads to, not of the
                                          // map it lies on.
                                          item.Add("id", spot.targetMapId);
                                          item.Add("name", spot.name);
                                          item.Add("location", spot.location);
                                          AddPlace(item, spot.x, spot.y);
                                      });
            return answer;
        }
        AddPlacedPage<SimMapChannel>(answer, request, "guList", "gu", found->channels,
                                     [](SimElement& item, const SimMapChannel& channel) {
                                         item.Add("guId", channel.guId);
                                         item.Add("guType", channel.guType);
                                         item.Add("guName", channel.name);
                                         item.Add("guDomain", channel.guDomain);
                                         AddPlace(item, channel.x, channel.y);
                                         // A negative state means unknown to the client: the field
                                         // is left out altogether.
                                         if (channel.online >= 0) item.Add("puOnlineState", channel.online);
                                     });
        return answer;
    };
    // Each handler holds its own copy of onMap, so it remains usable after the constructor
    // returns.
    Install("GetDefenceGu", [onMap](const SimRequest& request) { return onMap(request, false); });
    Install("GetMapHref", [onMap](const SimRequest& request) { return onMap(request, true); });
    // The organisation tree's answer, here so that its pages can be refused too.
    Install("GetChildDomain",
            [this](const SimRequest& request) { return *AnswerChildDomains(*m_organisation, request); });
}

void SimEMapStore::Install(const std::string& type, Answer answer) {
    m_simulator.SetHandler(type, [this, type, answer](CmsSimulator&, const SimRequest& request) {
        {
            // The lock covers the refusal check alone and is released before the answer runs,
            // because answers lock m_mutex themselves and a std::mutex must not be locked twice by
            // one thread.
            std::lock_guard<std::mutex> lock(m_mutex);
            // The start row must match exactly: a refusal at 20 fails the request starting at row
            // 20 and lets the one at 0 through. A missing startRow counts as 0.
            auto refused = m_refused.find({type, request.message.FieldInt("startRow", 0)});
            if (refused != m_refused.end())
                return std::optional<SimMessage>(CmsSimulator::MakeAnswer(request, refused->second));
        }
        return std::optional<SimMessage>(answer(request));
    });
}

// Result code 0 lifts the refusal, and any other code replaces an earlier one for the same page.
// It works for the types registered through Install.
void SimEMapStore::RefusePage(const std::string& type, long long startRow, int resultCode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (resultCode == 0)
        m_refused.erase({type, startRow});
    else
        m_refused[{type, startRow}] = resultCode;
}

// Takes no lock, since it reads only the organisation; PushNext depends on this, as it calls here
// with m_mutex held. The result is null for an unknown area and otherwise belongs to the
// organisation.
const SimArea* SimEMapStore::Area(const std::string& domainId, const std::string& areaId) const {
    return m_organisation->FindArea(domainId, areaId);
}

void SimEMapStore::AddMap(SimMap map) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maps.push_back(std::move(map));
}

void SimEMapStore::SetFtpIp(const std::string& ftpIp) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ftpIp = ftpIp;
}

// Returns a copy, so the caller can read it while maps are being added.
std::vector<SimMap> SimEMapStore::Maps() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maps;
}

void SimEMapStore::AddSampleMaps() {
    std::vector<std::string> domains{m_organisation->OwnDomainId()};
    // The list grows while it is walked, which reaches domains at every depth. The loop uses an
    // index because push_back may move the elements.
    for (size_t d = 0; d < domains.size(); ++d) {
        for (const SimDomain* child : m_organisation->ChildDomains(domains[d])) domains.push_back(child->id);
    }
    // Ids run on from one domain to the next, so they are unique within a call; another call
    // starts at 1 again.
    int nextId = 1;
    for (const std::string& domain : domains) {
        const SimArea* root = m_organisation->RootArea(domain);
        if (!root) continue;
        // Starting from the root and appending sub-areas puts the root's map at maps[0], where the
        // hot spots are placed below.
        std::vector<const SimArea*> areas{root};
        for (size_t a = 0; a < areas.size(); ++a)
            for (const SimArea* sub : m_organisation->SubAreas(*areas[a])) areas.push_back(sub);
        std::vector<SimMap> maps;
        for (const SimArea* area : areas) {
            SimMap map;
            map.domainId = domain;
            map.areaId = area->id;
            map.id = nextId++;
            map.name = area->name + " map";
            // Odd ids get .jpg and even ids .png, so both kinds of file name occur.
            map.location = "/maps/" + domain + "-" + area->id + (map.id % 2 ? ".jpg" : ".png");
            std::vector<const SimChannel*> channels;
            std::vector<const SimDevice*> owners;
            for (const SimDevice* device : m_organisation->Devices(*area))
                for (const SimChannel& channel : device->channels)
                    if (channel.type <= 2) {
                        // The two lists grow together, so owners[i] is the device of channels[i]
                        // and supplies its online state.
                        channels.push_back(&channel);
                        owners.push_back(device);
                    }
            for (size_t i = 0; i < channels.size(); ++i) {
                SimMapChannel placed;
                placed.guId = channels[i]->id;
                placed.name = channels[i]->name;
                placed.guType = channels[i]->type == 0 ? 0 : 1;
                placed.guDomain = domain;
                // Fills a grid of four columns and three rows: x runs from 0.15 to 0.85, and y is
                // 0.2, 0.45 or 0.7. Channel 5 falls in the second column and second row, at 0.3833
                // and 0.45; channel 12 lands on the place of channel 0 again.
                placed.x = 0.15 + 0.7 * static_cast<double>(i % 4) / 3.0;
                placed.y = 0.2 + 0.25 * static_cast<double>(i / 4 % 3);
                placed.online = owners[i]->state;
                map.channels.push_back(placed);
            }
            maps.push_back(std::move(map));
        }
        // The root's map gets a hot spot to each other map of the domain, none if it is the only
        // one. They lie at y 0.85, apart from the channel rows, with x 0.1, 0.3, 0.5 and 0.7, and
        // the fifth starts again at 0.1.
        for (size_t i = 1; i < maps.size(); ++i) {
            SimHotspot spot;
            spot.targetMapId = maps[i].id;
            spot.name = maps[i].name;
            spot.location = maps[i].location;
            spot.x = 0.1 + 0.2 * static_cast<double>((i - 1) % 4);
            spot.y = 0.85;
            maps[0].hotspots.push_back(spot);
        }
        // Stored only now that the hot spots are complete. AddMap locks for each map, so this
        // method must not hold the mutex itself.
        for (SimMap& map : maps) AddMap(std::move(map));
    }
}

SimMessage SimEMapStore::AlarmLinkMessage(const SimAlarmLink& link) {
    SimMessage message("AlarmLinkMap");
    message.Add("guId", link.guId);
    message.Add("guName", link.guName);
    message.Add("defenceId", link.defenceId);
    message.Add("defenceName", link.defenceName);
    message.Add("mapId", link.mapId);
    message.Add("mapName", link.mapName);
    message.Add("alarmType", link.alarmType);
    message.Add("alarmTime", link.alarmTime);
    message.Add("domainId", link.domainId);
    SimElement& linkage = message.Add("linkage");
    // A countAttribute of 0 or more is sent in place of the real count, so a message can disagree
    // with its own list: two linked channels with countAttribute 5 are announced as 5.
    const long long count = link.countAttribute >= 0 ? link.countAttribute : static_cast<long long>(link.linked.size());
    linkage.SetAttribute("count", std::to_string(count));
    for (const SimLinkedChannel& linked : link.linked) {
        SimElement& item = linkage.Add("gu");
        item.Add("guId", linked.guId);
        item.Add("guName", linked.guName);
        item.Add("mapId", linked.mapId);
        item.Add("mapName", linked.mapName);
        item.Add("level", linked.level);
    }
    return message;
}

int SimEMapStore::Push(const SimAlarmLink& link) { return m_simulator.Push(AlarmLinkMessage(link)); }

int SimEMapStore::PushNext() {
    SimAlarmLink link;
    {
        // The link is filled with copies under the lock, which is released before Push, so nothing
        // is sent while m_mutex is held.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::pair<const SimMap*, const SimMapChannel*>> placed;
        for (const SimMap& map : m_maps)
            for (const SimMapChannel& channel : map.channels) placed.emplace_back(&map, &channel);
        if (placed.empty()) return 0;
        // Takes the placed channels in turn: with three of them, successive calls use 0, 1, 2 and
        // 0 again. Without any, the method has already returned 0 and the position has not moved.
        const auto [map, channel] = placed[m_nextLink++ % placed.size()];
        link.guId = channel->guId;
        link.guName = channel->name;
        link.defenceId = map->areaId;
        if (const SimArea* area = Area(map->domainId, map->areaId)) link.defenceName = area->name;
        link.mapId = map->id;
        link.mapName = map->name;
        // Channels of guType 0 raise alarm type 1, all others type 8.
        link.alarmType = channel->guType == 0 ? 1 : 8;
        link.domainId = map->domainId;
        // Links the first four other channels of the same map, in map order. The alarming channel
        // is left out by address, not by id. On a map with six channels, an alarm on the first
        // links the second to the fifth.
        for (const SimMapChannel& other : map->channels) {
            if (&other == channel || link.linked.size() == 4) continue;
            link.linked.push_back({other.guId, other.name, map->id, map->name, 1});
        }
    }
    return Push(link);
}

}  // namespace cmssim
