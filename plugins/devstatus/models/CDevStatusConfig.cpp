/*
 * Asks the CMS for the region tree, the devices of an area and its contact record, and turns the
 * XML answers into records. Lists come in pages: LoadPages repeats a page function, which sends
 * its request through Exchange and reports its rows, until the page walk ends. A tree level is
 * collected in a RegionLevel first and enters m_tree only in AdoptLevel. The object may be
 * destroyed or its tree replaced while a request waits, so m_lifetime and m_treeSerial are noted
 * before the wait and compared after it.
 */
#include "plugins/devstatus/models/CDevStatusConfig.h"

#include <cstdio>

#include "command/ChannelRequest.h"
#include "command/IZevoCommand.h"
#include "common/LogWrite.h"
#include "common/PageWalk.h"
#include "common/StringUtil.h"
#include "plugins/devstatus/models/DeviceKind.h"
#include "plugins/kit/CmsDomainRoute.h"
#include "xml/IZXmlDocument.h"
#include "xml/IZXmlElement.h"
#include "xml/IZXmlParser.h"

namespace {

constexpr int kPageRows = 50;

// The text of the named child ("" for an empty one), or null when there is no such child.
const char* ChildText(IZXmlElement* parent, const char* name) {
    // A null parent gives null as well, so callers may pass in the result of a failed Exchange or
    // a missing list without testing it first.
    IZXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    if (!child) return nullptr;
    const char* text = child->GetText();
    return text ? text : "";
}

// A decimal number; `fallback` when the text is missing or not a number.
long ReadNumber(const char* text, long fallback) {
    // Leading digits are enough: "12abc" reads as 12, while "abc" gives the fallback.
    long value = 0;
    return text && std::sscanf(text, "%ld", &value) == 1 ? value : fallback;
}

}  // namespace

CDevStatusConfig::CDevStatusConfig() : m_parser(ZevoCreateParser()) {}

CDevStatusConfig::~CDevStatusConfig() = default;

void CDevStatusConfig::Init(IZevoCommand* command, const std::string& sessionId, const std::string& domainId,
                            const std::string& domainName, const std::string& loginUser) {
    SetSession(command, sessionId, domainId, domainName, loginUser);
    // Nothing may follow this call here: the object can be gone when its waits end. A root level
    // that cannot be read leaves the session set and the root node in place.
    LoadRoot();
}

void CDevStatusConfig::SetSession(IZevoCommand* command, const std::string& sessionId, const std::string& domainId,
                                  const std::string& domainName, const std::string& loginUser) {
    m_command = command;
    m_sessionId = sessionId;
    m_domainId = domainId;
    m_domainName = domainName;
    // Each login names its own user: a later login as someone else must not ask as the first.
    m_loginUser = CutToField(loginUser, kNameWidth);
    // Raises the tree serial too, so an answer still awaited for the earlier session is dropped
    // when it arrives.
    ResetRoot();
}

// Leaves the tree and its serial alone. The domain and user strings also keep their old values,
// and GetChildDomainPage sends them; the overload below copies them from a session as well.
void CDevStatusConfig::AttachForLists(IZevoCommand* command, const std::string& sessionId, std::function<bool()> stop) {
    m_command = command;
    m_sessionId = sessionId;
    m_stop = std::move(stop);
}

void CDevStatusConfig::AttachForLists(const CDevStatusConfig& session, std::function<bool()> stop) {
    AttachForLists(session.m_command, session.m_sessionId, std::move(stop));
    m_domainId = session.m_domainId;
    m_domainName = session.m_domainName;
    m_loginUser = session.m_loginUser;
}

// The root has an empty route, so the route of a domain directly below it starts with that
// domain's own id. It is marked online because ReadLevel asks nothing about an offline domain. The
// serial goes up with each new root, which is how a read begun for an earlier tree notices that it
// is out of date.
RegionNode CDevStatusConfig::ResetRoot() {
    RegionNode root;
    root.nodeId = 1;
    root.kind = kRegionDomain;
    root.online = 1;
    root.domainId = CutToField(m_domainId, kDomainIdWidth);
    root.name = CutToField(m_domainName, kNameWidth);
    ++m_treeSerial;
    m_tree.SetRoot(root);
    return root;
}

