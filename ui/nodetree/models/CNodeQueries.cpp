/*
 * Asks the CMS for the organisation's lists page by page and turns each answer row into a node
 * that the model takes over through AppendNode. A load runs through LoadAllPages, which calls one
 * of the page queries until the page walk says to stop. A page query builds its request, passes it
 * to Exchange, which takes ownership of the document, and reads the rows of the message it gets
 * back. The walk is shared through m_walk, so that FreshRow can drop rows the list already holds.
 * SetSession must come before the first load, because without a command Exchange fails at once.
 */
#include "nodetree/models/CNodeQueries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/ChannelRequest.h"
#include "command/CmsDebugCopy.h"
#include "command/IZevoCommand.h"
#include "common/LogWrite.h"
#include "common/PageWalk.h"
#include "common/StringUtil.h"
#include "nodetree/models/CManageNodeTreeWnd.h"
#include "xml/IZXmlParser.h"
#include "xml/XmlRows.h"

namespace {

// Used both as the page size in the requests and by the walk, so the two must stay the same value.
constexpr int kPageRows = 100;

// Falls back when the text is null or does not start with a number: "x" gives the fallback, while
// "12abc" still gives 12.
int ReadInt(const char* text, int fallback) {
    int value = 0;
    return text && std::sscanf(text, "%d", &value) == 1 ? value : fallback;
}

void SetField(char* field, size_t size, const char* text) { CopyTextToField(field, size, text); }

// Taking the array by reference fixes its size at compile time, so only 32-byte fields such as the
// ids fit. The longer name field does not compile here.
std::string Field(const char (&field)[32]) { return TextFromField(field, sizeof field); }

}  // namespace

// The model passes itself while it is still being constructed (m_queries is one of its members),
// so the reference may only be stored here, not called.
CNodeQueries::CNodeQueries(INodeAppender& model) : m_model(model), m_parser(ZevoCreateParser()) {}

CNodeQueries::~CNodeQueries() {
    if (m_parser) m_parser->Release();
}

// The command is borrowed: the destructor releases the parser but not this pointer, so it must
// stay valid while loads run.
void CNodeQueries::SetSession(IZevoCommand* command, const std::string& sessionId) {
    m_command = command;
    m_sessionId = sessionId;
}

// The caller gets a document that it has to pass to Exchange, which frees it. Without a parser the
// result is null, and the queries stop before they add any field.
IZXmlElement* CNodeQueries::NewRequest(const char* type, IZXmlDocument** document) {
    *document = nullptr;
    return m_parser ? m_parser->CreateMessage(document, type) : nullptr;
}

// Needs a parser. The callers only get here with an element from NewRequest, which exists only if
// the parser does.
void CNodeQueries::AddText(IZXmlElement* parent, const char* name, const std::string& text) {
    m_parser->AddChildText(parent, name, text.c_str());
}

void CNodeQueries::AddDomainNode(IZXmlElement* parent, const NodeInfo& node) {
    IZXmlElement* domainNode = m_parser->AddChildText(parent, "domainNode", "");
    if (!domainNode) return;
    // Limits the loop to the two ids a route holds. A negative count gives no ids, and 3 would
    // still give two.
    const int count = node.routeCount < 0 ? 0 : (node.routeCount > 2 ? 2 : node.routeCount);
    domainNode->SetAttribute("count", IntToStr(node.routeCount).c_str());
    for (int i = 0; i < count; ++i) {
        AddText(domainNode, "id", AnsiToUtf8(TextFromField(node.route[i], sizeof node.route[i])));
    }
}

IZXmlElement* CNodeQueries::Exchange(IZXmlDocument* request, const char* debugName, ZXmlPtr<IZXmlDocument>& answer) {
    // Takes ownership before the first check, so the request is released on each early return too.
    ZXmlPtr<IZXmlDocument> owned(request);
    if (!m_command || !request) return nullptr;
    // Saved before sending, so the request can be inspected even when no answer comes. The suffix
    // keeps it apart from the answer, as in GetAllArea_S.xml and GetAllArea.xml.
    if (debugName) SaveCmsDebugCopy(request, std::string(debugName) + "_S.xml");
    if (RequestOnChannel(*m_command, owned, answer, m_requestTimeoutMs) != 0 || !answer) return nullptr;
    if (debugName) SaveCmsDebugCopy(answer.get(), std::string(debugName) + ".xml");
    IZXmlElement* message = answer->FirstChildElement("message");
    // The fallback -1 makes a missing or unreadable result code count as a failure, like a code
    // other than 0.
    if (!message || ReadInt(XmlChildText(message, "resultCode"), -1) != 0) return nullptr;
    return message;
}

