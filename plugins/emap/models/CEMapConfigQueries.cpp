// The model's CMS requests: one page at a time, the answers turned into nodes
// or map elements.
#include <cstdlib>
#include <cstring>
#include <set>

#include "command/ChannelRequest.h"
#include "command/CmsDebugCopy.h"
#include "command/IZevoCommand.h"
#include "common/DebugPrintf.h"
#include "common/PageWalk.h"
#include "common/StringUtil.h"
#include "plugins/emap/models/CEMapConfig.h"
#include "plugins/emap/models/XmlFields.h"
#include "plugins/kit/CmsDomainRoute.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

using emapxml::ChildText;
using emapxml::Put;
using emapxml::Text;

namespace {

// Reads the answer's "count" into total when present.
void ReadCount(IZXmlElement* message, long& total) {
    // A message without "count" leaves total as the caller passed it, so a figure learnt from an
    // earlier page survives.
    if (const char* count = ChildText(message, "count")) total = StrToInt(count);
}

// A row's key in its list: the id, but for a hot spot the map it leads to and
// its place (two doors may lead to the same map).
std::string RowKey(IZXmlElement* item, MapPageKind kind) {
    // Indexed by MapPageKind, so the order must follow the enum: only the GU row (index 2) names
    // its id "guId".
    static const char* const kKeys[] = {"id", "id", "guId", "id"};
    const char* id = ChildText(item, kKeys[kind]);
    // An empty key makes NoteRows pass the row over, so it never enters the taken set.
    if (!id) return std::string();
    if (kind != kPageHotspots) return id;
    const char* x = ChildText(item, "coordinateX");
    const char* y = ChildText(item, "coordinateY");
    // Id 7 at 10 and 20 gives "7@10,20"; a missing coordinate leaves its part empty, as in
    // "7@10,". ReadHotspotPage builds its keys here too, so both sides change together.
    return std::string(id) + "@" + (x ? x : "") + "," + (y ? y : "");
}

// Notes the page's rows with the walk by their keys into `taken` (the rows the
// walk took: new, and within its cap); false when none is new (a CMS that
// ignores startRow), and then the page is not read again.
bool NoteRows(IZXmlElement* message, MapPageKind kind, CPageWalk& walk, std::set<std::string>& taken) {
    // Also indexed by MapPageKind; QueryPage has checked the range of kind before it calls.
    static const char* const kLists[] = {"areaList", "maps", "guList", "hrefMaps"};
    IZXmlElement* list = message->FirstChildElement(kLists[kind]);
    for (IZXmlElement* item = list ? list->FirstChildElement() : nullptr; item; item = item->NextSiblingElement()) {
        const std::string key = RowKey(item, kind);
        // The walk outlives the page while the taken set covers this page alone, so a row held
        // from an earlier page is refused here and stays out of the set.
        if (!key.empty() && walk.NoteRow(key)) taken.insert(key);
    }
    return !taken.empty();
}

// An element placed on the map of `node` at (x, y).
MapElementPlacement NewPlacement(const MapTreeNode& node, const char* id, const char* name, const char* x,
                                 const char* y) {
    // Fills what GUs and hot spots share. The caller still sets kind and online, and for a GU
    // elementDomain. The map is named by its id in the tree, not by its CMS object id, and atof
    // turns text that is no number into 0.
    MapElementPlacement element;
    element.id = id;
    element.name = name;
    element.domainId = Text(node.info.domainId);
    element.domainPath = Text(node.info.domainPath);
    element.x = std::atof(x);
    element.y = std::atof(y);
    element.mapNodeId = node.info.nodeId;
    return element;
}

}  // namespace

// Null, with *document null too, when there is no command channel or parser. Otherwise the caller
// has the document to own until it hands it to Exchange or a ZXmlPtr.
IZXmlElement* CEMapConfig::NewRequest(const char* type, IZXmlDocument** document) {
    *document = nullptr;
    if (!m_session.command || !m_parser) return nullptr;
    return m_parser->CreateMessage(document, type);
}

// Uses the parser unchecked, so call it only after NewRequest has returned an element, which
// proves there is one.
void CEMapConfig::AddText(IZXmlElement* parent, const char* name, const std::string& text) {
    m_parser->AddChildText(parent, name, text.c_str());
}

// The path is the chain of domain ids joined by backslashes, as QueryChildDomainPage builds it; it
// is split here because the route is sent as a list.
void CEMapConfig::AddDomainRoute(IZXmlElement* request, const MapTreeNode& node) {
    std::vector<std::string> route;
    SplitBackslashList(route, Text(node.info.domainPath));
    AddCmsDomainRoute(*m_parser, request, Text(node.info.domainId), route);
}