bool CDevStatusConfig::LoadRoot() {
    const RegionNode root = ResetRoot();
    // Both are locals because the object may be destroyed during the read. The test after it asks
    // `alive` first, since comparing the serial already reads a member.
    const std::weak_ptr<char> alive = m_lifetime;
    const uint64_t tree = m_treeSerial;
    RegionLevel level = ReadLevel(root, true);
    // Closed, or a new tree built, during the waits: the level belongs to nothing shown.
    if (alive.expired() || tree != m_treeSerial) return false;
    AdoptLevel(root.nodeId, level);
    return level.rootAreaRead;
}

// Reads a level only while the tree holds no children for the node; later calls return the ones it
// has. A level that came back empty is therefore asked for again at the next call.
std::vector<RegionNode> CDevStatusConfig::LoadChildNodes(const RegionNode& node) {
    const RegionNode* found = m_tree.Find(node.nodeId);
    if (!found) return {};
    std::vector<RegionNode> children = m_tree.Children(node.nodeId);
    if (!children.empty()) return children;
    // A copy, because `found` points into the tree, which may be replaced while ReadLevel waits.
    const RegionNode current = *found;
    const std::weak_ptr<char> alive = m_lifetime;
    const uint64_t tree = m_treeSerial;
    RegionLevel level = ReadLevel(current, false);
    if (alive.expired() || tree != m_treeSerial) return {};
    AdoptLevel(current.nodeId, level);
    return m_tree.Children(node.nodeId);
}

RegionLevel CDevStatusConfig::ReadLevel(const RegionNode& node, bool rootDomain) {
    RegionLevel level;
    if (node.kind == kRegionDomain) {
        // An offline domain is not asked: its level stays empty and is not marked incomplete here.
        if (node.online == 0) return level;
        level.rootAreaRead = !Stopped() && GetRootArea(node, level.children);
        // Our own domain without its root area is the root alone.
        if (rootDomain && !level.rootAreaRead) {
            level.outcome.incomplete = true;
            return level;
        }
        // The root area takes one place of the level.
        const long long areas = static_cast<long long>(level.children.size());
        level.outcome = LoadPages(
            [&](CPageWalk& walk) { return GetChildDomainPage(node, walk, level.children); }, kRegionLevelCap - areas);
        // The root area did not come through the walk, so it is added by hand. With the root area
        // read and 50 child domains announced, the walk's cap is kRegionLevelCap - 1 and the
        // announced figure becomes 51, which then compares with `held`.
        level.outcome.announced += areas;
        // Another domain without its root area still gets its child domains, but the level counts
        // as incomplete.
        if (!level.rootAreaRead) level.outcome.incomplete = true;
    } else if (node.kind == kRegionArea) {
        level.outcome =
            LoadPages([&](CPageWalk& walk) { return GetAreaPage(node, walk, level.children); }, kRegionLevelCap);
    }
    // Counted from the list itself, so it includes the root area and leaves out rows that were
    // skipped as unusable.
    level.outcome.held = static_cast<long long>(level.children.size());
    return level;
}

// Node ids are given out here, as the children enter the tree; ReadLevel assigns none. A parent
// that is gone or already has children refuses the level, so when two reads of the same level
// overlap, the later one does not insert the children twice.
bool CDevStatusConfig::AdoptLevel(int parentId, RegionLevel& level) {
    const RegionNode* parent = m_tree.Find(parentId);
    if (!parent || !m_tree.Children(parentId).empty()) return false;
    for (RegionNode& child : level.children) {
        child.nodeId = NextNodeId();
        m_tree.Insert(child, parentId);
    }
    return true;
}

bool CDevStatusConfig::GetNodeInfo(int nodeId, RegionNode& record) const {
    const RegionNode* found = m_tree.Find(nodeId);
    if (!found) return false;
    record = *found;
    return true;
}

// Appends to `devices` and adds to `online` without clearing either, so the caller starts with an
// empty list and 0. Pages read before a failure stay in the list even when the answer is
// kDevicesFailed, which stands for every incomplete read. Without a valid area id `outcome` is not
// written.
int CDevStatusConfig::LoadAreaDevices(std::vector<DeviceRecord>& devices, int& online, const RegionNode& area,
                                      PageWalkOutcome* outcome) {
    if (area.areaId <= 0) return kDevicesNoArea;
    // Numbering restarts with each load and runs on across its pages: after 50 devices kept from
    // the first page, the next one gets 51.
    m_deviceSeq = 0;
    const PageWalkOutcome read =
        LoadPages([&](CPageWalk& walk) { return GetAreaDevicePage(area, walk, devices, online); }, kAreaDeviceCap);
    if (outcome) *outcome = read;
    return read.incomplete ? kDevicesFailed : kDevicesLoaded;
}

