// The model's CMS requests: one page at a time, the answers turned into nodes
// or map elements.
#include <cstdlib>
#include <cstring>

#include "command/CmsDebugCopy.h"
#include "command/IZevoCommand.h"
#include "common/DebugPrintf.h"
#include "common/PageWalk.h"
#include "common/StringUtil.h"
#include "plugins/emap/models/CEMapConfig.h"
#include "plugins/emap/models/XmlFields.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

using emapxml::ChildText;
using emapxml::Put;
using emapxml::Text;

namespace {

// Reads the answer's "count" into total when present.
void ReadCount(IZXmlElement* message, long& total) {
    if (const char* count = ChildText(message, "count")) total = StrToInt(count);
}

// Notes the page's rows with the walk by their ids; false when none is new (a
// CMS that ignores startRow), and then the page is not read again.
bool NoteRows(IZXmlElement* message, MapPageKind kind, CPageWalk& walk) {
    static const char* const kLists[] = {"areaList", "maps", "guList", "hrefMaps"};
    static const char* const kKeys[] = {"id", "id", "guId", "id"};
    IZXmlElement* list = message->FirstChildElement(kLists[kind]);
    bool fresh = false;
    for (IZXmlElement* item = list ? list->FirstChildElement() : nullptr; item; item = item->NextSiblingElement())
        if (const char* key = ChildText(item, kKeys[kind])) fresh = walk.NoteRow(key) || fresh;
    return fresh;
}

}  // namespace

IZXmlElement* CEMapConfig::NewRequest(const char* type, IZXmlDocument** document) {
    *document = nullptr;
    if (!m_command || !m_parser) return nullptr;
    return m_parser->CreateMessage(document, type);
}

void CEMapConfig::AddText(IZXmlElement* parent, const char* name, const std::string& text) {
    m_parser->AddChildText(parent, name, text.c_str());
}

void CEMapConfig::AddDomainRoute(IZXmlElement* request, const MapTreeNode& node) {
    AddText(request, "domainId", Text(node.info.domainId));
    IZXmlElement* domainNode = m_parser->AddChildText(request, "domainNode", "");
    if (!domainNode) return;
    std::vector<std::string> parts;
    const std::string path = Text(node.info.domainPath);
    if (!path.empty()) SplitBackslashList(parts, path);
    for (const std::string& part : parts) AddText(domainNode, "id", part);
    domainNode->SetAttribute("count", IntToStr(static_cast<int32_t>(parts.size())).c_str());
}

IZXmlElement* CEMapConfig::Exchange(IZXmlDocument* request, const char* debugName, IZXmlDocument** answer) {
    *answer = nullptr;
    ZXmlPtr<IZXmlDocument> owned(request);
    if (!m_command || !request) return nullptr;
    SaveCmsDebugCopy(request, std::string(debugName) + "_S.xml");
    const int sequence = m_requestIds.AllocId();
    IZXmlDocument* reply = nullptr;
    const std::weak_ptr<char> alive = m_lifetime;
    const int result = m_command->Request(sequence, request, &reply, kRequestTimeoutMs);
    if (result != ZEVO_CMD_NOT_CONNECTED && result != ZEVO_CMD_NO_TYPE) owned.release();  // the channel's now
    if (alive.expired()) {  // closed during the wait: nothing of this object is touched
        ZXmlPtr<IZXmlDocument> dropped(reply);
        return nullptr;
    }
    m_requestIds.FreeId(sequence);
    *answer = reply;
    if (result != 0 || !reply) return nullptr;
    SaveCmsDebugCopy(reply, std::string(debugName) + ".xml");
    IZXmlElement* message = reply->FirstChildElement("message");
    if (!message || m_parser->GetChildInt(message, "resultCode") != 0) return nullptr;
    return message;
}

bool CEMapConfig::QueryTopArea(MapTreeNode& node) {
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetDefenceArea", &request);
    if (!root) return false;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "pageSize", "1");
    AddText(root, "startRow", "0");
    AddText(root, "areaId", "-1");
    AddDomainRoute(root, node);
    IZXmlDocument* reply = nullptr;
    IZXmlElement* message = Exchange(request, "GetDefenceArea", &reply);
    ZXmlPtr<IZXmlDocument> answer(reply);
    IZXmlElement* list = message ? message->FirstChildElement("areaList") : nullptr;
    IZXmlElement* area = list ? list->FirstChildElement("area") : nullptr;
    const char* id = ChildText(area, "id");
    const char* name = ChildText(area, "name");
    const char* isActive = ChildText(area, "isActive");
    if (!id || !name || !isActive || !ChildText(area, "defenceEnable") || !ChildText(area, "policy")) return false;
    node.info.objectId = StrToInt(id);
    node.info.kind = kMapNodeArea;
    node.info.active = StrToInt(isActive);
    Put(node.info.name, name);
    return true;
}

