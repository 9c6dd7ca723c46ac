/*
 * Speaks to the CMS over a command channel and turns its XML answers into result codes, records
 * and calls on the sink. A request goes from Begin through Exchange::Send to WallResult or
 * KeyResult, which reduce channel failure, missing answer and CMS code to one number. Lists are
 * read page by page: PageThrough drives a page function, and the two share m_walk and
 * m_lastPageRows. Notices subscribed in Attach reach the same sink as queried screen states. The
 * object may be destroyed while a request waits, so after a send the lifetime token has to be
 * checked before a member is used.
 */
#include "plugins/tvwall/models/CWallConfig.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "command/ChannelRequest.h"
#include "command/IZevoCommand.h"
#include "common/LogWrite.h"
#include "common/PageWalk.h"
#include "common/StringUtil.h"
#include "plugins/tvwall/models/ChannelIds.h"
#include "plugins/tvwall/models/DivisionModes.h"
#include "plugins/tvwall/models/IWallConfigSink.h"
#include "plugins/tvwall/models/WallXmlRead.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

namespace {

// Limits one request, not a whole load: a list of three pages may wait up to three times this
// long.
constexpr uint32_t kRequestTimeoutMs = 2000;
constexpr const char* kSerialSection = "TVWall";

}  // namespace

// One request and its answer: the sequence number goes back to the allocator
// and both documents are released when it ends, whatever happened.
class CWallConfig::Exchange {
public:
    // The parser is borrowed from the configuration and may be null. Create then gives no root,
    // and the request methods return before anything is sent.
    explicit Exchange(IZXmlParser* parser) : m_parser(parser) {}

    // The document is handed to m_request even when no root came back, so a half-made message is
    // released with the exchange as well.
    IZXmlElement* Create(const char* type) {
        if (!m_parser) return nullptr;
        IZXmlDocument* document = nullptr;
        IZXmlElement* root = m_parser->CreateMessage(&document, type);
        m_request.reset(document);
        return root;
    }
    // The channel's result: 0, or its error code.
    int Send(IZevoCommand* command) {
        // Without a request document m_sent keeps its initial -1, so WallResult and KeyResult
        // treat the exchange as failed even though nothing went out.
        if (!m_request) return ZEVO_CMD_NO_TYPE;
        // The code is kept as well as returned, because the callers ignore the return value and
        // let WallResult or KeyResult read it through Sent.
        m_sent = RequestOnChannel(*command, m_request, m_answer, kRequestTimeoutMs);
        return m_sent;
    }
    int Sent() const { return m_sent; }
    // The answer's "message" root, null when there is none.
    IZXmlElement* Answer() const { return m_answer ? m_answer->FirstChildElement("message") : nullptr; }
    bool HasAnswerDocument() const { return m_answer != nullptr; }
    // The configuration that asked: gone when it was destroyed during the wait.
    std::weak_ptr<char> owner;

private:
    // Not owned, and gone with the configuration, so it must not be used once the wait has begun.
    IZXmlParser* m_parser;
    ZXmlPtr<IZXmlDocument> m_request;
    ZXmlPtr<IZXmlDocument> m_answer;
    int m_sent = -1;
};

// The sink is held by reference and must outlive this object. A missing parser or configuration is
// tolerated here: requests then fail for want of a root, and the serial settings report -1 or an
// empty path.
CWallConfig::CWallConfig(IWallConfigSink& sink) : m_sink(sink), m_parser(ZevoCreateParser()) {
    if (m_parser) m_config.reset(m_parser->GetConfig());
    if (m_config) m_config->Load("cu_config.xml");
}

// The subscriptions carry this object's address, so they have to end before it does; a later
// notice would otherwise be delivered to a destroyed object. The channel must therefore still
// exist at this point unless Detach was called earlier.
CWallConfig::~CWallConfig() { Detach(); }

namespace {

// Makes a plain callback out of a member function: the handler is fixed at compile time, and user
// is the this pointer that Attach gave to Subscribe. Passing any other pointer there would break
// the cast.
template <void (CWallConfig::*Handle)(IZXmlDocument*)>
int NoticeHandler(IZevoCommand* /*channel*/, int /*sequence*/, IZXmlDocument* message, void* user) {
    (static_cast<CWallConfig*>(user)->*Handle)(message);
    return 1;
}

}  // namespace

// Calling it again with the same channel renews the session and domain and keeps the
// subscriptions, since ids other than -1 are left alone. One that is still -1 is tried again. A
// different channel detaches first, while m_command still names the old one, because an id has to
// be given back to the channel that issued it. A null channel leaves the object detached.
void CWallConfig::Attach(IZevoCommand* command, const std::string& sessionId, const std::string& cuDomain) {
    if (command != m_command) Detach();
    m_command = command;
    m_sessionId = sessionId;
    m_cuDomain = cuDomain;
    if (!m_command) return;
    if (m_playSubscription == -1)
        m_playSubscription = m_command->Subscribe("TwPlayNotify", NoticeHandler<&CWallConfig::HandlePlayNotice>, this);
    if (m_operateSubscription == -1)
        m_operateSubscription =
            m_command->Subscribe("TwOperateNotify", NoticeHandler<&CWallConfig::HandleOperateNotice>, this);
    if (m_onlineSubscription == -1)
        m_onlineSubscription =
            m_command->Subscribe("decoderOnlineStateNotify", NoticeHandler<&CWallConfig::HandleOnlineNotice>, this);
}