// Calls `page` until the walk has had enough. A negative row count marks a failed page, which is
// why the page functions set rows to 0 only once the answer has the parts they need; a page with 0
// rows is still a good one.
template <class Page>
PageWalkOutcome CDevStatusConfig::LoadPages(Page page, long long cap) {
    // The CMS's count never drives the pages alone, nor past the list's cap: see CPageWalk.
    CPageWalk walk(kPageRows, cap);
    PageResult result;
    bool more = true;
    while (more) {
        // A load that is no longer wanted ends between pages, incomplete.
        const bool stopped = Stopped();
        if (!stopped) result = page(walk);
        more = walk.EndPage(!stopped && result.rows >= 0, result.rows, result.total);
    }
    if (walk.Incomplete())
        LogWrite("device status: a list stopped after %d pages and %lld rows of %lld announced%s; it is incomplete",
                 walk.Pages(), walk.HeldRows(), walk.Announced(), walk.Cut() ? " (its cap)" : "");
    return walk.Outcome();
}

// The returned element is part of the document that `request` now holds, so the caller keeps
// `request` until the message is sent.
IZXmlElement* CDevStatusConfig::NewRequest(const char* type, ZXmlPtr<IZXmlDocument>& request) {
    if (!m_parser) return nullptr;
    IZXmlDocument* document = nullptr;
    IZXmlElement* message = m_parser->CreateMessage(&document, type);
    request.reset(document);
    return message;
}

// Uses m_parser without a test: call it only after NewRequest returned a message, which shows that
// there is a parser.
void CDevStatusConfig::AddText(IZXmlElement* parent, const char* name, const std::string& text) {
    m_parser->AddChildText(parent, name, text.c_str());
}

void CDevStatusConfig::AddDomainRoute(IZXmlElement* message, const RegionNode& node) {
    // The route is one string with backslashes between the ids, as GetChildDomainPage builds it:
    // domain 3000 below domain 2000 has the route 2000\3000, which splits into two ids.
    std::vector<std::string> route;
    SplitBackslashList(route, node.domainRoute);
    for (std::string& id : route) id = AnsiToUtf8(id);
    AddCmsDomainRoute(*m_parser, message, AnsiToUtf8(node.domainId), route);
}

// `failure` is set ahead of each check, so every early return leaves the code of the stage it
// reached: kAreaInfoFailed for no channel, a failed request or a replaced tree, kAreaInfoNoAnswer
// for a missing document, kAreaInfoUnusable for a bad one. On success it still holds
// kAreaInfoUnusable, so callers must test the pointer, not the code. The message lies inside
// `answer`, which has to outlive its use.
IZXmlElement* CDevStatusConfig::Exchange(ZXmlPtr<IZXmlDocument>& request, ZXmlPtr<IZXmlDocument>& answer,
                                         int& failure) {
    failure = kAreaInfoFailed;
    if (!m_command || !request) return nullptr;
    const std::weak_ptr<char> alive = m_lifetime;
    const uint64_t tree = m_treeSerial;
    const int result = RequestOnChannel(*m_command, request, answer, kTimeoutMs);
    // Closed, or a new tree built, during the wait: the answer belongs to nothing shown.
    if (alive.expired() || tree != m_treeSerial) return nullptr;
    if (result != 0) return nullptr;
    failure = kAreaInfoNoAnswer;
    if (!answer) return nullptr;
    failure = kAreaInfoUnusable;
    IZXmlElement* message = answer->FirstChildElement("message");
    // A missing or unreadable resultCode reads as -1 and so counts as an error.
    if (!message || ReadNumber(ChildText(message, "resultCode"), -1) != 0) return nullptr;
    return message;
}

bool CDevStatusConfig::ReadArea(IZXmlElement* area, const RegionNode& parent, std::vector<RegionNode>& into) {
    const char* name = ChildText(area, "name");
    const char* id = ChildText(area, "id");
    if (!name || !id) return false;
    RegionNode node;
    // An id that is not a number becomes 0, which LoadAreaDevices and GetAreaInfo refuse as no
    // area.
    node.areaId = static_cast<int>(ReadNumber(id, 0));
    node.name = CutToField(name, kNameWidth);
    node.kind = kRegionArea;
    node.online = 1;
    // An area carries the id and route of its domain, because later requests about the area are
    // routed by them.
    node.domainId = parent.domainId;
    node.domainRoute = parent.domainRoute;
    into.push_back(std::move(node));
    return true;
}

