// The model's CMS requests: one page of areas, devices, channels or child
// domains at a time, and the answers turned into nodes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/CmsDebugCopy.h"
#include "command/IZevoCommand.h"
#include "common/LogWrite.h"
#include "common/PageWalk.h"
#include "common/StringUtil.h"
#include "nodetree/models/CManageNodeTreeWnd.h"
#include "xml/IZXmlParser.h"

namespace {

// Sent as pageSize by the paged queries and also given to CPageWalk, so the page walk and the
// requests have to share this one value.
constexpr int kPageRows = 100;

// The text of the child element, or null when there is none.
const char* ChildText(IZXmlElement* parent, const char* name) {
    // A null parent gives null, so a caller can look up a field on a failed answer and needs only
    // the one check on the result.
    IZXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    return child ? child->GetText() : nullptr;
}

// Accepts leading digits as sscanf does: "12ab" gives 12, while null, an empty text or "ab" gives
// the fallback. The fallback therefore decides how a missing field counts, as with -1 for a
// missing resultCode.
int ReadInt(const char* text, int fallback) {
    int value = 0;
    return text && std::sscanf(text, "%d", &value) == 1 ? value : fallback;
}

void SetField(char* field, size_t size, const char* text) { CopyTextToField(field, size, text); }

// Taking the array by reference keeps sizeof at 32; a pointer parameter would yield the size of
// the pointer. Fields of another length do not compile here.
std::string Field(const char (&field)[32]) { return TextFromField(field, sizeof field); }

}  // namespace

IZXmlElement* CManageNodeTreeWnd::NewRequest(const char* type, IZXmlDocument** document) {
    *document = nullptr;
    // Without a parser the result is null. Callers must test it before AddText, which uses
    // m_parser unchecked.
    return m_parser ? m_parser->CreateMessage(document, type) : nullptr;
}

void CManageNodeTreeWnd::AddText(IZXmlElement* parent, const char* name, const std::string& text) {
    m_parser->AddChildText(parent, name, text.c_str());
}

void CManageNodeTreeWnd::AddDomainNode(IZXmlElement* parent, const NodeInfo& node) {
    IZXmlElement* domainNode = m_parser->AddChildText(parent, "domainNode", "");
    if (!domainNode) return;
    // At most two route ids are written, and a negative routeCount writes none.
    const int count = node.routeCount < 0 ? 0 : (node.routeCount > 2 ? 2 : node.routeCount);
    domainNode->SetAttribute("count", IntToStr(node.routeCount).c_str());
    for (int i = 0; i < count; ++i) {
        AddText(domainNode, "id", AnsiToUtf8(TextFromField(node.route[i], sizeof node.route[i])));
    }
}

// Sends one request and blocks until it is answered or times out. It takes over `request` in every
// case. The returned element lies inside the document held by `answer`, so the caller must keep
// `answer` alive while it reads the element or any text from it.
IZXmlElement* CManageNodeTreeWnd::Exchange(IZXmlDocument* request, const char* debugName,
                                           ZXmlPtr<IZXmlDocument>& answer) {
    ZXmlPtr<IZXmlDocument> owned(request);
    if (!m_command || !request) return nullptr;
    const int sequence = GetUniqueIdAllocator().AllocId();
    // The copy is written before sending, because after Request the document may belong to the
    // channel.
    if (debugName) SaveCmsDebugCopy(request, std::string(debugName) + "_S.xml");
    IZXmlDocument* reply = nullptr;
    const int result = m_command->Request(sequence, request, &reply, m_requestTimeoutMs);
    // With these two results the request was not taken over, so `owned` still frees it on return.
    // With any other result, failures included, freeing it here would be a second free.
    if (result != ZEVO_CMD_NOT_CONNECTED && result != ZEVO_CMD_NO_TYPE) owned.release();  // the channel's now
    GetUniqueIdAllocator().FreeId(sequence);
    // Stored before the result is tested, so a reply that came with an error is freed as well.
    answer.reset(reply);
    if (result != 0 || !reply) return nullptr;
    if (debugName) SaveCmsDebugCopy(reply, std::string(debugName) + ".xml");
    IZXmlElement* message = reply->FirstChildElement("message");
    // An answer without a readable resultCode reads as -1 and is treated as a failure.
    if (!message || ReadInt(ChildText(message, "resultCode"), -1) != 0) return nullptr;
    return message;
}