// Detaches even when the channel is the same, so that a list-only object holds no subscriptions
// and hears no notices. PageThrough asks stop before each page; an empty function means the load
// is not interrupted.
void CWallConfig::AttachForLists(IZevoCommand* command, const std::string& sessionId, const std::string& cuDomain,
                                 std::function<bool()> stop) {
    Detach();
    m_command = command;
    m_sessionId = sessionId;
    m_cuDomain = cuDomain;
    m_stop = std::move(stop);
}

void CWallConfig::Detach() {
    // Every id is set to -1 even when there is no channel to unsubscribe from, so the next Attach
    // subscribes afresh. The channel pointer is cleared last because the loop needs it; from then
    // on requests return kWallNoChannel.
    for (int* id : {&m_playSubscription, &m_operateSubscription, &m_onlineSubscription}) {
        if (*id != -1 && m_command) m_command->Unsubscribe(*id);
        *id = -1;
    }
    m_command = nullptr;
}

// ---- building and sending ----

IZXmlElement* CWallConfig::Begin(Exchange& exchange, const char* type, bool keyboard) {
    // Starts the message with the fields its kind needs: the session for each request, plus domain
    // and user for the keyboard ones. The weak reference to m_lifetime has to be taken here,
    // before the send, since it is what later shows that this object was destroyed during the
    // wait.
    IZXmlElement* root = exchange.Create(type);
    if (!root) return nullptr;
    exchange.owner = m_lifetime;
    AddText(root, "sessionId", m_sessionId);
    if (keyboard) {
        AddText(root, "cuDomain", m_cuDomain);
        AddText(root, "user", m_user);
    }
    return root;
}

// The parser is not checked because callers pass a root from Begin, and a root exists only when
// there is a parser.
void CWallConfig::AddInt(IZXmlElement* parent, const char* name, long long value) {
    m_parser->AddChildText(parent, name, std::to_string(value).c_str());
}

void CWallConfig::AddText(IZXmlElement* parent, const char* name, const std::string& text) {
    m_parser->AddChildText(parent, name, text.c_str());
}

// Gives -1 when the channel failed, -2 when no message came back, and otherwise the CMS's own
// resultCode. For a list, any code but 0 becomes -2: a resultCode of 5 is returned as 5 for an
// order and as -2 for a list page.
int CWallConfig::WallResult(Exchange& exchange, bool list) {
    if (exchange.owner.expired()) return -1;  // closed during the wait: none of it may be touched
    // Records that the CMS answered, not that it agreed: a refusal with a nonzero resultCode still
    // sets it to true.
    m_lastAnswered = exchange.Sent() == 0 && exchange.Answer() != nullptr;
    if (exchange.Sent() != 0) return -1;
    IZXmlElement* message = exchange.Answer();
    if (!message) return -2;
    const int code = static_cast<int>(WallChildInt(message, "resultCode", -1));
    if (list) return code == 0 ? 0 : -2;
    return code;
}

// Unlike WallResult it passes the channel's error code on: a send that failed with 7 gives 7 here
// and -1 there. Channel codes and CMS codes thus share one return value, and m_lastAnswered tells
// which of the two it was.
int CWallConfig::KeyResult(Exchange& exchange) {
    if (exchange.owner.expired()) return kWallNoAnswer;  // closed during the wait: none of it may be touched
    m_lastAnswered = exchange.Sent() == 0 && exchange.Answer() != nullptr;
    if (exchange.Sent() != 0) return exchange.Sent();
    IZXmlElement* message = exchange.Answer();
    if (!message) return kWallNoAnswer;
    return static_cast<int>(WallChildInt(message, "resultCode", kWallNoAnswer));
}

// Carries the orders that need nothing from the answer but its code. The fields follow the session
// id in the order given. Between Send and WallResult no member may be used, as the wait may have
// outlived this object.
int CWallConfig::SimpleWallRequest(const char* type, const std::vector<std::pair<const char*, long long>>& fields) {
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, type, false);
    if (!root) return -1;
    for (const auto& field : fields) AddInt(root, field.first, field.second);
    exchange.Send(m_command);
    return WallResult(exchange, false);
}

// The keyboard counterpart of SimpleWallRequest: the message also names domain and user, and a
// channel error reaches the caller unchanged.
int CWallConfig::SimpleKeyRequest(const char* type, const std::vector<std::pair<const char*, long long>>& fields) {
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, type, true);
    if (!root) return kWallNoAnswer;
    for (const auto& field : fields) AddInt(root, field.first, field.second);
    exchange.Send(m_command);
    return KeyResult(exchange);
}

// ---- lists ----