void CNodeQueries::LoadAllPages(ModelNode* target, PageQuery query) {
    // The CMS's count never drives the pages alone: see CPageWalk.
    CPageWalk walk(kPageRows);
    // Points at a local of this call, so it has to be cleared again before returning. Until then
    // FreshRow records the rows of this one list, whichever page they come from.
    m_walk = &walk;
    long total = 0;
    int reported = 0;
    do {
        // Runs at least once, so even an empty list costs a request. A query that fails returns
        // -1, which reaches the walk as a failed page; nodes from earlier pages stay in the model.
        reported = (this->*query)(target, walk.NextRow(), total);
    } while (walk.EndPage(reported >= 0, reported, total));
    m_walk = nullptr;
    if (walk.Incomplete())
        LogWrite("node tree: a list of %.32s stopped after %d pages and %lld rows; it is incomplete", target->info.id,
                 walk.Pages(), walk.HeldRows());
}

// Notes the id as a side effect, so ask once per row: a second call for the same row would find it
// already held. Outside a paged load each row counts as new.
bool CNodeQueries::FreshRow(const char* id) { return !m_walk || m_walk->NoteRow(id); }

void CNodeQueries::LoadSubAreas(ModelNode* target) { LoadAllPages(target, &CNodeQueries::QueryAreas); }
void CNodeQueries::LoadDevices(ModelNode* target) { LoadAllPages(target, &CNodeQueries::QueryDevices); }
void CNodeQueries::LoadChannels(ModelNode* target) { LoadAllPages(target, &CNodeQueries::QueryChannels); }
void CNodeQueries::LoadChildDomains(ModelNode* target) { LoadAllPages(target, &CNodeQueries::QueryChildDomains); }

// Fills in an area the caller already has and appends nothing. On failure the area's id and name
// are left as they were, so values set beforehand survive.
bool CNodeQueries::QueryRootArea(ModelNode* area) {
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetAllArea", &request);
    if (!root) return false;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "domainId", Field(area->info.domainId));
    // One row is enough, since only the first area of the answer is read.
    AddText(root, "pageSize", "1");
    AddText(root, "startRow", "0");
    AddText(root, "areaId", "-1");
    // The route is sent only in query mode 0 and for an area that already has a parent; the probe
    // for our own domain goes out without it.
    if (m_queryMode == 0 && area->parent) AddDomainNode(root, area->info);
    ZXmlPtr<IZXmlDocument> answer;
    IZXmlElement* message = Exchange(request, "GetRootArea", answer);
    IZXmlElement* list = message ? message->FirstChildElement("areaList") : nullptr;
    IZXmlElement* first = list ? list->FirstChildElement("area") : nullptr;
    const char* name = XmlChildText(first, "name");
    const char* id = XmlChildText(first, "id");
    // Both are checked before either is written, so an area never ends up with a new id and an old
    // name.
    if (!name || !id) return false;
    SetField(area->info.id, sizeof area->info.id, id);
    SetField(area->info.name, sizeof area->info.name, Utf8ToAnsi(name).c_str());
    return true;
}

int CNodeQueries::QueryAreas(ModelNode* area, int startRow, long& total) {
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
    const char* count = XmlChildText(message, "count");
    // Also the way out after a failed exchange: message is then null and gives no count. Past this
    // check message can be used.
    if (!count) return -1;
    total = ReadInt(count, 0);
    IZXmlElement* list = message->FirstChildElement("areaList");
    int added = 0;
    ForEachXmlRow(list, nullptr, {"name", "id"}, [&](IZXmlElement*, const auto& row) {
        const char* name = row[0];
        const char* id = row[1];
        // A repeated row is neither appended nor counted, so a page made only of repeats reports
        // 0.
        if (!FreshRow(id)) return;
        auto node = std::make_unique<ModelNode>();
        node->info.kind = kNodeArea;
        SetField(node->info.id, sizeof node->info.id, id);
        SetField(node->info.name, sizeof node->info.name, Utf8ToAnsi(name).c_str());
        // In the other mode the area keeps an empty domain id, and lookups have to pass an empty
        // domain to find it. The route is copied in both modes, so deeper requests can be routed
        // like this one.
        if (m_queryMode == 0) std::memcpy(node->info.domainId, area->info.domainId, sizeof node->info.domainId);
        node->info.routeCount = area->info.routeCount;
        std::memcpy(node->info.route, area->info.route, sizeof node->info.route);
        m_model.AppendNode(area, std::move(node));
        ++added;
    });
    return added;
}