bool CDevStatusConfig::GetRootArea(const RegionNode& domain, std::vector<RegionNode>& into) {
    ZXmlPtr<IZXmlDocument> answer;
    // The domain's root area: the first of the areas under none.
    IZXmlElement* message = AskAreas(domain, -1, 1, 0, answer);
    IZXmlElement* list = message ? message->FirstChildElement("areaList") : nullptr;
    IZXmlElement* first = list ? list->FirstChildElement("area") : nullptr;
    if (!ChildText(first, "name") || !ChildText(first, "id")) return false;
    ReadArea(first, domain, into);
    return true;
}

// The area id is separate from the node because GetRootArea asks with -1 on a domain node; the
// node supplies only the route.
IZXmlElement* CDevStatusConfig::AskAreas(const RegionNode& node, int areaId, int pageSize, int startRow,
                                         ZXmlPtr<IZXmlDocument>& answer) {
    ZXmlPtr<IZXmlDocument> request;
    IZXmlElement* root = NewRequest("GetAllArea", request);
    if (!root) return nullptr;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "pageSize", IntToStr(pageSize));
    AddText(root, "startRow", IntToStr(startRow));
    AddText(root, "areaId", IntToStr(areaId));
    AddDomainRoute(root, node);
    int failure = 0;
    return Exchange(request, answer, failure);
}

CDevStatusConfig::PageResult CDevStatusConfig::GetAreaPage(const RegionNode& parent, CPageWalk& walk,
                                                           std::vector<RegionNode>& into) {
    PageResult page;
    ZXmlPtr<IZXmlDocument> answer;
    IZXmlElement* message = AskAreas(parent, parent.areaId, kPageRows, walk.NextRow(), answer);
    const char* count = ChildText(message, "count");
    IZXmlElement* list = message ? message->FirstChildElement("areaList") : nullptr;
    if (!count || !list) return page;
    page.total = ReadNumber(count, 0);
    // Every element counts for the paging; one the walk already holds is not inserted twice.
    page.rows = 0;
    for (IZXmlElement* area = list->FirstChildElement(nullptr); area; area = area->NextSiblingElement()) {
        ++page.rows;
        const char* id = ChildText(area, "id");
        // An area without an id passes this check, but ReadArea then rejects it.
        if (id && !walk.NoteRow(id)) continue;
        ReadArea(area, parent, into);
    }
    return page;
}

CDevStatusConfig::PageResult CDevStatusConfig::GetChildDomainPage(const RegionNode& parent, CPageWalk& walk,
                                                                  std::vector<RegionNode>& into) {
    PageResult page;
    ZXmlPtr<IZXmlDocument> request, answer;
    IZXmlElement* root = NewRequest("GetChildDomain", request);
    if (!root) return page;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "cuDomain", m_domainId);
    AddText(root, "username", AnsiToUtf8(m_loginUser));
    AddDomainRoute(root, parent);
    AddText(root, "pageSize", IntToStr(kPageRows));
    AddText(root, "startRow", IntToStr(walk.NextRow()));
    int failure = 0;
    IZXmlElement* message = Exchange(request, answer, failure);
    const char* total = ChildText(message, "count");
    IZXmlElement* list = message ? message->FirstChildElement("childDomainList") : nullptr;
    // The list's own count only has to be present; the paging takes its total from the message's
    // count.
    const char* count = list ? list->GetAttribute("count") : nullptr;
    if (!total || !count) return page;
    page.total = ReadNumber(total, 0);
    page.rows = 0;
    for (IZXmlElement* item = list->FirstChildElement("childDomain"); item; item = item->NextSiblingElement()) {
        ++page.rows;
        const char* id = ChildText(item, "id");
        const char* name = ChildText(item, "name");
        const char* auth = ChildText(item, "authStatus");
        const char* state = ChildText(item, "childStatus");
        // NoteRow comes last, so an item with a missing field is not noted and does not block a
        // complete one with the same id later.
        if (!id || !name || !auth || !state || !walk.NoteRow(id)) continue;
        RegionNode node;
        node.areaId = 0;
        node.name = CutToField(name, kNameWidth);
        node.kind = kRegionDomain;
        // Both states must be non-zero: authStatus 1 with childStatus 0 gives an offline domain,
        // and ReadLevel will not ask for its level.
        node.online = ReadNumber(auth, 0) != 0 && ReadNumber(state, 0) != 0 ? 1 : 0;
        node.domainId = CutToField(id, kDomainIdWidth);
        node.domainRoute =
            CutToField(parent.domainRoute + (parent.domainRoute.empty() ? "" : "\\") + node.domainId, kRouteWidth);
        into.push_back(std::move(node));
    }
    return page;
}