template <class Page>
int CWallConfig::PageThrough(Page page, int pageSize, long long rowCap) {
    // The CMS's total never drives the pages alone: see CPageWalk.
    CPageWalk walk(pageSize, rowCap);
    // Lets the page functions report row ids to this walk without taking it as a parameter. There
    // is one such pointer, so one object can run only one list load at a time.
    m_walk = &walk;
    int result = 0;
    const std::weak_ptr<char> alive = m_lifetime;
    for (bool more = true; more;) {
        // The page function counts upwards from here, so without the reset the rows of earlier
        // pages would be counted again.
        m_lastPageRows = 0;
        int total = 0;
        // A load that is no longer wanted ends between pages, incomplete.
        const bool stopped = m_stop && m_stop();
        // A stopped load keeps result 0, so the return value alone does not tell it from a
        // finished one; m_listIncomplete does.
        result = stopped ? 0 : page(walk.NextRow(), total);
        if (alive.expired()) return kWallNoAnswer;  // closed during the page's wait: nothing here is left
        // A failed or stopped page is reported as not good, which ends the walk. Otherwise the
        // walk weighs the rows that really came against the total the CMS claimed.
        more = walk.EndPage(result == 0 && !stopped, m_lastPageRows, total);
    }
    // The walk is a local variable, so the pointer must be cleared before it goes out of scope. A
    // page method called directly afterwards, such as GetTw, then finds null and skips the check
    // for repeated rows.
    m_walk = nullptr;
    // Describes the latest load only; the next PageThrough overwrites it, so read it before
    // starting another list.
    m_listIncomplete = walk.Incomplete();
    if (m_listIncomplete)
        LogWrite("TV wall: a list stopped after %d pages and %lld rows (%d); it is incomplete", walk.Pages(),
                 walk.HeldRows(), result);
    return result;
}

// A page of a wall list: pageSize, startRow and the fields asked, then each
// row of <listName> counted for the paging and handed on when it has every
// required field.
int CWallConfig::ListPage(const char* type, const std::vector<std::pair<const char*, long long>>& fields, int startRow,
                          int& totalCount, const char* listName, const char* rowName,
                          std::initializer_list<const char*> required, const std::function<void(IZXmlElement*)>& row) {
    // The page function behind the wall, screen, tour and group lists. totalCount is written only
    // after a good answer, so a failed page leaves the caller's value as it was.
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, type, false);
    if (!root) return -1;
    AddInt(root, "pageSize", kWallPageSize);
    AddInt(root, "startRow", startRow);
    for (const auto& field : fields) AddInt(root, field.first, field.second);
    exchange.Send(m_command);
    const int result = WallResult(exchange, true);
    if (result != 0) return result;
    IZXmlElement* message = exchange.Answer();
    // Brings the total into the range of an int before the cast: -3 becomes 0, and 5000000000
    // becomes 2147483647.
    totalCount = static_cast<int>(std::clamp<long long>(WallChildInt(message, "totalCount"), 0, INT_MAX));
    // A missing list element is read as a page without rows and still gives 0, so an empty list is
    // not an error.
    IZXmlElement* list = message->FirstChildElement(listName);
    for (IZXmlElement* each = list ? list->FirstChildElement(rowName) : nullptr; each;
         each = each->NextSiblingElement()) {
        // Counted before the checks below, so the figure is what the CMS sent, not what was kept:
        // 20 rows with 3 repeats count as 20. A page of unusable rows is thus not mistaken for an
        // empty one.
        ++m_lastPageRows;
        // A row the walk already holds (a CMS that ignores startRow) is not taken twice.
        const char* id = WallChildText(each, "id");
        // A row without an id passes this check but fails the next one, because the four lists
        // read here all require the id.
        if (m_walk && id && !m_walk->NoteRow(id)) continue;
        if (WallHasChildren(each, required)) row(each);
    }
    return 0;
}

// Pages add to m_walls without emptying it, which is why ReadWalls calls InitWallRoot before it
// loads.
int CWallConfig::GetTw(int startRow, int& totalCount) {
    return ListPage("GetTw", {}, startRow, totalCount, "twList", "tw", {"id", "name"}, [this](IZXmlElement* each) {
        ST_WALL_NODE_INFO wall{};
        wall.id = static_cast<int32_t>(WallChildInt(each, "id"));
        WallChildToField(each, "name", wall.name, sizeof wall.name);
        m_walls.Insert(wall);
    });
}

// Screens are not kept here: each one goes straight to the sink, which has to store it if it is
// wanted. A row without screenNum is still accepted, as that field is not among the required ones.
int CWallConfig::GetScreens(int twId, int startRow, int& totalCount) {
    return ListPage("GetScreens", {{"twId", twId}}, startRow, totalCount, "screens", "screen",
                    {"id", "screenName", "onlineState", "coordinateX", "coordinateY", "length", "width", "puMinorType"},
                    [this, twId](IZXmlElement* each) {
                        ST_SCREEN_INFO screen{};
                        screen.id = static_cast<int32_t>(WallChildInt(each, "id"));
                        screen.screenNum = static_cast<int32_t>(WallChildInt(each, "screenNum"));
                        WallChildToField(each, "screenName", screen.name, sizeof screen.name);
                        // Taken from the request, since the rows are those of the wall that was
                        // asked for.
                        screen.twId = twId;
                        // The division mode and lock state set here are fixed starting values, not
                        // something read from the row. GetScreenState reads both and reports them
                        // through OnDivisionInfo and OnScreenLock.
                        screen.divisionId = kListedDivisionMode;
                        screen.onlineState = static_cast<int32_t>(WallChildInt(each, "onlineState"));
                        screen.lockState = 0;
                        screen.puMinorType = static_cast<int32_t>(WallChildInt(each, "puMinorType"));
                        float place[4] = {};
                        const char* names[4] = {"coordinateX", "coordinateY", "length", "width"};
                        // All four numbers must be readable. The return leaves only this row's
                        // function, so one bad screen is left out and the page goes on with the
                        // next.
                        for (int i = 0; i < 4; ++i)
                            if (!WallChildFraction(each, names[i], place[i])) return;  // not placeable: dropped
                        m_sink.OnScreenInfo(screen, place[0], place[1], place[2], place[3]);
                    });
}