// Takes over the request on every path. The caller must own *answer even when the result is null,
// since a refused reply is handed out as well, and must keep it while reading, because the
// returned element lies inside it.
IZXmlElement* CEMapConfig::Exchange(IZXmlDocument* request, const char* debugName, IZXmlDocument** answer) {
    *answer = nullptr;
    ZXmlPtr<IZXmlDocument> owned(request);
    if (!m_session.command || !request) return nullptr;
    SaveCmsDebugCopy(request, std::string(debugName) + "_S.xml");
    ZXmlPtr<IZXmlDocument> reply;
    // Held in a local because the object itself may be gone after the wait, and its members with
    // it; a weak reference does not keep it alive.
    const std::weak_ptr<char> alive = m_lifetime;
    // Numbered by the library's allocator: a worker's object asks on the same channel.
    const int result = RequestOnChannel(*m_session.command, owned, reply, kRequestTimeoutMs);
    // Must come before any use of a member, such as m_parser below; *answer stays null and the
    // reply is freed with its local owner.
    if (alive.expired()) return nullptr;  // closed during the wait: nothing of this object is touched
    *answer = reply.release();
    if (result != 0 || !*answer) return nullptr;
    SaveCmsDebugCopy(*answer, std::string(debugName) + ".xml");
    IZXmlElement* message = (*answer)->FirstChildElement("message");
    if (!message || m_parser->GetChildInt(message, "resultCode") != 0) return nullptr;
    return message;
}

// Asks for a single row with area id -1 and turns the given node itself into that area, instead of
// adding a child. The node is written only once all five fields are found, so a failed or partial
// answer leaves it as it was.
bool CEMapConfig::QueryTopArea(MapTreeNode& node) {
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetDefenceArea", &request);
    if (!root) return false;
    AddText(root, "sessionId", m_session.sessionId);
    AddText(root, "pageSize", "1");
    AddText(root, "startRow", "0");
    AddText(root, "areaId", "-1");
    AddDomainRoute(root, node);
    IZXmlDocument* reply = nullptr;
    IZXmlElement* message = Exchange(request, "GetDefenceArea", &reply);
    // Owns the reply whether or not Exchange accepted it; the pointers read below point into it,
    // so it must live until the end of the function.
    ZXmlPtr<IZXmlDocument> answer(reply);
    IZXmlElement* list = message ? message->FirstChildElement("areaList") : nullptr;
    IZXmlElement* area = list ? list->FirstChildElement("area") : nullptr;
    const char* id = ChildText(area, "id");
    const char* name = ChildText(area, "name");
    const char* isActive = ChildText(area, "isActive");
    // defenceEnable and policy must be present for the row to count, but their values are not
    // kept.
    if (!id || !name || !isActive || !ChildText(area, "defenceEnable") || !ChildText(area, "policy")) return false;
    node.info.objectId = StrToInt(id);
    node.info.kind = kMapNodeArea;
    node.info.active = StrToInt(isActive);
    Put(node.info.name, name);
    return true;
}

// Runs one page: looks the node up, sends the request, finds the node again after the wait, then
// passes on the new rows. False means the page failed; true may also mean it brought nothing new.
bool CEMapConfig::QueryPage(uint32_t nodeId, MapPageKind kind, CPageWalk& walk, long& total) {
    static const char* const kTypes[] = {"GetDefenceArea", "GetDefenceMap", "GetDefenceGu", "GetMapHref"};
    // Keeps kind inside the tables it indexes here, in RowKey and in NoteRows.
    if (kind < kPageAreas || kind > kPageHotspots) return false;
    // This pointer, and the reference made from it, hold only until Exchange waits; after that
    // only the node found again may be used.
    const MapTreeNode* asked = FindNode(nodeId);
    if (!asked) return false;
    const MapTreeNode& node = *asked;
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest(kTypes[kind], &request);
    if (!root) return false;
    AddText(root, "sessionId", m_session.sessionId);
    AddText(root, "pageSize", IntToStr(kPageRows));
    AddText(root, "startRow", IntToStr(walk.NextRow()));
    const std::string objectId = IntToStr(node.info.objectId);
    // The same object id goes out under the name each query expects: for object 12 a map page
    // sends defenceId 12, a GU or hot-spot page mapId 12.
    if (kind == kPageAreas) AddText(root, "areaId", objectId);
    if (kind == kPageMaps) AddText(root, "defenceId", objectId);
    if (kind == kPageGus || kind == kPageHotspots) AddText(root, "mapId", objectId);
    AddDomainRoute(root, node);
    IZXmlDocument* reply = nullptr;
    // Both are noted before the wait, so that a model freed or an object destroyed meanwhile shows
    // up as a difference afterwards.
    const uint64_t model = m_modelSerial;
    const std::weak_ptr<char> alive = m_lifetime;
    IZXmlElement* message = Exchange(request, kTypes[kind], &reply);
    ZXmlPtr<IZXmlDocument> answer(reply);
    if (!message || alive.expired()) return false;
    // The wait may have freed the node: its rows go to it only when it is still there.
    MapTreeNode* found = FindNodeOfModel(nodeId, model);
    if (!found) return false;
    // Read before the rows are noted, so the total reaches the caller even from a page with no new
    // rows.
    ReadCount(message, total);
    std::set<std::string> taken;
    // The CMS did answer, so this is no failure; there is just nothing to add.
    if (!NoteRows(message, kind, walk, taken)) return true;
    switch (kind) {
    case kPageAreas:
        return ReadAreaPage(*found, message, taken);
    case kPageMaps:
        return ReadMapPage(*found, message, taken);
    case kPageGus:
        return ReadGuPage(*found, message, taken);
    case kPageHotspots:
        return ReadHotspotPage(*found, message, taken);
    }
    return false;
}

