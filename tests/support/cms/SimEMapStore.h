#pragma once
// The simulated CMS's electronic maps: maps of defence areas with the
// channels and hot spots placed on them, served from a SimOrganisation's
// domains and areas, and the pushed alarm-linkage notice (AlarmLinkMap).
//
// Answers, paged by startRow and pageSize, routed by the request's domainId:
// - GetDefenceArea: areaId -1 gives the domain's root area, any other id its
//   sub-areas (id, name, isActive, defenceEnable, policy);
// - GetDefenceMap: the maps of defenceId (with ftpIp when one is set);
// - GetDefenceGu: the channels placed on mapId;
// - GetMapHref: the hot spots of mapId;
// - GetChildDomain: the child domains of a domain.
// Unknown areas and maps are answered with resultCode 1.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/cms/SimMessage.h"
#include "tests/support/cms/SimOrganisation.h"

namespace cmssim {

class CmsSimulator;
struct SimRequest;

struct SimMapChannel {
    std::string guId;
    std::string name;
    int guType = 0;  // 0 video, else alarm
    std::string guDomain;
    double x = 0;
    double y = 0;
    int online = -1;  // -1 leaves puOnlineState out
};

struct SimHotspot {
    int targetMapId = 0;
    std::string name;
    std::string location;
    double x = 0;
    double y = 0;
};

struct SimMap {
    std::string domainId;
    std::string areaId;
    int id = 0;
    std::string name;
    std::string location;  // the picture's path on the map server
    std::vector<SimMapChannel> channels;
    std::vector<SimHotspot> hotspots;
};

struct SimLinkedChannel {
    std::string guId;
    std::string guName;
    int mapId = 0;
    std::string mapName;
    int level = 1;
};

struct SimAlarmLink {
    std::string guId;
    std::string guName;
    std::string defenceId;
    std::string defenceName;
    int mapId = 0;
    std::string mapName;
    int alarmType = 8;
    std::string alarmTime = "2026-01-01 00:00:00";
    std::string domainId;
    int countAttribute = -1;  // -1: the number of linked channels
    std::vector<SimLinkedChannel> linked;
};

class SimEMapStore {
public:
    // Installs the five entries (replacing earlier ones). The store must
    // outlive the simulator's use of them.
    SimEMapStore(CmsSimulator& simulator, std::shared_ptr<const SimOrganisation> organisation);

    void AddMap(SimMap map);
    // The map list's ftpIp; empty leaves it out of the answers.
    void SetFtpIp(const std::string& ftpIp);
    // One map per area of every domain, "/maps/<domain>-<area>.jpg" (".png"
    // for every second one), with the area's channels spread over it and, on
    // each root area's map, a hot spot to each other map of its domain.
    void AddSampleMaps();
    std::vector<SimMap> Maps() const;
    // Requests of `type` at `startRow` are refused with `resultCode` (0 stops refusing).
    void RefusePage(const std::string& type, long long startRow, int resultCode);

    static SimMessage AlarmLinkMessage(const SimAlarmLink& link);
    // Pushes the notice to every connection; returns how many got it.
    int Push(const SimAlarmLink& link);
    // A notice for the next channel placed on a map (in turn), linking the
    // other channels of its map; 0 when no map holds a channel.
    int PushNext();

private:
    const SimArea* Area(const std::string& domainId, const std::string& areaId) const;
    using Answer = std::function<SimMessage(const SimRequest&)>;
    void Install(const std::string& type, Answer answer);

    CmsSimulator& m_simulator;
    std::shared_ptr<const SimOrganisation> m_organisation;
    mutable std::mutex m_mutex;
    std::vector<SimMap> m_maps;
    std::string m_ftpIp;
    std::map<std::pair<std::string, long long>, int> m_refused;
    size_t m_nextLink = 0;
};

}  // namespace cmssim