// A row has to carry autoJump to be taken, although its value is not kept; tourNum may be missing.
int CWallConfig::GetTour(int startRow, int& totalCount) {
    return ListPage("GetTour", {}, startRow, totalCount, "tourList", "tour", {"id", "name", "autoJump"},
                    [this](IZXmlElement* each) {
                        ST_TOUR_NODE_INFO tour{};
                        tour.id = static_cast<int32_t>(WallChildInt(each, "id"));
                        tour.tourNum = static_cast<int32_t>(WallChildInt(each, "tourNum"));
                        WallChildToField(each, "name", tour.name, sizeof tour.name);
                        m_tours.Insert(tour);
                    });
}

// Groups of all walls come in one list, so twId is required and stored with each; groupNum may be
// missing.
int CWallConfig::GetGroup(int startRow, int& totalCount) {
    return ListPage("GetGroup", {}, startRow, totalCount, "groupList", "group", {"id", "twId", "name"},
                    [this](IZXmlElement* each) {
                        ST_GROUP_NODE_INFO group{};
                        group.id = static_cast<int32_t>(WallChildInt(each, "id"));
                        group.twId = static_cast<int32_t>(WallChildInt(each, "twId"));
                        group.groupNum = static_cast<int32_t>(WallChildInt(each, "groupNum"));
                        WallChildToField(each, "name", group.name, sizeof group.name);
                        m_groups.Insert(group);
                    });
}

int CWallConfig::LoadWalls() {
    return PageThrough([this](int row, int& total) { return GetTw(row, total); }, kWallPageSize, kPageWalkRowCap);
}
// Has a row cap of its own. Screens reach the sink as each page arrives, so a load that fails on
// page 3 has already handed over the screens of pages 1 and 2.
int CWallConfig::LoadScreens(int twId) {
    return PageThrough([this, twId](int row, int& total) { return GetScreens(twId, row, total); }, kWallPageSize,
                       kWallScreenCap);
}
int CWallConfig::LoadTours() {
    return PageThrough([this](int row, int& total) { return GetTour(row, total); }, kWallPageSize, kPageWalkRowCap);
}
int CWallConfig::LoadGroups() {
    return PageThrough([this](int row, int& total) { return GetGroup(row, total); }, kWallPageSize, kPageWalkRowCap);
}

// The load's result is not passed on: after a failure midway the rows read until then are
// returned, and m_listIncomplete is where to see that some are lacking. The same holds for
// ReadTours and ReadGroups.
std::vector<ST_WALL_NODE_INFO> CWallConfig::ReadWalls() {
    InitWallRoot("");
    LoadWalls();
    return m_walls.RootRecords();
}
std::vector<ST_TOUR_NODE_INFO> CWallConfig::ReadTours() {
    InitTourRoot("");
    LoadTours();
    return m_tours.RootRecords();
}
std::vector<ST_GROUP_NODE_INFO> CWallConfig::ReadGroups() {
    InitGroupRoot("");
    LoadGroups();
    return m_groups.RootRecords();
}

// ---- screens ----

int CWallConfig::GetScreenState(int twId, int screenId, int stopWhenLocked, int fullScreenOnly) {
    // One answer feeds up to three kinds of report, in this order: lock, full screen, then the
    // cells. A nonzero fullScreenOnly leaves out the first and the last.
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, "GetScreenState", false);
    if (!root) return -1;
    AddInt(root, "twId", twId);
    AddInt(root, "screenId", screenId);
    exchange.Send(m_command);
    // Read in list mode, so a refusal by the CMS comes back as -2 and its own code is lost.
    const int result = WallResult(exchange, true);
    if (result != 0) return result;
    IZXmlElement* message = exchange.Answer();
    const int mode = static_cast<int>(WallChildInt(message, "divisionId", 1));
    if (fullScreenOnly == 0 && WallChildText(message, "screenLockState")) {
        const int lock = static_cast<int>(WallChildInt(message, "screenLockState"));
        m_sink.OnScreenLock(twId, screenId, lock);
        // Only a lock value of 1 stops here. The result is still 0, but the sink has heard the
        // lock alone and knows nothing new about full screen or cells.
        if (stopWhenLocked != 0 && lock == 1) return 0;
    }
    if (IZXmlElement* full = message->FirstChildElement("fullScreenState")) {
        // The mode is an attribute of the element, not a child. A missing or non-numeric one gives
        // 0, while "2" gives 2.
        const char* modeText = full->GetAttribute("mode");
        const int fullMode = modeText ? static_cast<int>(std::strtol(modeText, nullptr, 10)) : 0;
        ST_DIVISION_INFO division = EmptyDivision();
        // The mode is reported even when these fields are incomplete; the sink then receives the
        // empty division with it.
        if (WallHasChildren(full, {"encoderName", "actionType", "actionResult", "encoderChannel", "level"})) {
            division.divisionNum = 0;
            division.actionType = static_cast<int32_t>(WallChildInt(full, "actionType"));
            ReadDivisionFields(full, false, division);
        }
        m_sink.OnFullScreenState(fullMode, division);
    }
    if (fullScreenOnly != 0) return 0;
    if (IZXmlElement* info = message->FirstChildElement("screenInfo")) {
        bool any = false;
        for (IZXmlElement* each = info->FirstChildElement("division"); each; each = each->NextSiblingElement()) {
            // The sibling step is not limited to a name, so other elements may turn up between the
            // divisions. A null name is compared as an empty string because strcmp must not be
            // given null.
            if (std::strcmp(each->GetName() ? each->GetName() : "", "division") != 0) continue;
            any = true;
            ST_DIVISION_INFO division = EmptyDivision();
            division.actionType = static_cast<int32_t>(WallChildInt(each, "actionType"));
            ReadDivisionFields(each, true, division);
            // The last argument is 0 for a state that was asked for and 1 in HandlePlayNotice, so
            // a sink can tell the two apart.
            m_sink.OnDivisionInfo(twId, screenId, mode, division, 0);
        }
        // A screenInfo without divisions still makes one call, for cell 0 with kActionNone, so
        // that the sink learns the screen's mode. When screenInfo itself is missing, no cell is
        // reported.
        if (!any) {
            ST_DIVISION_INFO nothing = EmptyDivision();
            nothing.divisionNum = 0;
            nothing.actionType = kActionNone;
            m_sink.OnDivisionInfo(twId, screenId, mode, nothing, 0);
        }
    }
    return 0;
}