bool CEMapConfig::ReadAreaPage(MapTreeNode& node, IZXmlElement* message, std::set<std::string>& taken) {
    // The order of the names fixes the row indices below: row[0] is the id, row[1] the name,
    // row[2] isActive.
    ForEachXmlRow(message->FirstChildElement("areaList"), "area", {"id", "name", "isActive", "defenceEnable", "policy"},
                  [&](IZXmlElement*, const auto& row) {
                      // Held already, past the level's cap, or twice on the page.
                      if (taken.erase(row[0]) == 0) return;
                      std::unique_ptr<MapTreeNode> area = NewNode(kMapNodeArea, &node);
                      area->info.objectId = StrToInt(row[0]);
                      area->info.active = StrToInt(row[2]);
                      Put(area->info.name, row[1]);
                      area->parent = &node;
                      // The children list owns the new node, while its parent pointer only refers
                      // back.
                      node.children.push_back(std::move(area));
                  });
    return true;
}

bool CEMapConfig::ReadMapPage(MapTreeNode& node, IZXmlElement* message, std::set<std::string>& taken) {
    // Stands once in the message, beside the list, and is copied to each map added from this page.
    const char* ftpIp = ChildText(message, "ftpIp");
    const int incomplete = ForEachXmlRow(message->FirstChildElement("maps"), "map", {"id", "name", "location"},
                                         [&](IZXmlElement*, const auto& row) {
                                             // Erasing lets each id through once: with 3 and 4
                                             // taken and rows 3, 4, 3, the last row finds nothing
                                             // and is dropped.
                                             if (taken.erase(row[0]) == 0) return;
                                             std::unique_ptr<MapTreeNode> map = NewNode(kMapNodeMap, &node);
                                             map->info.objectId = StrToInt(row[0]);
                                             Put(map->info.name, row[1]);
                                             Put(map->info.location, row[2]);
                                             Put(map->info.ftpIp, ftpIp);
                                             map->parent = &node;
                                             node.children.push_back(std::move(map));
                                         });
    // Incomplete rows are only logged, one line each; the page still succeeds with the rest.
    for (int i = 0; i < incomplete; ++i) DebugPrintf("zevo emap add map info error");
    return true;
}

// Adds no tree nodes: each GU becomes a placement handed to Place, which fills the list being read
// apart or calls AddElement.
bool CEMapConfig::ReadGuPage(MapTreeNode& node, IZXmlElement* message, std::set<std::string>& taken) {
    static const char* const kFields[] = {"guId", "guType", "guName", "guDomain", "coordinateX", "coordinateY"};
    ForEachXmlRow(message->FirstChildElement("guList"), "gu", kFields, [&](IZXmlElement* item, const auto& row) {
        // Held already, past the map's cap, or twice on the page.
        if (taken.erase(row[0]) == 0) return;
        MapElementPlacement element = NewPlacement(node, row[0], row[2], row[4], row[5]);
        // Type 0 is placed as video, any other number as an alarm.
        element.kind = StrToInt(row[1]) != 0 ? kPlaceAlarm : kPlaceVideo;
        // The GU's own domain, kept apart from domainId, which NewPlacement took from the map's
        // node.
        element.elementDomain = row[3];
        const char* online = ChildText(item, "puOnlineState");
        // Read outside kFields because it may be missing; a GU without it counts as on line (1).
        element.online = online ? std::atoi(online) : 1;
        Place(element);
    });
    return true;
}