// Loads a whole list by calling `query` once per page until the walk says stop. The node is looked
// up again by domain id and id, because NodeInfo is only a record and new children must hang on
// the live ModelNode; an unknown node loads nothing.
void CManageNodeTreeWnd::LoadAllPages(const NodeInfo& node, PageQuery query) {
    ModelNode* target = FindNode(node.domainId, node.id);
    if (!target) return;
    // The CMS's count never drives the pages alone: see CPageWalk.
    CPageWalk walk(kPageRows);
    // FreshRow reaches the walk through this member. It points at a local object, so it must be
    // cleared before the function returns.
    m_walk = &walk;
    long total = 0;
    int reported = 0;
    do {
        // The walk supplies the start row. The query overwrites `total` with the CMS's count and
        // returns a negative number on failure, which EndPage receives as a failed page.
        reported = (this->*query)(target, walk.NextRow(), total);
    } while (walk.EndPage(reported >= 0, reported, total));
    m_walk = nullptr;
    // Rows of the pages already read stay in the tree; an incomplete list is only logged.
    if (walk.Incomplete())
        LogWrite("node tree: a list of %.32s stopped after %d pages and %lld rows; it is incomplete", node.id,
                 walk.Pages(), walk.HeldRows());
}

// Outside a paged load there is no walk and every row passes.
bool CManageNodeTreeWnd::FreshRow(const char* id) { return !m_walk || m_walk->NoteRow(id); }

void CManageNodeTreeWnd::LoadSubAreas(const NodeInfo& node) { LoadAllPages(node, &CManageNodeTreeWnd::QueryAreas); }
void CManageNodeTreeWnd::LoadDevices(const NodeInfo& node) { LoadAllPages(node, &CManageNodeTreeWnd::QueryDevices); }
void CManageNodeTreeWnd::LoadChannels(const NodeInfo& node) { LoadAllPages(node, &CManageNodeTreeWnd::QueryChannels); }
void CManageNodeTreeWnd::LoadChildDomains(const NodeInfo& node) {
    LoadAllPages(node, &CManageNodeTreeWnd::QueryChildDomains);
}

// Asks for a single row under area id -1 and turns the given node into that area by overwriting
// its id and name. Both texts are checked first, so a failed request leaves the node as it was.
bool CManageNodeTreeWnd::QueryRootArea(ModelNode* area) {
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetAllArea", &request);
    if (!root) return false;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "domainId", Field(area->info.domainId));
    AddText(root, "pageSize", "1");
    AddText(root, "startRow", "0");
    AddText(root, "areaId", "-1");
    // The route is sent only for a node below another one; the root of the tree goes without it.
    if (m_queryMode == 0 && area->parent) AddDomainNode(root, area->info);
    ZXmlPtr<IZXmlDocument> answer;
    IZXmlElement* message = Exchange(request, "GetRootArea", answer);
    IZXmlElement* list = message ? message->FirstChildElement("areaList") : nullptr;
    IZXmlElement* first = list ? list->FirstChildElement("area") : nullptr;
    const char* name = ChildText(first, "name");
    const char* id = ChildText(first, "id");
    if (!name || !id) return false;
    SetField(area->info.id, sizeof area->info.id, id);
    SetField(area->info.name, sizeof area->info.name, Utf8ToAnsi(name).c_str());
    return true;
}

// Appends one page of sub-areas below `area` and returns how many were added, or -1 when the
// request failed or its answer has no count.
int CManageNodeTreeWnd::QueryAreas(ModelNode* area, int startRow, long& total) {
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetAllArea", &request);
    if (!root) return -1;
    AddText(root, "sessionId", m_sessionId);
    if (m_queryMode == 0) {
        AddText(root, "domainId", Field(area->info.domainId));
        AddDomainNode(root, area->info);
    }
    AddText(root, "pageSize", IntToStr(kPageRows));
    AddText(root, "startRow", IntToStr(startRow));
    AddText(root, "areaId", Field(area->info.id));
    ZXmlPtr<IZXmlDocument> answer;
    IZXmlElement* message = Exchange(request, "GetAllArea", answer);
    const char* count = ChildText(message, "count");
    // A failed exchange ends here too, as ChildText gives null for a null message; past this line
    // `message` is valid.
    if (!count) return -1;
    total = ReadInt(count, 0);
    IZXmlElement* list = message->FirstChildElement("areaList");
    int added = 0;
    for (IZXmlElement* item = list ? list->FirstChildElement() : nullptr; item; item = item->NextSiblingElement()) {
        const char* name = ChildText(item, "name");
        const char* id = ChildText(item, "id");
        // FreshRow comes last so that a row lacking a field is never passed to the walk.
        if (!name || !id || !FreshRow(id)) continue;
        auto node = std::make_unique<ModelNode>();
        node->info.kind = kNodeArea;
        SetField(node->info.id, sizeof node->info.id, id);
        SetField(node->info.name, sizeof node->info.name, Utf8ToAnsi(name).c_str());
        // In other query modes the domain id stays empty, as ModelNode starts zeroed.
        if (m_queryMode == 0) std::memcpy(node->info.domainId, area->info.domainId, sizeof node->info.domainId);
        // An area lies in its parent's domain, so it inherits the route unchanged; only a child
        // domain extends it.
        node->info.routeCount = area->info.routeCount;
        std::memcpy(node->info.route, area->info.route, sizeof node->info.route);
        AppendNode(area, std::move(node));
        ++added;
    }
    return added;
}