// Sends the same request as GetScreenState but reads just the mode and does not call the sink. A
// missing divisionId is an error here, -2, where GetScreenState falls back to mode 1. The caller's
// divisionId changes only on success.
int CWallConfig::GetScreenSpliteMode(int twId, int screenId, int& divisionId) {
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, "GetScreenState", false);
    if (!root) return kWallNoAnswer;
    AddInt(root, "twId", twId);
    AddInt(root, "screenId", screenId);
    exchange.Send(m_command);
    const int result = KeyResult(exchange);
    if (result != 0) return result;
    IZXmlElement* message = exchange.Answer();
    if (!WallChildText(message, "divisionId")) return -2;
    divisionId = static_cast<int>(WallChildInt(message, "divisionId"));
    return 0;
}

// Asks for one channel to be played in one cell. The channel's fixed-size fields are turned into
// text with their size as the limit; the stream level has no field of its own and goes in through
// GuIdWithLevel.
int CWallConfig::SendTWRequest(const NodeInfo& channel, const ST_SCREEN_INFO& screen, int divisionNum) {
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, "TwRunStep", false);
    if (!root) return -1;
    AddInt(root, "twId", screen.twId);
    AddInt(root, "screenId", screen.id);
    AddInt(root, "divisionId", screen.divisionId);
    AddInt(root, "divisionNum", divisionNum);
    AddText(root, "encoderName", TextFromField(channel.name, sizeof channel.name));
    AddText(root, "guId", GuIdWithLevel(TextFromField(channel.id, sizeof channel.id), channel.streamLevel));
    AddText(root, "domainId", TextFromField(channel.domainId, sizeof channel.domainId));
    // The route's ids joined by "\" and split again: n ids give n "id" children.
    std::string joined;
    const int32_t listed = channel.routeCount;  // a copy: the packed record's fields are unaligned
    // At most two route entries are read, whatever the record says: a count of 5 becomes 2 and -1
    // becomes 0.
    const int routeCount = std::max(0, std::min<int>(listed, 2));
    for (int i = 0; i < routeCount; ++i) {
        if (i > 0) joined += '\\';
        joined += TextFromField(channel.route[i], sizeof channel.route[i]);
    }
    std::vector<std::string> segments;
    if (routeCount > 0) SplitBackslashList(segments, joined);
    IZXmlElement* node = m_parser->AddChildText(root, "domainNode", "");
    if (node) {
        // The count comes from the split list and not from routeCount, so it equals the number of
        // id children added below. With no route the list is empty, and the node goes out with a
        // count of 0.
        node->SetAttribute("count", std::to_string(segments.size()).c_str());
        for (const std::string& id : segments) AddText(node, "id", id);
    }
    exchange.Send(m_command);
    return WallResult(exchange, false);
}

// This order and the short ones below send ids and return the CMS's code. A result of 0 does not
// call the sink, so the display has to learn the effect from a notice or from GetScreenState.
int CWallConfig::FullScreen(const ST_SCREEN_INFO& screen, int divisionNum) {
    return SimpleWallRequest("FullScreen", {{"twId", screen.twId},
                                            {"screenId", screen.id},
                                            {"divisionId", screen.divisionId},
                                            {"divisionNum", divisionNum}});
}

int CWallConfig::ExitFullScreen(int twId, int screenId) {
    return SimpleWallRequest("ExitFullScreen", {{"twId", twId}, {"screenId", screenId}});
}

int CWallConfig::SendChangeSpliteMode(int twId, int screenId, int divisionId) {
    return SimpleWallRequest("ChangeDivisionMode",
                             {{"twId", twId}, {"screenId", screenId}, {"divisionId", divisionId}});
}

int CWallConfig::ClearDivision(int twId, int screenId, int divisionNum, int operateMode) {
    return SimpleWallRequest(
        "ClearDivision",
        {{"twId", twId}, {"screenId", screenId}, {"divisionNum", divisionNum}, {"operateMode", operateMode}});
}

int CWallConfig::SendTourPlay(int tourId, const ST_SCREEN_INFO& screen, int divisionNum) {
    return SimpleWallRequest("TwRunTour", {{"tourId", tourId},
                                           {"twId", screen.twId},
                                           {"screenId", screen.id},
                                           {"divisionId", screen.divisionId},
                                           {"divisionNum", divisionNum}});
}