// A page is measured in channel rows in mode 0, so a device with many channels can be split over
// several pages. Each part arrives as a device row again, and AppendNode joins it to the device
// before it. That is why FreshRow is not asked here: it would reject the continuation.
int CNodeQueries::QueryDevices(ModelNode* area, int startRow, long& total) {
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
    const char* count = XmlChildText(message, "count");
    if (!count) return -1;
    total = ReadInt(count, 0);
    IZXmlElement* list = message->FirstChildElement("deviceList");
    int channels = 0;
    int newDevices = 0;
    // puType is not read, but naming it here means a device row without it is skipped, as with the
    // other fields.
    ForEachXmlRow(list, nullptr, {"puName", "puId", "domainId", "puType", "puState"},
                  [&](IZXmlElement* item, const auto& row) {
                      const char* puName = row[0];
                      const char* puId = row[1];
                      const char* domainId = row[2];
                      const char* puState = row[4];
                      auto node = std::make_unique<ModelNode>();
                      node->info.kind = kNodeDevice;
                      SetField(node->info.id, sizeof node->info.id, puId);
                      SetField(node->info.name, sizeof node->info.name, Utf8ToAnsi(puName).c_str());
                      SetField(node->info.domainId, sizeof node->info.domainId, domainId);
                      node->info.state = ReadInt(puState, 0);
                      node->info.routeCount = area->info.routeCount;
                      std::memcpy(node->info.route, area->info.route, sizeof node->info.route);
                      // Read before appending, because AppendNode may change it. If the returned
                      // node is this same one, the row continued the last device and is not
                      // counted as new.
                      const ModelNode* last = area->lastChild;
                      ModelNode* device = m_model.AppendNode(area, std::move(node));
                      if (device != last) ++newDevices;
                      IZXmlElement* guList = item->FirstChildElement("guList");
                      if (!guList) return;
                      // Marks the channels as delivered, even if the list is empty, so expanding
                      // the device asks for nothing. Without a guList the mark stays off and the
                      // channels can be fetched later.
                      device->info.childrenLoaded = 1;
                      ForEachXmlRow(guList, "gu", {"guid", "guName", "guType", "guAttributes"},
                                    [&](IZXmlElement* gu, const auto& channelRow) {
                                        auto channel = NewChannel(channelRow);
                                        channel->info.guNum = ReadInt(XmlChildText(gu, "guNum"), 0);
                                        SetField(channel->info.domainId, sizeof channel->info.domainId, domainId);
                                        channel->info.routeCount = area->info.routeCount;
                                        std::memcpy(channel->info.route, area->info.route, sizeof channel->info.route);
                                        // Goes to the node AppendNode returned, not the one built
                                        // from this row, so the channels of a continued device
                                        // gather under one node.
                                        m_model.AppendNode(device, std::move(channel));
                                        ++channels;
                                    });
                  });
    // Must match the unit in which startRow counts. Two devices with 60 and 40 channels give 100
    // in mode 0; in mode 1, two new devices without channel lists give 2.
    return m_queryMode == 1 ? channels + newDevices : channels;
}

// Depends on the order of the row: id, name, type, attributes. The two channel lists spell these
// fields differently (guid and guId, guAttributes and guAttribute), so each caller names its own
// but keeps this order. Domain and route are left for the caller to set.
std::unique_ptr<ModelNode> CNodeQueries::NewChannel(const std::array<const char*, 4>& row) const {
    auto channel = std::make_unique<ModelNode>();
    channel->info.kind = ReadInt(row[2], 0);
    channel->info.attributes = ReadInt(row[3], 0);
    SetField(channel->info.id, sizeof channel->info.id, row[0]);
    SetField(channel->info.name, sizeof channel->info.name, Utf8ToAnsi(row[1]).c_str());
    channel->info.transport = m_defaultTransport;
    channel->info.streamLevel = m_defaultStreamLevel;
    return channel;
}