bool CEMapConfig::ReadHotspotPage(MapTreeNode& node, IZXmlElement* message, std::set<std::string>& taken) {
    static const char* const kFields[] = {"id", "name", "location", "coordinateX", "coordinateY"};
    const int incomplete = ForEachXmlRow(
        message->FirstChildElement("hrefMaps"), nullptr, kFields, [&](IZXmlElement* item, const auto& row) {
            // Must go through RowKey: the set holds keys with coordinates, so the bare id in
            // row[0] would match none and every hot spot would be dropped.
            if (taken.erase(RowKey(item, kPageHotspots)) == 0) return;
            MapElementPlacement element = NewPlacement(node, row[0], row[1], row[3], row[4]);
            element.kind = kPlaceHotspot;
            element.online = 1;
            Place(element);
        });
    for (int i = 0; i < incomplete; ++i) DebugPrintf("zevo emap get hotspot error");
    return true;
}

// Does its own exchange instead of using Exchange, because the caller needs to tell a failed
// request, no answer, a refusal and a vanished node apart. Those are negative; otherwise the
// result is the row count the list states. total is set only on that last path.
int CEMapConfig::QueryChildDomainPage(uint32_t nodeId, CPageWalk& walk, long& total) {
    const MapTreeNode* asked = FindNode(nodeId);
    if (!asked) return kDomainPageGone;
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetChildDomain", &request);
    if (!root) return kDomainPageFailed;
    AddText(root, "sessionId", m_session.sessionId);
    // The login domain, whichever node is asked about; the asked domain goes into the route below.
    AddText(root, "cuDomain", m_session.domainId);
    AddText(root, "username", AnsiToUtf8(m_loginUser));
    AddDomainRoute(root, *asked);
    AddText(root, "pageSize", IntToStr(kDomainPageRows));
    AddText(root, "startRow", IntToStr(walk.NextRow()));
    ZXmlPtr<IZXmlDocument> owned(request);
    SaveCmsDebugCopy(request, "GetChildDomain_S.xml");
    ZXmlPtr<IZXmlDocument> answer;
    const uint64_t model = m_modelSerial;
    const std::weak_ptr<char> alive = m_lifetime;
    const int result = RequestOnChannel(*m_session.command, owned, answer, kRequestTimeoutMs);
    IZXmlDocument* reply = answer.get();
    // The order matters: first the object, then the node, and only then the request's result, so a
    // node that went is reported as gone even when the request failed too.
    if (alive.expired()) return kDomainPageGone;  // closed during the wait
    // The wait may have freed the node: its children go to it only when it is still there.
    MapTreeNode* found = FindNodeOfModel(nodeId, model);
    if (!found) return kDomainPageGone;
    MapTreeNode& node = *found;
    if (result != 0) return kDomainPageFailed;
    if (!reply) return kDomainPageNoAnswer;
    SaveCmsDebugCopy(reply, "GetChildDomain.xml");
    IZXmlElement* message = reply->FirstChildElement("message");
    if (!message || m_parser->GetChildInt(message, "resultCode") != 0) return kDomainPageRefused;
    const char* count = ChildText(message, "count");
    IZXmlElement* list = message->FirstChildElement("childDomainList");
    const char* listCount = list ? list->GetAttribute("count") : nullptr;
    // Two different counts, both required: the message's is the total for the whole walk, the
    // list's belongs to this page.
    if (!count || !listCount) return kDomainPageRefused;
    total = StrToInt(count);
    const std::string parentPath = Text(node.info.domainPath);
    static const char* const kFields[] = {"id", "name", "authStatus", "childStatus"};
    ForEachXmlRow(list, "childDomain", kFields, [&](IZXmlElement*, const auto& row) {
        const char* id = row[0];
        // A domain the walk already holds (a CMS that ignores startRow) is not added twice.
        if (!walk.NoteRow(id)) return;
        std::unique_ptr<MapTreeNode> domain = NewNode(kMapNodeDomain, nullptr);
        // Active only when both states are non-zero: 1 and 1 give 1, 1 and 0 give 0.
        domain->info.active = StrToInt(row[2]) != 0 && StrToInt(row[3]) != 0 ? 1 : 0;
        Put(domain->info.domainId, id);
        // Under a parent with path "A", domain "B" gets "A\B"; under a parent with an empty path
        // it gets just "B", with no leading backslash.
        Put(domain->info.domainPath, (parentPath.empty() ? std::string() : parentPath + "\\") + id);
        Put(domain->info.name, row[1]);
        domain->parent = &node;
        node.children.push_back(std::move(domain));
    });
    // The count the list states, not the nodes added: rows skipped as already held do not lower
    // it.
    return static_cast<int>(std::atol(listCount));
}