// Names the tour alone: unlike SendTourPlay it gives no screen or cell.
int CWallConfig::SendTourStop(int tourId) { return SimpleWallRequest("TwStopTour", {{"tourId", tourId}}); }

// Differs from SendGroupStop in its errors: KeyResult passes the channel's own code on, while the
// stop order reduces it to -1.
int CWallConfig::SendGroupPlay(int groupId) {
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, "TwRunGroup", false);
    if (!root) return kWallNoAnswer;
    AddInt(root, "groupId", groupId);
    exchange.Send(m_command);
    return KeyResult(exchange);
}

int CWallConfig::SendGroupStop(int groupId) { return SimpleWallRequest("TwStopGroup", {{"groupId", groupId}}); }

// ---- keyboard numbers ----

int CWallConfig::QueryGuid(int guNum, ST_GUID_KEY_INFO& out) {
    // Looks up the channel behind a keyboard number. An answer lacking one of the five fields
    // counts as no answer.
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, "QueryGuid", true);
    if (!root) return kWallNoAnswer;
    AddInt(root, "guNum", guNum);
    exchange.Send(m_command);
    const int result = KeyResult(exchange);
    if (result != 0) return result;
    IZXmlElement* message = exchange.Answer();
    if (!WallHasChildren(message, {"guid", "domain", "level", "guAttributes", "guName"})) return kWallNoAnswer;
    // Cleared only after the checks, so a failed query leaves the caller's record intact and a
    // good one keeps no bytes of the old text.
    std::memset(&out, 0, sizeof out);
    // The key number is the one asked for; the answer is not expected to repeat it.
    out.uKeyID = static_cast<uint32_t>(guNum);
    out.level = static_cast<uint8_t>(WallChildInt(message, "level"));
    out.attributes = static_cast<uint8_t>(WallChildInt(message, "guAttributes"));
    WallChildToField(message, "guid", out.szGuID, sizeof out.szGuID);
    WallChildToField(message, "domain", out.domain, sizeof out.domain);
    WallChildToField(message, "guName", out.name, sizeof out.name);
    return 0;
}

int CWallConfig::QueryScreenID(int screenNum, ST_SCREEN_KEY_INFO& out) {
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, "QueryScreenID", true);
    if (!root) return kWallNoAnswer;
    AddInt(root, "screenNum", screenNum);
    exchange.Send(m_command);
    const int result = KeyResult(exchange);
    if (result != 0) return result;
    IZXmlElement* message = exchange.Answer();
    // Both ids are needed to address a screen, so half an answer is refused before out is touched.
    if (!WallHasChildren(message, {"screenID", "twID"})) return kWallNoAnswer;
    out.uKeyID = static_cast<uint32_t>(screenNum);
    out.screenId = static_cast<int32_t>(WallChildInt(message, "screenID"));
    out.twId = static_cast<int32_t>(WallChildInt(message, "twID"));
    return 0;
}

// Reads one page and appends to list without clearing it. It can be called alone, but repeated
// rows are dropped only while PageThrough has set m_walk.
int CWallConfig::QueryUserGuids(int startRow, int& totalCount, std::vector<ST_GUID_KEY_INFO>& list) {
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, "QueryUserGuids", true);
    if (!root) return kWallNoAnswer;
    AddInt(root, "reqNum", kUserGuidPageSize);
    AddInt(root, "startRow", startRow);
    exchange.Send(m_command);
    const int result = KeyResult(exchange);
    if (result != 0) return result;
    IZXmlElement* message = exchange.Answer();
    // Stricter than ListPage, which reads a missing total as 0: here the page fails.
    if (!WallChildText(message, "totalCount")) return kWallNoAnswer;
    totalCount = static_cast<int>(std::clamp<long long>(WallChildInt(message, "totalCount"), 0, INT_MAX));
    IZXmlElement* guList = message->FirstChildElement("guList");
    for (IZXmlElement* each = guList ? guList->FirstChildElement(nullptr) : nullptr; each;
         each = each->NextSiblingElement()) {
        ++m_lastPageRows;
        if (!WallHasChildren(each, {"guid", "domain", "level", "guName", "guNum"})) continue;
        ST_GUID_KEY_INFO key;
        // These rows are not searched for attributes, so that field stays 0; QueryGuid is the
        // method that reads it.
        std::memset(&key, 0, sizeof key);
        key.uKeyID = static_cast<uint32_t>(WallChildInt(each, "guNum"));
        key.level = static_cast<uint8_t>(WallChildInt(each, "level"));
        WallChildToField(each, "guid", key.szGuID, sizeof key.szGuID);
        WallChildToField(each, "domain", key.domain, sizeof key.domain);
        WallChildToField(each, "guName", key.name, sizeof key.name);
        // A key number a page walk already holds (a CMS that ignores startRow) is not taken twice.
        const std::string id = TextFromField(key.szGuID, sizeof key.szGuID) + "/" + std::to_string(key.level) + "/" +
                               std::to_string(key.uKeyID);
        // A row is known by channel, level and key number together. Channel A1 at level 0 under
        // key 12 is noted as "A1/0/12", so the same channel under key 13 is a different row and is
        // kept.
        if (m_walk && !m_walk->NoteRow(id)) continue;
        list.push_back(key);
    }
    return 0;
}

// Entries already in list stay and are unknown to the walk, so pass an empty vector to get just
// the CMS's rows.
int CWallConfig::LoadUserGuids(std::vector<ST_GUID_KEY_INFO>& list) {
    return PageThrough([this, &list](int row, int& total) { return QueryUserGuids(row, total, list); },
                       kUserGuidPageSize, kUserGuidCap);
}