bool CEMapConfig::QueryPage(uint32_t nodeId, MapPageKind kind, CPageWalk& walk, long& total) {
    static const char* const kTypes[] = {"GetDefenceArea", "GetDefenceMap", "GetDefenceGu", "GetMapHref"};
    if (kind < kPageAreas || kind > kPageHotspots) return false;
    const MapTreeNode* asked = FindNode(nodeId);
    if (!asked) return false;
    const MapTreeNode& node = *asked;
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest(kTypes[kind], &request);
    if (!root) return false;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "pageSize", IntToStr(kPageRows));
    AddText(root, "startRow", IntToStr(walk.NextRow()));
    const std::string objectId = IntToStr(node.info.objectId);
    if (kind == kPageAreas) AddText(root, "areaId", objectId);
    if (kind == kPageMaps) AddText(root, "defenceId", objectId);
    if (kind == kPageGus || kind == kPageHotspots) AddText(root, "mapId", objectId);
    AddDomainRoute(root, node);
    IZXmlDocument* reply = nullptr;
    const uint64_t model = m_modelSerial;
    const std::weak_ptr<char> alive = m_lifetime;
    IZXmlElement* message = Exchange(request, kTypes[kind], &reply);
    ZXmlPtr<IZXmlDocument> answer(reply);
    if (!message || alive.expired()) return false;
    // The wait may have freed the node: its rows go to it only when it is still there.
    MapTreeNode* found = FindNodeOfModel(nodeId, model);
    if (!found) return false;
    ReadCount(message, total);
    if (!NoteRows(message, kind, walk)) return true;
    switch (kind) {
    case kPageAreas:
        return ReadAreaPage(*found, message);
    case kPageMaps:
        return ReadMapPage(*found, message);
    case kPageGus:
        return ReadGuPage(*found, message);
    case kPageHotspots:
        return ReadHotspotPage(*found, message);
    }
    return false;
}

bool CEMapConfig::ReadAreaPage(MapTreeNode& node, IZXmlElement* message) {
    IZXmlElement* list = message->FirstChildElement("areaList");
    for (IZXmlElement* item = list ? list->FirstChildElement("area") : nullptr; item;
         item = item->NextSiblingElement()) {
        const char* id = ChildText(item, "id");
        const char* name = ChildText(item, "name");
        const char* isActive = ChildText(item, "isActive");
        if (!id || !name || !isActive || !ChildText(item, "defenceEnable") || !ChildText(item, "policy")) continue;
        std::unique_ptr<MapTreeNode> area = NewNode(kMapNodeArea, &node);
        area->info.objectId = StrToInt(id);
        area->info.active = StrToInt(isActive);
        Put(area->info.name, name);
        area->parent = &node;
        node.children.push_back(std::move(area));
    }
    return true;
}

bool CEMapConfig::ReadMapPage(MapTreeNode& node, IZXmlElement* message) {
    const char* ftpIp = ChildText(message, "ftpIp");
    IZXmlElement* list = message->FirstChildElement("maps");
    for (IZXmlElement* item = list ? list->FirstChildElement("map") : nullptr; item;
         item = item->NextSiblingElement()) {
        const char* id = ChildText(item, "id");
        const char* name = ChildText(item, "name");
        const char* location = ChildText(item, "location");
        if (!id || !name || !location) {
            DebugPrintf("zevo emap add map info error");
            continue;
        }
        std::unique_ptr<MapTreeNode> map = NewNode(kMapNodeMap, &node);
        map->info.objectId = StrToInt(id);
        Put(map->info.name, name);
        Put(map->info.location, location);
        Put(map->info.ftpIp, ftpIp);
        map->parent = &node;
        node.children.push_back(std::move(map));
    }
    return true;
}