// Appends one page of devices together with the channels listed inside each. Rows do not go
// through FreshRow, so a device that continues from the previous page reaches AppendNode again and
// can be merged there.
int CManageNodeTreeWnd::QueryDevices(ModelNode* area, int startRow, long& total) {
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetDeviceList", &request);
    if (!root) return -1;
    AddText(root, "sessionId", m_sessionId);
    if (m_queryMode == 0) {
        AddText(root, "domainId", Field(area->info.domainId));
        AddDomainNode(root, area->info);
    }
    AddText(root, "areaId", Field(area->info.id));
    AddText(root, "pageSize", IntToStr(kPageRows));
    AddText(root, "startRow", IntToStr(startRow));
    ZXmlPtr<IZXmlDocument> answer;
    IZXmlElement* message = Exchange(request, "GetDeviceList", answer);
    const char* count = ChildText(message, "count");
    if (!count) return -1;
    total = ReadInt(count, 0);
    IZXmlElement* list = message->FirstChildElement("deviceList");
    int channels = 0;
    int newDevices = 0;
    for (IZXmlElement* item = list ? list->FirstChildElement() : nullptr; item; item = item->NextSiblingElement()) {
        const char* puName = ChildText(item, "puName");
        const char* puId = ChildText(item, "puId");
        const char* domainId = ChildText(item, "domainId");
        const char* puState = ChildText(item, "puState");
        // puType must be present although its value is not stored.
        if (!puName || !puId || !domainId || !ChildText(item, "puType") || !puState) continue;
        auto node = std::make_unique<ModelNode>();
        node->info.kind = kNodeDevice;
        SetField(node->info.id, sizeof node->info.id, puId);
        SetField(node->info.name, sizeof node->info.name, Utf8ToAnsi(puName).c_str());
        SetField(node->info.domainId, sizeof node->info.domainId, domainId);
        node->info.state = ReadInt(puState, 0);
        node->info.routeCount = area->info.routeCount;
        std::memcpy(node->info.route, area->info.route, sizeof node->info.route);
        // Remembered to tell a merge from a new node. If A is the last child and the next row
        // continues A, AppendNode returns A and nothing is counted; a row for B returns another
        // node and counts as new. Only the returned pointer may be used afterwards, since `node`
        // has been moved away.
        const ModelNode* last = area->lastChild;
        ModelNode* device = AppendNode(area, std::move(node));
        if (device != last) ++newDevices;
        IZXmlElement* guList = item->FirstChildElement("guList");
        if (!guList) continue;
        // An empty guList also marks the channels as loaded; a row without the list leaves the
        // mark alone.
        device->info.childrenLoaded = 1;
        for (IZXmlElement* gu = guList->FirstChildElement("gu"); gu; gu = gu->NextSiblingElement()) {
            const char* guName = ChildText(gu, "guName");
            const char* guid = ChildText(gu, "guid");
            const char* guType = ChildText(gu, "guType");
            const char* guAttributes = ChildText(gu, "guAttributes");
            if (!guName || !guid || !guType || !guAttributes) continue;
            auto channel = std::make_unique<ModelNode>();
            channel->info.kind = ReadInt(guType, 0);
            channel->info.attributes = ReadInt(guAttributes, 0);
            channel->info.guNum = ReadInt(ChildText(gu, "guNum"), 0);
            SetField(channel->info.id, sizeof channel->info.id, guid);
            SetField(channel->info.name, sizeof channel->info.name, Utf8ToAnsi(guName).c_str());
            // A channel takes the domain id of its device's row, but the route of the area it was
            // listed under.
            SetField(channel->info.domainId, sizeof channel->info.domainId, domainId);
            channel->info.transport = m_defaultTransport;
            channel->info.streamLevel = m_defaultStreamLevel;
            channel->info.routeCount = area->info.routeCount;
            std::memcpy(channel->info.route, area->info.route, sizeof channel->info.route);
            AppendNode(device, std::move(channel));
            ++channels;
        }
    }
    // The page size reported depends on the mode: 3 new devices with 40 channels report 43 in mode
    // 1 and 40 otherwise.
    return m_queryMode == 1 ? channels + newDevices : channels;
}