// Sends one batch of key numbers. If an element cannot be added it returns before the send, so a
// half-built batch does not go out and the count attribute matches the gu children. A count of 0
// sends an empty guList and does not read entries.
int CWallConfig::SetUserGuids(bool firstReq, const ST_GUID_KEY_INFO* entries, int count) {
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, "SetUserGuids", true);
    if (!root) return kWallNoAnswer;
    AddInt(root, "firstReq", firstReq ? 1 : 0);
    IZXmlElement* list = m_parser->AddChildText(root, "guList", "");
    if (!list) return kWallNoAnswer;
    list->SetAttribute("count", std::to_string(count).c_str());
    for (int i = 0; i < count; ++i) {
        const ST_GUID_KEY_INFO& entry = entries[i];
        IZXmlElement* gu = m_parser->AddChildText(list, "gu", "");
        if (!gu) return kWallNoAnswer;
        AddText(gu, "guid", TextFromField(entry.szGuID, sizeof entry.szGuID));
        AddText(gu, "domain", TextFromField(entry.domain, sizeof entry.domain));
        AddInt(gu, "level", entry.level);
        AddInt(gu, "guNum", entry.uKeyID);
    }
    exchange.Send(m_command);
    return KeyResult(exchange);
}

// Sends the list in batches, with only the first marked firstReq. If the page size were 100, 250
// entries would go out from offsets 0, 100 and 200 with counts 100, 100 and 50. The test stands at
// the end of the loop so that an empty list still sends one request, with firstReq set and a count
// of 0.
SaveGuidsResult CWallConfig::SaveUserGuids(const std::vector<ST_GUID_KEY_INFO>& list) {
    SaveGuidsResult outcome;
    size_t offset = 0;
    do {
        const int count = static_cast<int>(std::min<size_t>(kUserGuidPageSize, list.size() - offset));
        outcome.result = SetUserGuids(offset == 0, list.data() + offset, count);
        if (outcome.result != 0) {
            // A failure of the first batch means none was accepted; a later one means the CMS has
            // already taken the batches before it.
            outcome.partial = offset > 0;
            return outcome;
        }
        offset += static_cast<size_t>(count);
    } while (offset < list.size());
    return outcome;
}

int CWallConfig::SetScreenNum(const ST_SCREEN_KEY_INFO& key) {
    return SimpleKeyRequest("SetScreenNum", {{"screenID", key.screenId}, {"screenNum", key.uKeyID}});
}

// Fills out only on success. The key number is copied from the argument, and only the tour's id
// comes from the answer.
int CWallConfig::QueryTourID(int tourNum, WallKeyPair& out) {
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, "QueryTourID", true);
    if (!root) return kWallNoAnswer;
    AddInt(root, "tourNum", tourNum);
    exchange.Send(m_command);
    const int result = KeyResult(exchange);
    if (result != 0) return result;
    if (!WallChildText(exchange.Answer(), "tourID")) return kWallNoAnswer;
    out.id = static_cast<int32_t>(WallChildInt(exchange.Answer(), "tourID"));
    out.keyNum = tourNum;
    return 0;
}

// Uses the pair as QueryTourID fills it, id for the tour and keyNum for its number, so a queried
// pair can be sent back unchanged.
int CWallConfig::SetTourNum(const WallKeyPair& pair) {
    return SimpleKeyRequest("SetTourNum", {{"tourID", pair.id}, {"tourNum", pair.keyNum}});
}

// Works as QueryTourID does, for groups: a missing groupID counts as no answer and leaves out as
// it was.
int CWallConfig::QueryGroupID(int groupNum, WallKeyPair& out) {
    if (!m_command) return kWallNoChannel;
    Exchange exchange(m_parser.get());
    IZXmlElement* root = Begin(exchange, "QueryGroupID", true);
    if (!root) return kWallNoAnswer;
    AddInt(root, "groupNum", groupNum);
    exchange.Send(m_command);
    const int result = KeyResult(exchange);
    if (result != 0) return result;
    if (!WallChildText(exchange.Answer(), "groupID")) return kWallNoAnswer;
    out.id = static_cast<int32_t>(WallChildInt(exchange.Answer(), "groupID"));
    out.keyNum = groupNum;
    return 0;
}

int CWallConfig::SetGroupNum(const WallKeyPair& pair) {
    return SimpleKeyRequest("SetGroupNum", {{"groupID", pair.id}, {"groupNum", pair.keyNum}});
}

// ---- serial settings ----

int CWallConfig::GetSerialConfig(ST_SERIAL_CONFIG& config, int& autoOpen) {
    // Without a configuration both outputs stay untouched, so the caller must check the result
    // before using them.
    if (!m_config) return -1;
    autoOpen = 0;
    // Defaults are set first and then overwritten key by key, so a setting missing from the file
    // keeps its default.
    config = ST_SERIAL_CONFIG{1, 9600, 8, 0, 0};
    // Replaces the value only when the key exists. Text that is present but not a number reads as
    // 0, not as the default.
    auto read = [this](const char* key, long long& value) {
        if (const char* text = m_config->GetValue(kSerialSection, key)) value = std::strtoll(text, nullptr, 10);
    };
    // The two arrays and the assignments below depend on one shared order: index 3 is parity in
    // all three. A new setting has to take the same place in each, and the loop bound has to grow
    // with them.
    long long values[6] = {autoOpen, config.port, config.baudRate, config.parity, config.byteSize, config.stopBits};
    const char* keys[6] = {"serial_auto",   "serial_port",     "serial_baudrate",
                           "serial_parity", "serial_bytesize", "serial_stopbits"};
    for (int i = 0; i < 6; ++i) read(keys[i], values[i]);
    autoOpen = static_cast<int>(values[0]);
    config.port = static_cast<int32_t>(values[1]);
    config.baudRate = static_cast<int32_t>(values[2]);
    config.parity = static_cast<uint8_t>(values[3]);
    config.byteSize = static_cast<uint8_t>(values[4]);
    config.stopBits = static_cast<uint8_t>(values[5]);
    return 0;
}