bool CEMapConfig::ReadGuPage(MapTreeNode& node, IZXmlElement* message) {
    IZXmlElement* list = message->FirstChildElement("guList");
    for (IZXmlElement* item = list ? list->FirstChildElement("gu") : nullptr; item; item = item->NextSiblingElement()) {
        const char* guId = ChildText(item, "guId");
        const char* guType = ChildText(item, "guType");
        const char* guName = ChildText(item, "guName");
        const char* guDomain = ChildText(item, "guDomain");
        const char* x = ChildText(item, "coordinateX");
        const char* y = ChildText(item, "coordinateY");
        if (!guId || !guType || !guName || !guDomain || !x || !y) continue;
        MapElementPlacement element;
        element.kind = StrToInt(guType) != 0 ? kPlaceAlarm : kPlaceVideo;
        element.id = guId;
        element.name = guName;
        element.domainId = Text(node.info.domainId);
        element.domainPath = Text(node.info.domainPath);
        element.elementDomain = guDomain;
        element.x = std::atof(x);
        element.y = std::atof(y);
        const char* online = ChildText(item, "puOnlineState");
        element.online = online ? std::atoi(online) : 1;
        element.mapNodeId = node.info.nodeId;
        AddElement(element);
    }
    return true;
}

bool CEMapConfig::ReadHotspotPage(MapTreeNode& node, IZXmlElement* message) {
    IZXmlElement* list = message->FirstChildElement("hrefMaps");
    for (IZXmlElement* item = list ? list->FirstChildElement() : nullptr; item; item = item->NextSiblingElement()) {
        const char* id = ChildText(item, "id");
        const char* name = ChildText(item, "name");
        const char* x = ChildText(item, "coordinateX");
        const char* y = ChildText(item, "coordinateY");
        if (!id || !name || !ChildText(item, "location") || !x || !y) {
            DebugPrintf("zevo emap get hotspot error");
            continue;
        }
        MapElementPlacement element;
        element.kind = kPlaceHotspot;
        element.id = id;
        element.name = name;
        element.domainId = Text(node.info.domainId);
        element.domainPath = Text(node.info.domainPath);
        element.x = std::atof(x);
        element.y = std::atof(y);
        element.online = 1;
        element.mapNodeId = node.info.nodeId;
        AddElement(element);
    }
    return true;
}

int CEMapConfig::QueryChildDomainPage(uint32_t nodeId, CPageWalk& walk, long& total) {
    const MapTreeNode* asked = FindNode(nodeId);
    if (!asked) return kDomainPageGone;
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetChildDomain", &request);
    if (!root) return kDomainPageFailed;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "cuDomain", m_domainId);
    AddText(root, "username", AnsiToUtf8(m_loginUser));
    AddDomainRoute(root, *asked);
    AddText(root, "pageSize", IntToStr(kDomainPageRows));
    AddText(root, "startRow", IntToStr(walk.NextRow()));
    ZXmlPtr<IZXmlDocument> owned(request);
    SaveCmsDebugCopy(request, "GetChildDomain_S.xml");
    const int sequence = m_requestIds.AllocId();
    IZXmlDocument* reply = nullptr;
    const uint64_t model = m_modelSerial;
    const std::weak_ptr<char> alive = m_lifetime;
    const int result = m_command->Request(sequence, request, &reply, kRequestTimeoutMs);
    if (result != ZEVO_CMD_NOT_CONNECTED && result != ZEVO_CMD_NO_TYPE) owned.release();
    ZXmlPtr<IZXmlDocument> answer(reply);
    if (alive.expired()) return kDomainPageGone;  // closed during the wait
    m_requestIds.FreeId(sequence);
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
    if (!count || !listCount) return kDomainPageRefused;
    total = StrToInt(count);
    const std::string parentPath = Text(node.info.domainPath);
    for (IZXmlElement* item = list->FirstChildElement("childDomain"); item; item = item->NextSiblingElement()) {
        const char* id = ChildText(item, "id");
        const char* name = ChildText(item, "name");
        const char* auth = ChildText(item, "authStatus");
        const char* online = ChildText(item, "childStatus");
        // A domain the walk already holds (a CMS that ignores startRow) is not added twice.
        if (!id || !name || !auth || !online || !walk.NoteRow(id)) continue;
        std::unique_ptr<MapTreeNode> domain = NewNode(kMapNodeDomain, nullptr);
        domain->info.active = StrToInt(auth) != 0 && StrToInt(online) != 0 ? 1 : 0;
        Put(domain->info.domainId, id);
        Put(domain->info.domainPath, (parentPath.empty() ? std::string() : parentPath + "\\") + id);
        Put(domain->info.name, name);
        domain->parent = &node;
        node.children.push_back(std::move(domain));
    }
    return static_cast<int>(std::atol(listCount));
}