CDevStatusConfig::PageResult CDevStatusConfig::GetAreaDevicePage(const RegionNode& area, CPageWalk& walk,
                                                                 std::vector<DeviceRecord>& devices, int& online) {
    PageResult page;
    ZXmlPtr<IZXmlDocument> request, answer;
    IZXmlElement* root = NewRequest("GetAreaDevice", request);
    if (!root) return page;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "areaId", IntToStr(area.areaId));
    AddText(root, "pageSize", IntToStr(kPageRows));
    AddText(root, "startRow", IntToStr(walk.NextRow()));
    AddDomainRoute(root, area);
    int failure = 0;
    IZXmlElement* message = Exchange(request, answer, failure);
    const char* total = ChildText(message, "puCount");
    IZXmlElement* list = message ? message->FirstChildElement("deviceList") : nullptr;
    if (!total || !list) return page;
    page.total = ReadNumber(total, 0);
    // The next page starts after every element this one held, kept or not:
    // counting only the kept ones would read the rows after a skipped one twice.
    page.rows = 0;
    // The indexes into `values` below follow this order. domainId and puType (2 and 3) only have
    // to be present; the device type comes from puId.
    static const char* const kFields[] = {"puName", "puId", "domainId", "puType", "puState", "puIp", "puLastAliveTime"};
    for (IZXmlElement* item = list->FirstChildElement(nullptr); item; item = item->NextSiblingElement()) {
        ++page.rows;
        const char* values[7] = {};
        bool complete = true;
        // An empty element counts as present, since ChildText gives "" for it: a device with an
        // empty puIp is listed, one without the element is skipped.
        for (int i = 0; i < 7; ++i) complete = (values[i] = ChildText(item, kFields[i])) != nullptr && complete;
        // A device the walk already holds (a CMS that ignores startRow) is not listed twice.
        if (!complete || !walk.NoteRow(values[1])) continue;
        DeviceRecord device;
        device.seq = ++m_deviceSeq;
        device.puName = CutToField(values[0], kNameWidth);
        device.puId = CutToField(values[1], kPuIdWidth);
        device.devType = DevTypeFromId(Utf8ToAnsi(device.puId));
        device.puState = static_cast<int>(ReadNumber(values[4], 0));
        device.puIp = CutToField(values[5], kShortTextWidth);
        device.puLastAliveTime = CutToField(values[6], kShortTextWidth);
        if (device.puState == 1) ++online;
        devices.push_back(std::move(device));
    }
    return page;
}

// All six fields are checked before the first is stored, so any result other than kAreaInfoRead
// leaves `units` as it was. A null `units` is answered like a missing area, before anything is
// sent.
int CDevStatusConfig::GetAreaInfo(const RegionNode& area, AreaUnits* units) {
    if (!units || area.areaId < 1) return kAreaInfoNoArea;
    ZXmlPtr<IZXmlDocument> request, answer;
    IZXmlElement* root = NewRequest("GetAreaInfo", request);
    if (!root) return kAreaInfoFailed;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "areaId", IntToStr(area.areaId));
    AddDomainRoute(root, area);
    int failure = 0;
    IZXmlElement* message = Exchange(request, answer, failure);
    if (!message) return failure;
    static const char* const kFields[] = {"count", "areaName", "userName", "userPhone", "userAddress", "description"};
    const char* values[6] = {};
    for (int i = 0; i < 6; ++i) {
        if (!(values[i] = ChildText(message, kFields[i]))) return kAreaInfoUnusable;
    }
    units->cameraCount = static_cast<int>(ReadNumber(values[0], 0));
    units->areaName = CutToField(values[1], kNameWidth);
    units->userName = CutToField(values[2], kNameWidth);
    units->userPhone = CutToField(values[3], kNameWidth);
    units->userAddress = CutToField(values[4], kNameWidth);
    units->description = CutToField(values[5], kDescriptionWidth);
    return kAreaInfoRead;
}