// A missing configuration and a missing key both give an empty path, so the caller cannot tell
// them apart.
std::string CWallConfig::GetSerialPath() {
    const char* text = m_config ? m_config->GetValue(kSerialSection, "serial_path") : nullptr;
    return text ? text : "";
}

int CWallConfig::SetSerialPath(const std::string& path) {
    if (!m_config) return -1;
    m_config->SetValue(kSerialSection, "serial_path", path.c_str());
    return 0;
}

// Writes the keys that GetSerialConfig reads. With a null config only serial_auto changes and the
// port settings stay as they are.
int CWallConfig::SetSerialConfig(int autoOpen, const ST_SERIAL_CONFIG* config) {
    if (!m_config) return -1;
    m_config->SetValue(kSerialSection, "serial_auto", std::to_string(autoOpen).c_str());
    if (config) {
        m_config->SetValue(kSerialSection, "serial_port", std::to_string(config->port).c_str());
        m_config->SetValue(kSerialSection, "serial_baudrate", std::to_string(config->baudRate).c_str());
        m_config->SetValue(kSerialSection, "serial_parity", std::to_string(config->parity).c_str());
        m_config->SetValue(kSerialSection, "serial_bytesize", std::to_string(config->byteSize).c_str());
        m_config->SetValue(kSerialSection, "serial_stopbits", std::to_string(config->stopBits).c_str());
    }
    return 0;
}

// ---- notices ----

void CWallConfig::HandlePlayNotice(IZXmlDocument* document) {
    // The sink hears OnTwPlay first, so it knows the screen, the mode and keepOther before the
    // cells arrive one by one.
    IZXmlElement* message = document ? document->FirstChildElement("message") : nullptr;
    if (!message) return;
    if (!WallHasChildren(message, {"actionType", "groupName", "twId", "screenId", "divisionId", "keepOther"})) return;
    const int twId = static_cast<int>(WallChildInt(message, "twId"));
    const int screenId = static_cast<int>(WallChildInt(message, "screenId"));
    const int divisionId = static_cast<int>(WallChildInt(message, "divisionId"));
    m_sink.OnTwPlay(twId, screenId, divisionId, static_cast<int>(WallChildInt(message, "keepOther")));
    IZXmlElement* info = message->FirstChildElement("screenInfo");
    for (IZXmlElement* each = info ? info->FirstChildElement(nullptr) : nullptr; each;
         each = each->NextSiblingElement()) {
        // An incomplete cell is skipped by itself; the others in the notice are still reported.
        if (!WallHasChildren(each, {"divisionNum", "encoderName", "actionResult", "encoderChannel", "level"})) continue;
        ST_DIVISION_INFO division = EmptyDivision();
        // The action and the group name stand once in the message and hold for every cell, so they
        // are copied into each record; the remaining fields come from the cell's own element.
        division.actionType = static_cast<int32_t>(WallChildInt(message, "actionType"));
        WallChildToField(message, "groupName", division.groupName, sizeof division.groupName);
        ReadDivisionFields(each, true, division);
        m_sink.OnDivisionInfo(twId, screenId, divisionId, division, 1);
    }
}

void CWallConfig::HandleOperateNotice(IZXmlDocument* document) {
    IZXmlElement* message = document ? document->FirstChildElement("message") : nullptr;
    if (!message) return;
    // The notice is passed on whole or not at all, since a missing number could not be told from a
    // real value once it is in the call.
    if (!WallHasChildren(message, {"actionType", "twId", "screenId", "divisionId", "divisionNum", "operateMode"}))
        return;
    auto value = [message](const char* name) { return static_cast<int>(WallChildInt(message, name)); };
    m_sink.OnTwOperate(value("actionType"), value("twId"), value("screenId"), value("divisionId"), value("divisionNum"),
                       value("operateMode"));
}

void CWallConfig::HandleOnlineNotice(IZXmlDocument* document) {
    IZXmlElement* message = document ? document->FirstChildElement("message") : nullptr;
    if (!message) return;
    // One state covers all the screens listed. Requiring screenInfo here is also what allows the
    // loop below to use info without a null check.
    if (!WallHasChildren(message, {"onlineState", "screenInfo"})) return;
    const int state = static_cast<int>(WallChildInt(message, "onlineState"));
    IZXmlElement* info = message->FirstChildElement("screenInfo");
    for (IZXmlElement* each = info->FirstChildElement(nullptr); each; each = each->NextSiblingElement()) {
        if (!WallHasChildren(each, {"twId", "screenId"})) continue;
        m_sink.OnScreenOnline(static_cast<int>(WallChildInt(each, "twId")),
                              static_cast<int>(WallChildInt(each, "screenId")), state);
    }
}