// Appends one page of a device's channels. The total comes from the message's totalCount, the size
// of this page from the count attribute of guList, and both must be present.
int CManageNodeTreeWnd::QueryChannels(ModelNode* device, int startRow, long& total) {
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetGuList", &request);
    if (!root) return -1;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "puId", Field(device->info.id));
    AddText(root, "pageSize", IntToStr(kPageRows));
    AddText(root, "startRow", IntToStr(startRow));
    ZXmlPtr<IZXmlDocument> answer;
    IZXmlElement* message = Exchange(request, nullptr, answer);  // channel queries leave no debug copy
    const char* totalCount = ChildText(message, "totalCount");
    IZXmlElement* list = message ? message->FirstChildElement("guList") : nullptr;
    const char* count = list ? list->GetAttribute("count") : nullptr;
    if (!totalCount || !count) return -1;
    total = ReadInt(totalCount, 0);
    for (IZXmlElement* gu = list->FirstChildElement("gu"); gu; gu = gu->NextSiblingElement()) {
        const char* guId = ChildText(gu, "guId");
        const char* guName = ChildText(gu, "guName");
        const char* guType = ChildText(gu, "guType");
        const char* guAttribute = ChildText(gu, "guAttribute");
        // Incomplete rows and rows already held are skipped without failing the page.
        if (!guId || !guName || !guType || !guAttribute || !FreshRow(guId)) continue;
        auto channel = std::make_unique<ModelNode>();
        channel->info.kind = ReadInt(guType, 0);
        channel->info.attributes = ReadInt(guAttribute, 0);
        SetField(channel->info.id, sizeof channel->info.id, guId);
        SetField(channel->info.name, sizeof channel->info.name, Utf8ToAnsi(guName).c_str());
        std::memcpy(channel->info.domainId, device->info.domainId, sizeof channel->info.domainId);
        channel->info.transport = m_defaultTransport;
        channel->info.streamLevel = m_defaultStreamLevel;
        AppendNode(device, std::move(channel));
    }
    // Reports the count the CMS gave for the page, not the number of nodes appended: with a count
    // of 100 and 3 rows skipped the result is still 100.
    return static_cast<int>(std::atol(count));
}

// Appends one page of child domains. The request names both our own domain and user and the domain
// being expanded, with the route that leads to it.
int CManageNodeTreeWnd::QueryChildDomains(ModelNode* domain, int startRow, long& total) {
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetChildDomain", &request);
    if (!root) return -1;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "cuDomain", m_domainId);
    AddText(root, "username", AnsiToUtf8(m_userName));
    AddText(root, "domainId", AnsiToUtf8(Field(domain->info.domainId)));
    AddDomainNode(root, domain->info);
    AddText(root, "pageSize", IntToStr(kPageRows));
    AddText(root, "startRow", IntToStr(startRow));
    ZXmlPtr<IZXmlDocument> answer;
    IZXmlElement* message = Exchange(request, "GetChildDomain", answer);
    const char* countText = ChildText(message, "count");
    IZXmlElement* list = message ? message->FirstChildElement("childDomainList") : nullptr;
    const char* count = list ? list->GetAttribute("count") : nullptr;
    if (!countText || !count) return -1;
    total = ReadInt(countText, 0);
    for (IZXmlElement* item = list->FirstChildElement("childDomain"); item; item = item->NextSiblingElement()) {
        const char* id = ChildText(item, "id");
        const char* name = ChildText(item, "name");
        const char* auth = ChildText(item, "authStatus");
        const char* online = ChildText(item, "childStatus");
        if (!id || !name || !auth || !online || !FreshRow(id)) continue;
        auto node = std::make_unique<ModelNode>();
        node->info.kind = kNodeDomain;
        // A domain node carries the same text as its id and its domain id, so lookups by the pair
        // have to pass it twice.
        const std::string domainId = Utf8ToAnsi(id);
        SetField(node->info.id, sizeof node->info.id, domainId.c_str());
        SetField(node->info.domainId, sizeof node->info.domainId, domainId.c_str());
        SetField(node->info.name, sizeof node->info.name, Utf8ToAnsi(name).c_str());
        // The state is 1 only when both values are non-zero; a missing number reads as 0, and
        // authStatus 1 with childStatus 0 gives 0.
        node->info.state = ReadInt(auth, 0) != 0 && ReadInt(online, 0) != 0 ? 1 : 0;
        node->info.transport = m_defaultTransport;
        node->info.streamLevel = m_defaultStreamLevel;
        node->info.routeCount = domain->info.routeCount;
        std::memcpy(node->info.route, domain->info.route, sizeof node->info.route);
        // The child adds itself to the inherited route while there is room. Below a domain with
        // route {A}, child B gets {A, B} and count 2; a child C of B finds the route full and
        // keeps {A, B}.
        if (node->info.routeCount < 2) {
            SetField(node->info.route[node->info.routeCount], sizeof node->info.route[0], domainId.c_str());
            ++node->info.routeCount;
        }
        AppendNode(domain, std::move(node));
    }
    // As with channels, this is the count stated for the page, so skipped rows are included.
    return static_cast<int>(std::atol(count));
}