int CNodeQueries::QueryChannels(ModelNode* device, int startRow, long& total) {
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetGuList", &request);
    if (!root) return -1;
    AddText(root, "sessionId", m_sessionId);
    AddText(root, "puId", Field(device->info.id));
    AddText(root, "pageSize", IntToStr(kPageRows));
    AddText(root, "startRow", IntToStr(startRow));
    ZXmlPtr<IZXmlDocument> answer;
    IZXmlElement* message = Exchange(request, nullptr, answer);  // channel queries leave no debug copy
    const char* totalCount = XmlChildText(message, "totalCount");
    IZXmlElement* list = message ? message->FirstChildElement("guList") : nullptr;
    const char* count = list ? list->GetAttribute("count") : nullptr;
    if (!totalCount || !count) return -1;
    total = ReadInt(totalCount, 0);
    ForEachXmlRow(list, "gu", {"guId", "guName", "guType", "guAttribute"}, [&](IZXmlElement*, const auto& row) {
        if (!FreshRow(row[0])) return;
        auto channel = NewChannel(row);
        std::memcpy(channel->info.domainId, device->info.domainId, sizeof channel->info.domainId);
        m_model.AppendNode(device, std::move(channel));
    });
    // The row count stated on the list itself, not the number of nodes appended; the walk hears
    // about repeated rows through FreshRow.
    return static_cast<int>(std::atol(count));
}

int CNodeQueries::QueryChildDomains(ModelNode* domain, int startRow, long& total) {
    IZXmlDocument* request = nullptr;
    IZXmlElement* root = NewRequest("GetChildDomain", &request);
    if (!root) return -1;
    AddText(root, "sessionId", m_sessionId);
    // Our own login domain, whereas domainId below names the domain whose children are wanted. The
    // two differ as soon as a child domain is expanded.
    AddText(root, "cuDomain", m_domainId);
    AddText(root, "username", AnsiToUtf8(m_userName));
    AddText(root, "domainId", AnsiToUtf8(Field(domain->info.domainId)));
    AddDomainNode(root, domain->info);
    AddText(root, "pageSize", IntToStr(kPageRows));
    AddText(root, "startRow", IntToStr(startRow));
    ZXmlPtr<IZXmlDocument> answer;
    IZXmlElement* message = Exchange(request, "GetChildDomain", answer);
    const char* countText = XmlChildText(message, "count");
    IZXmlElement* list = message ? message->FirstChildElement("childDomainList") : nullptr;
    const char* count = list ? list->GetAttribute("count") : nullptr;
    if (!countText || !count) return -1;
    total = ReadInt(countText, 0);
    ForEachXmlRow(
        list, "childDomain", {"id", "name", "authStatus", "childStatus"}, [&](IZXmlElement*, const auto& row) {
            const char* id = row[0];
            const char* name = row[1];
            const char* auth = row[2];
            const char* online = row[3];
            if (!FreshRow(id)) return;
            auto node = std::make_unique<ModelNode>();
            node->info.kind = kNodeDomain;
            const std::string domainId = Utf8ToAnsi(id);
            SetField(node->info.id, sizeof node->info.id, domainId.c_str());
            SetField(node->info.domainId, sizeof node->info.domainId, domainId.c_str());
            SetField(node->info.name, sizeof node->info.name, Utf8ToAnsi(name).c_str());
            // Online only if the domain is both authorised and connected: 1 and 1 give 1, while 1
            // and 0 give 0.
            node->info.state = ReadInt(auth, 0) != 0 && ReadInt(online, 0) != 0 ? 1 : 0;
            node->info.transport = m_defaultTransport;
            node->info.streamLevel = m_defaultStreamLevel;
            node->info.routeCount = domain->info.routeCount;
            std::memcpy(node->info.route, domain->info.route, sizeof node->info.route);
            // The route is the parent's plus the domain's own id, up to two entries. Below our
            // domain, 2000 gets {2000}; 3000 under it gets {2000, 3000}; 4000 under that is full
            // and keeps {2000, 3000}, so its own id travels only in domainId.
            if (node->info.routeCount < 2) {
                SetField(node->info.route[node->info.routeCount], sizeof node->info.route[0], domainId.c_str());
                ++node->info.routeCount;
            }
            m_model.AppendNode(domain, std::move(node));
        });
    return static_cast<int>(std::atol(count));
}
