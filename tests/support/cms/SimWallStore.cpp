/*
 * Keeps the state of simulated video walls in memory and answers the requests that read or change
 * it. The constructor registers the handlers, and each request passes a common wrapper for latency
 * and refusals before its own answer is made. One mutex guards the lists and settings; the private
 * lookups take no lock themselves and rely on the caller holding it. Handlers that announce a
 * change alter the screen under the lock, copy it, unlock, push the notice from the copy and only
 * then return their answer. Tests fill the store through LoadSample, Generate or the Add methods
 * and read it back as copies or as text.
 */
#include "tests/support/cms/SimWallStore.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimMessage.h"
#include "tests/support/cms/SimOrganisation.h"

namespace cmssim {

namespace {

// TwRunStep answers this when the camera is not among the known channels.
constexpr int kRefusedCamera = 301;

// Number of cells in a division mode, so mode 4 has cells 0 to 8. An unknown mode gives 0, which
// ChangeDivisionMode refuses outright and which makes every cell number out of range elsewhere.
int CellCount(int mode) {
    static const int kCells[] = {0, 1, 4, 6, 9, 16, 25, 36};
    return mode >= 1 && mode <= 7 ? kCells[mode] : 0;
}

// Default stream formatting keeps six significant digits and drops trailing zeros: 1/3.0 becomes
// 0.333333 and 0.25 stays 0.25.
std::string Fraction(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The level travels as the character before the id's last "-".
int LevelOfGuId(const std::string& guId) {
    // In "PU1-AV-2-01" the last dash stands before "01" and the character before it is 2, so the
    // level is 2. Without such a digit the level is 0.
    const size_t dash = guId.rfind('-');
    if (dash == std::string::npos || dash == 0) return 0;
    const char digit = guId[dash - 1];
    return digit >= '0' && digit <= '9' ? digit - '0' : 0;
}

// The id as the organisation lists it: level digit 0.
std::string PlainGuId(const std::string& guId) {
    // Overwrites one character and keeps the length: "PU1-AV-2-01" becomes "PU1-AV-0-01". An id
    // with no dash, or with its only dash in front, comes back unchanged.
    const size_t dash = guId.rfind('-');
    if (dash == std::string::npos || dash == 0) return guId;
    std::string plain = guId;
    plain[dash - 1] = '0';
    return plain;
}

// The number after the last dash: "PU1-AV-0-01" gives 1. An id without a dash gives -1, and text
// that is no number gives 0.
int ChannelOfGuId(const std::string& guId) {
    const size_t dash = guId.rfind('-');
    return dash == std::string::npos ? -1 : std::atoi(guId.c_str() + dash + 1);
}

SimMessage Answer(const SimRequest& request, int resultCode = 0) {
    return CmsSimulator::MakeAnswer(request, resultCode);
}

// The fallback -1 keeps an absent number apart from 0, which is a valid cell: TwRunStep refuses
// -1, while ClearDivision takes it as the whole screen.
int Field(const SimRequest& request, const char* name, int fallback = -1) {
    return static_cast<int>(request.message.FieldInt(name, fallback));
}

void AddCell(SimElement& parent, const char* name, int number, const SimWallCell& cell) {
    SimElement& division = parent.Add(name);
    // A negative number leaves divisionNum out. The guId is never written here, so a client sees a
    // camera's name and channel but not its id.
    if (number >= 0) division.Add("divisionNum", number);
    division.Add("encoderName", cell.encoderName);
    division.Add("actionType", cell.actionType);
    division.Add("actionResult", 0);
    division.Add("encoderChannel", cell.encoderChannel);
    division.Add("level", cell.level);
}

// A page of rows: `pageSize` (at most 100) from `startRow`.
template <class T>
std::vector<T> Page(const std::vector<T>& rows, const SimRequest& request, const char* sizeField) {
    // A start below 0 counts as 0, and one past the end gives an empty page. A size outside 1 to
    // 100 falls back to 20 rather than to the nearest limit, so a request for 500 rows gets 20. Of
    // 50 rows, start 40 with size 20 returns the last 10.
    const int start = Field(request, "startRow", 0);
    int size = Field(request, sizeField, 20);
    if (size <= 0 || size > 100) size = 20;
    std::vector<T> page;
    for (int i = start < 0 ? 0 : start; i < static_cast<int>(rows.size()) && static_cast<int>(page.size()) < size; ++i)
        page.push_back(rows[static_cast<size_t>(i)]);
    return page;
}

}  // namespace

// The handlers capture this store, so it must outlive any request the simulator may still pass to
// them.
SimWallStore::SimWallStore(CmsSimulator& simulator) : m_simulator(simulator) { Install(); }

// Appends to what the store already holds, so a second call would list each wall, screen, tour and
// group twice.
void SimWallStore::LoadSample(const SimOrganisation* organisation) {
    AddWall({1, "Control room"});
    AddWall({2, "Lobby wall"});
    for (int i = 0; i < 9; ++i) {
        SimWallScreen screen;
        screen.id = 101 + i;
        screen.twId = 1;
        screen.screenNum = 11 + i;
        screen.name = "Monitor " + std::to_string(i + 1);
        // The remainder gives the column and the integer division the row of a 3 by 3 grid: i = 5
        // is screen 106 at x = 2/3, y = 1/3. Dividing by 3.0 keeps the fractions.
        screen.x = (i % 3) / 3.0;
        screen.y = (i / 3) / 3.0;
        screen.length = screen.width = 1 / 3.0;
        // The ninth monitor starts offline, which gives tests a screen where TwRunStep answers
        // 404.
        screen.onlineState = screen.id == 109 ? 0 : 1;
        screen.puMinorType = i % 2;
        screen.divisionId = 4;
        AddScreen(screen);
    }
    SimWallScreen left;
    left.id = 201;
    left.twId = 2;
    left.name = "Lobby left";
    left.x = 0;
    left.y = 0.25;
    left.length = 0.5;
    left.width = 0.5;
    left.divisionId = 2;
    AddScreen(left);
    // Copied from the left screen, so wall, size, height on the wall and division mode stay the
    // same unless set below.
    SimWallScreen right = left;
    right.id = 202;
    right.name = "Lobby right";
    right.x = 0.5;
    right.lockState = 1;
    right.screenNum = 21;
    AddScreen(right);
    AddTour({1, 1, "Perimeter tour", 1});
    AddTour({2, 0, "Night round", 2});
    AddGroup({1, 1, 1, "Gates"});
    AddGroup({2, 1, 0, "Car park"});
    AddGroup({3, 2, 3, "Lobby cameras"});
    if (!organisation) return;
    std::vector<std::string> known;
    // Taken only now because the Add methods above lock the same mutex, and std::mutex must not be
    // locked twice by one thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const SimDevice& device : organisation->AllDevices()) {
        for (const SimChannel& channel : device.channels) {
            // Only video channels count as known cameras, so TwRunStep refuses alarm channels and
            // displays of the same organisation.
            if (channel.type != 0) continue;
            known.push_back(channel.id);
            // Numbered channels of our own domain also enter the user's list, under a new number:
            // their position in that list counted from 1. The first one added to an empty list
            // gets guNum 1 even if its channel number is 7.
            if (channel.number > 0 && device.domainId == organisation->OwnDomainId())
                m_userGuids.push_back(
                    {channel.id, device.domainId, channel.name, 0, static_cast<int>(m_userGuids.size()) + 1});
        }
    }
    // Replaces any list set before. If the organisation has no video channels the list is empty,
    // and TwRunStep then accepts any id.
    m_knownChannels = known;
}

// Builds a load of the given size with predictable ids: walls from 1, screens from 1000, cameras
// numbered by assignment. Screens go round the walls in turn, and assignments go round the screens
// in turn.
void SimWallStore::Generate(int walls, int screens, int assignments) {
    for (int w = 1; w <= walls; ++w) AddWall({w, "Wall " + std::to_string(w)});
    for (int s = 0; s < screens; ++s) {
        SimWallScreen screen;
        screen.id = 1000 + s;
        // With 2 walls, screens 0, 2 and 4 go to wall 1 and screens 1, 3 and 5 to wall 2. A count
        // of 0 is replaced by 1 here and below, since a remainder or division by zero is
        // undefined.
        screen.twId = 1 + s % (walls > 0 ? walls : 1);
        screen.name = "Screen " + std::to_string(s + 1);
        // The screen's place on its own wall, used to lay it out in a 4 by 4 grid: slot 5 lies at
        // x = 0.25, y = 0.25. From slot 16 on, the positions repeat.
        const int slot = s / (walls > 0 ? walls : 1);
        screen.x = (slot % 4) / 4.0;
        screen.y = ((slot / 4) % 4) / 4.0;
        screen.length = screen.width = 0.25;
        // Mode 5 has 16 cells, which must agree with the remainder of 16 used for the cell number
        // below.
        screen.divisionId = 5;
        // Stepping by the number of screens gives each assignment to exactly one screen: with 10
        // screens and 25 assignments, screen 3 takes 3, 13 and 23. The step cannot be 0, because
        // the outer loop runs only when there are screens.
        for (int a = s; a < assignments; a += screens) {
            SimWallCell cell;
            cell.actionType = 1;
            cell.encoderName = "Camera " + std::to_string(a + 1);
            // The large base gives all ids the same number of digits and makes the sum wider than
            // int, so adding the index cannot overflow.
            cell.guId = "PU" + std::to_string(10000000000000 + a) + "-AV-0-01";
            cell.encoderChannel = 1;
            // The number of cells filled so far is the next free cell. Once 16 are filled the size
            // stays 16, so each further assignment replaces cell 0.
            screen.cells[static_cast<int>(screen.cells.size()) % 16] = cell;
        }
        AddScreen(screen);
    }
}

// The ids must have level digit 0, because TwRunStep compares them with the plain form of the
// requested id. An empty list turns the check off.
void SimWallStore::SetKnownChannels(std::vector<std::string> guIds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_knownChannels = std::move(guIds);
}

// Each request reads the value once on arrival, so a change does not shorten a wait already begun.
void SimWallStore::SetLatencyMs(int milliseconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latencyMs = milliseconds;
}

// Code 0 lifts the refusal, and kNoAnswer makes the simulator stay silent instead of sending a
// code. It affects requests that arrive after the call.
void SimWallStore::Refuse(const std::string& type, int resultCode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (resultCode == 0) {
        m_refusals.erase(type);
    } else {
        m_refusals[type] = resultCode;
    }
}

// Works like Refuse, but for requests that name this screen and are not reads. A refusal set for
// the whole type takes precedence.
void SimWallStore::RefuseOnScreen(int screenId, int resultCode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (resultCode == 0) {
        m_screenRefusals.erase(screenId);
    } else {
        m_screenRefusals[screenId] = resultCode;
    }
}

void SimWallStore::AddWall(const SimWall& wall) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_walls.push_back(wall);
}
// Ids are not checked for duplicates. FindScreen stops at the first match, so a second screen with
// the same id would be listed but not changed by requests.
void SimWallStore::AddScreen(const SimWallScreen& screen) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_screens.push_back(screen);
}
void SimWallStore::AddTour(const SimTour& tour) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tours.push_back(tour);
}
void SimWallStore::AddGroup(const SimGroup& group) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_groups.push_back(group);
}

// This and the getters below return copies made under the lock, so a test can walk the result
// while handlers go on changing the store.
std::vector<SimWall> SimWallStore::Walls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_walls;
}
SimWallScreen SimWallStore::Screen(int screenId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const SimWallScreen& screen : m_screens)
        if (screen.id == screenId) return screen;
    // An unknown id is not reported as an error: the caller gets a default screen, and a test
    // should make sure the id exists.
    return SimWallScreen{};
}
std::vector<SimUserGuid> SimWallStore::UserGuids() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_userGuids;
}
std::vector<SimTour> SimWallStore::Tours() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tours;
}
std::vector<SimGroup> SimWallStore::Groups() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_groups;
}

// Writes one line per screen, in the order they were added, each followed by its occupied cells.
// It shows the camera's guId, which the protocol answers leave out, so tests can check exactly
// what was played.
std::string SimWallStore::Describe() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::ostringstream text;
    for (const SimWallScreen& screen : m_screens) {
        text << "screen " << screen.id << " wall " << screen.twId << " division " << screen.divisionId << " full "
             << screen.fullScreenMode << '\n';
        for (const auto& cell : screen.cells)
            text << "cell " << screen.id << ' ' << cell.first << " action " << cell.second.actionType << " guid "
                 << cell.second.guId << " name " << cell.second.encoderName << '\n';
    }
    return text.str();
}

// Changes the state silently: no notice is pushed and an unknown id is ignored. GetScreenState
// reports the value, but no handler in this store refuses a change because of it.
void SimWallStore::SetLock(int screenId, int lockState) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (SimWallScreen* screen = FindScreen(screenId)) screen->lockState = lockState;
}

// Sets the state on all given screens and announces them in a single notice. Unknown ids are
// skipped, and the notice goes out even if no screen is left in it. The result is whatever the
// simulator's Push returns.
int SimWallStore::PushOnline(int onlineState, const std::vector<int>& screenIds) {
    SimMessage notice("decoderOnlineStateNotify");
    notice.Add("onlineState", onlineState);
    SimElement& info = notice.Add("screenInfo");
    {
        // The inner scope frees the mutex before Push, so sending does not hold up other requests.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int id : screenIds) {
            SimWallScreen* screen = FindScreen(id);
            if (!screen) continue;
            screen->onlineState = onlineState;
            SimElement& entry = info.Add("screen");
            entry.Add("twId", screen->twId);
            entry.Add("screenId", id);
        }
    }
    return m_simulator.Push(notice);
}

// The caller must hold the mutex. 0 means that no refusal is set for the type.
int SimWallStore::Refusal(const std::string& type) const {
    auto found = m_refusals.find(type);
    return found == m_refusals.end() ? 0 : found->second;
}

int SimWallStore::ScreenRefusal(const std::string& type, const SimRequest& request) const {
    // rfind with position 0 tests for a prefix. Reads pass, so a client can still look at a screen
    // whose changes are refused.
    if (type.rfind("Get", 0) == 0 || type.rfind("Query", 0) == 0) return 0;
    // A request without screenId looks up -1, which finds nothing unless a refusal was set for
    // that very number.
    auto found = m_screenRefusals.find(Field(request, "screenId"));
    return found == m_screenRefusals.end() ? 0 : found->second;
}

// The pointer leads into m_screens and is good only while the caller holds the mutex: AddScreen
// may move the elements to new storage.
SimWallScreen* SimWallStore::FindScreen(int screenId) {
    for (SimWallScreen& screen : m_screens)
        if (screen.id == screenId) return &screen;
    return nullptr;
}

// As the handlers use it, actionType is 0 for entering full screen, 1 for leaving it, 2 for a new
// division mode and 3 for clearing. divisionNum is -1 when the whole screen is meant. Callers pass
// a copy of the screen and have released the mutex.
void SimWallStore::PushOperate(int actionType, const SimWallScreen& screen, int divisionNum, int operateMode) {
    SimMessage notice("TwOperateNotify");
    notice.Add("actionType", actionType);
    notice.Add("twId", screen.twId);
    notice.Add("screenId", screen.id);
    notice.Add("divisionId", screen.divisionId);
    notice.Add("divisionNum", divisionNum);
    notice.Add("operateMode", operateMode);
    m_simulator.Push(notice);
}

// Announces a started play: actionType 1 is a camera, with an empty groupName, 2 a tour and 3 a
// group. Like PushOperate, it works on a copy after the mutex is released.
void SimWallStore::PushPlay(int actionType, const std::string& groupName, const SimWallScreen& screen,
                            const std::vector<int>& cells, int keepOther) {
    SimMessage notice("TwPlayNotify");
    notice.Add("actionType", actionType);
    notice.Add("groupName", groupName);
    notice.Add("twId", screen.twId);
    notice.Add("screenId", screen.id);
    notice.Add("divisionId", screen.divisionId);
    notice.Add("keepOther", keepOther);
    SimElement& info = notice.Add("screenInfo");
    for (int number : cells) {
        auto found = screen.cells.find(number);
        // A listed cell that plays nothing is left out of the notice.
        if (found != screen.cells.end()) AddCell(info, "division", number, found->second);
    }
    m_simulator.Push(notice);
}

SimMessage SimWallStore::StopSource(const SimRequest& request, int actionType, const char* idField) {
    // Every cell the tour or group plays stops and empties; as a CMS does, each
    // screen that held one is told with a clearing notice per cell.
    const int id = Field(request, idField);
    std::vector<std::pair<SimWallScreen, int>> stopped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (SimWallScreen& screen : m_screens)
            for (auto it = screen.cells.begin(); it != screen.cells.end();) {
                // Both values must match, because tours and groups are numbered separately: the
                // sample has a tour 1 and a group 1, and stopping one must leave the other
                // playing.
                if (it->second.actionType != actionType || it->second.sourceId != id) {
                    ++it;
                    continue;
                }
                // The number is saved first, since erase destroys the entry; erase then returns
                // the next position, so the loop does not advance again.
                const int cell = it->first;
                it = screen.cells.erase(it);
                // Copied after the erase, so the copy shows the screen without this cell. A source
                // that plays in 3 cells leaves 3 entries here.
                stopped.emplace_back(screen, cell);
            }
    }
    // Pushed after the lock is released. A source that plays nowhere sends no notice and is still
    // answered with 0.
    for (const auto& each : stopped) PushOperate(3, each.first, each.second, 0);
    return Answer(request);
}

void SimWallStore::Install() {
    // Every entry: the latency first, then a refusal (or no answer) when one
    // is set, then the entry's own answer.
    auto entry = [this](const std::string& type, std::function<SimMessage(const SimRequest&)> answer) {
        // The type is captured by value and looked up anew for each request, so refusals and
        // latency can change at any time after installation.
        m_simulator.SetHandler(type, [this, type, answer](CmsSimulator&, const SimRequest& request) {
            int latency = 0;
            int refusal = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                latency = m_latencyMs;
                // The refusal for the type wins; the screen is consulted only if there is none.
                refusal = Refusal(type);
                if (refusal == 0) refusal = ScreenRefusal(type, request);
            }
            // Sleeps without the mutex, so other requests and the test itself can use the store
            // meanwhile. The refusal was read before the wait, so setting or lifting one during it
            // does not affect this request.
            if (latency > 0) std::this_thread::sleep_for(std::chrono::milliseconds(latency));
            if (refusal == kNoAnswer) return std::optional<SimMessage>();
            if (refusal != 0) return std::optional<SimMessage>(Answer(request, refusal));
            // Called with the mutex free, because the answers below lock it themselves and a
            // second lock by the same thread would be undefined.
            return std::optional<SimMessage>(answer(request));
        });
    };

    entry("GetTw", [this](const SimRequest& request) {
        SimMessage answer = Answer(request);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counts all walls, not just those of this page, so the client knows how many more pages
        // to ask for. The other paged lists do the same.
        answer.Add("totalCount", static_cast<long long>(m_walls.size()));
        SimElement& list = answer.Add("twList");
        for (const SimWall& wall : Page(m_walls, request, "pageSize")) {
            SimElement& tw = list.Add("tw");
            tw.Add("id", wall.id);
            tw.Add("name", wall.name);
        }
        return answer;
    });
    entry("GetScreens", [this](const SimRequest& request) {
        SimMessage answer = Answer(request);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Screens are filtered by wall before paging, so both the total and startRow refer to this
        // wall alone. An unknown wall gives total 0 and an empty list.
        std::vector<SimWallScreen> ofWall;
        for (const SimWallScreen& screen : m_screens)
            if (screen.twId == Field(request, "twId")) ofWall.push_back(screen);
        answer.Add("totalCount", static_cast<long long>(ofWall.size()));
        SimElement& list = answer.Add("screens");
        for (const SimWallScreen& screen : Page(ofWall, request, "pageSize")) {
            SimElement& item = list.Add("screen");
            item.Add("id", screen.id);
            // 0 means that no number is assigned, and the field is then left out. Tours and groups
            // follow the same rule.
            if (screen.screenNum != 0) item.Add("screenNum", screen.screenNum);
            item.Add("screenName", screen.name);
            item.Add("onlineState", screen.onlineState);
            item.Add("coordinateX", Fraction(screen.x));
            item.Add("coordinateY", Fraction(screen.y));
            item.Add("length", Fraction(screen.length));
            item.Add("width", Fraction(screen.width));
            item.Add("puMinorType", screen.puMinorType);
        }
        return answer;
    });
    entry("GetScreenState", [this](const SimRequest& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        SimWallScreen* screen = FindScreen(Field(request, "screenId"));
        // The screen must also hang on the wall the request names; the right screenId with another
        // wall's twId is answered with 404.
        if (!screen || screen->twId != Field(request, "twId")) return Answer(request, 404);
        SimMessage answer = Answer(request);
        answer.Add("divisionId", screen->divisionId);
        answer.Add("screenLockState", screen->lockState);
        SimElement& full = answer.Add("fullScreenState");
        full.SetAttribute("mode", std::to_string(screen->fullScreenMode));
        if (screen->fullScreenMode != 0) {
            // The full-screen cell's play; an empty cell plays nothing (action -1).
            auto found = screen->cells.find(screen->fullScreenCell);
            const SimWallCell cell = found != screen->cells.end() ? found->second : SimWallCell{};
            full.Add("encoderName", cell.encoderName);
            full.Add("actionType", cell.actionType);
            full.Add("actionResult", 0);
            full.Add("encoderChannel", cell.encoderChannel);
            full.Add("level", cell.level);
        }
        SimElement& info = answer.Add("screenInfo");
        // Only occupied cells are listed; a client derives the empty ones from divisionId.
        for (const auto& cell : screen->cells) AddCell(info, "division", cell.first, cell.second);
        return answer;
    });
    entry("TwRunStep", [this](const SimRequest& request) {
        const std::string guId = request.message.Field("guId").value_or("");
        std::unique_lock<std::mutex> lock(m_mutex);
        SimWallScreen* screen = FindScreen(Field(request, "screenId"));
        const int cell = Field(request, "divisionNum");
        // The screen is tested first because the rest reads it. An offline screen is refused, and
        // so is a cell outside the current layout: in mode 4 the last valid cell is 8.
        if (!screen || screen->onlineState == 0 || cell < 0 || cell >= CellCount(screen->divisionId))
            return Answer(request, 404);
        bool known = m_knownChannels.empty();
        // The level digit is set to 0 before comparing, so a camera listed as "PU1-AV-0-01" is
        // also accepted when requested as "PU1-AV-1-01".
        for (const std::string& id : m_knownChannels) known = known || id == PlainGuId(guId);
        if (!known) return Answer(request, kRefusedCamera);
        // Indexing creates the cell if it was empty. The reset that follows removes the source id
        // and group name of a tour or group that played there before.
        SimWallCell& played = screen->cells[cell];
        played = SimWallCell{};
        played.actionType = 1;
        played.guId = guId;
        played.encoderName = request.message.Field("encoderName").value_or("");
        played.encoderChannel = ChannelOfGuId(guId);
        played.level = LevelOfGuId(guId);
        // The screen is copied while locked; its pointer and the cell reference must not be used
        // after the unlock, when another thread may change the list.
        const SimWallScreen copy = *screen;
        lock.unlock();
        PushPlay(1, "", copy, {cell}, 1);
        return Answer(request);
    });
    entry("FullScreen", [this](const SimRequest& request) {
        std::unique_lock<std::mutex> lock(m_mutex);
        SimWallScreen* screen = FindScreen(Field(request, "screenId"));
        const int cell = Field(request, "divisionNum");
        if (!screen || cell < 0 || cell >= CellCount(screen->divisionId)) return Answer(request, 404);
        screen->fullScreenMode = 1;
        // Only the cell's number is stored, not its play, so GetScreenState reports whatever the
        // cell plays at the time of asking. An empty cell may be enlarged too.
        screen->fullScreenCell = cell;
        const SimWallScreen copy = *screen;
        lock.unlock();
        PushOperate(0, copy, cell, 0);
        return Answer(request);
    });
    entry("ExitFullScreen", [this](const SimRequest& request) {
        std::unique_lock<std::mutex> lock(m_mutex);
        SimWallScreen* screen = FindScreen(Field(request, "screenId"));
        if (!screen) return Answer(request, 404);
        // Saved before the reset, because the notice must name the cell that was enlarged.
        const int cell = screen->fullScreenCell;
        screen->fullScreenMode = 0;
        screen->fullScreenCell = -1;
        const SimWallScreen copy = *screen;
        lock.unlock();
        PushOperate(1, copy, cell, 0);
        return Answer(request);
    });
    entry("ChangeDivisionMode", [this](const SimRequest& request) {
        std::unique_lock<std::mutex> lock(m_mutex);
        SimWallScreen* screen = FindScreen(Field(request, "screenId"));
        const int mode = Field(request, "divisionId");
        // A count of 0 marks a mode outside 1 to 7, including an absent divisionId, which reads as
        // -1.
        if (!screen || CellCount(mode) == 0) return Answer(request, 404);
        screen->divisionId = mode;
        // Full screen ends with the old layout, since its cell may not exist in the new one.
        screen->fullScreenMode = 0;
        screen->fullScreenCell = -1;
        // Cells beyond the new layout are dropped and the others keep playing: going from mode 4
        // to mode 2 removes cells 4 to 8 and keeps 0 to 3. Taking the next position from erase
        // keeps the iterator valid.
        for (auto it = screen->cells.begin(); it != screen->cells.end();)
            it = it->first >= CellCount(mode) ? screen->cells.erase(it) : std::next(it);
        const SimWallScreen copy = *screen;
        lock.unlock();
        PushOperate(2, copy, -1, 0);
        return Answer(request);
    });
    entry("ClearDivision", [this](const SimRequest& request) {
        std::unique_lock<std::mutex> lock(m_mutex);
        SimWallScreen* screen = FindScreen(Field(request, "screenId"));
        const int cell = Field(request, "divisionNum");
        const int mode = Field(request, "operateMode", 0);
        if (!screen) return Answer(request, 404);
        // Only operateMode 0, which is also the default, empties cells; a negative or absent
        // divisionNum then clears the whole screen. Any other mode leaves the cells as they are
        // and is just passed on in the notice.
        if (mode == 0) {
            if (cell < 0) {
                screen->cells.clear();
            } else {
                screen->cells.erase(cell);
            }
        }
        const SimWallScreen copy = *screen;
        lock.unlock();
        PushOperate(3, copy, cell, mode);
        return Answer(request);
    });
    entry("GetTour", [this](const SimRequest& request) {
        SimMessage answer = Answer(request);
        std::lock_guard<std::mutex> lock(m_mutex);
        answer.Add("totalCount", static_cast<long long>(m_tours.size()));
        SimElement& list = answer.Add("tourList");
        for (const SimTour& tour : Page(m_tours, request, "pageSize")) {
            SimElement& item = list.Add("tour");
            item.Add("id", tour.id);
            if (tour.tourNum != 0) item.Add("tourNum", tour.tourNum);
            item.Add("name", tour.name);
            item.Add("autoJump", 0);
        }
        return answer;
    });
    entry("TwRunTour", [this](const SimRequest& request) {
        std::unique_lock<std::mutex> lock(m_mutex);
        SimWallScreen* screen = FindScreen(Field(request, "screenId"));
        const int cell = Field(request, "divisionNum");
        // Points into m_tours, so it may be read only under the lock.
        const SimTour* tour = nullptr;
        for (const SimTour& each : m_tours)
            if (each.id == Field(request, "tourId")) tour = &each;
        if (!screen || !tour || cell < 0 || cell >= CellCount(screen->divisionId)) return Answer(request, 404);
        SimWallCell& played = screen->cells[cell];
        played = SimWallCell{};
        // TwStopTour finds this cell again by action 2 together with sourceId, so both must be set
        // here.
        played.actionType = 2;
        played.sourceId = tour->id;
        played.groupName = tour->name;
        played.level = tour->level;
        // The name is copied out before the unlock, because the tour pointer may not be used after
        // it.
        const std::string name = tour->name;
        const SimWallScreen copy = *screen;
        lock.unlock();
        PushPlay(2, name, copy, {cell}, 1);
        return Answer(request);
    });
    entry("TwStopTour", [this](const SimRequest& request) { return StopSource(request, 2, "tourId"); });
    entry("GetGroup", [this](const SimRequest& request) {
        SimMessage answer = Answer(request);
        std::lock_guard<std::mutex> lock(m_mutex);
        answer.Add("totalCount", static_cast<long long>(m_groups.size()));
        SimElement& list = answer.Add("groupList");
        for (const SimGroup& group : Page(m_groups, request, "pageSize")) {
            SimElement& item = list.Add("group");
            item.Add("id", group.id);
            item.Add("twId", group.twId);
            if (group.groupNum != 0) item.Add("groupNum", group.groupNum);
            item.Add("name", group.name);
        }
        return answer;
    });
    entry("TwRunGroup", [this](const SimRequest& request) {
        std::unique_lock<std::mutex> lock(m_mutex);
        const SimGroup* group = nullptr;
        for (const SimGroup& each : m_groups)
            if (each.id == Field(request, "groupId")) group = &each;
        if (!group) return Answer(request, 404);
        // The group plays on cell 0 of its wall's first online screen.
        SimWallScreen* target = nullptr;
        // The test for an empty target keeps the first match in the order the screens were added.
        // In the sample, group 1 on wall 1 therefore plays on screen 101.
        for (SimWallScreen& screen : m_screens)
            if (!target && screen.twId == group->twId && screen.onlineState != 0) target = &screen;
        if (!target) return Answer(request, 404);
        // Whatever played on cell 0 is replaced. Action 3 with sourceId is what TwStopGroup later
        // matches.
        SimWallCell& played = target->cells[0];
        played = SimWallCell{};
        played.actionType = 3;
        played.sourceId = group->id;
        played.groupName = group->name;
        const std::string name = group->name;
        const SimWallScreen copy = *target;
        lock.unlock();
        PushPlay(3, name, copy, {0}, 1);
        return Answer(request);
    });
    entry("TwStopGroup", [this](const SimRequest& request) { return StopSource(request, 3, "groupId"); });
    entry("QueryGuid", [this](const SimRequest& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const SimUserGuid& gu : m_userGuids) {
            // The first entry with the number wins; a number that is not in the list is answered
            // with 404.
            if (gu.guNum != Field(request, "guNum")) continue;
            SimMessage answer = Answer(request);
            answer.Add("guid", gu.guid);
            answer.Add("domain", gu.domain);
            answer.Add("level", gu.level);
            answer.Add("guAttributes", 1);
            answer.Add("guName", gu.name);
            return answer;
        }
        return Answer(request, 404);
    });
    entry("QueryScreenID", [this](const SimRequest& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const SimWallScreen& screen : m_screens) {
            // Unnumbered screens are passed over first; otherwise a request for number 0 would
            // find one of them.
            if (screen.screenNum == 0 || screen.screenNum != Field(request, "screenNum")) continue;
            SimMessage answer = Answer(request);
            answer.Add("screenID", screen.id);
            answer.Add("twID", screen.twId);
            return answer;
        }
        return Answer(request, 404);
    });
    entry("QueryUserGuids", [this](const SimRequest& request) {
        SimMessage answer = Answer(request);
        std::lock_guard<std::mutex> lock(m_mutex);
        answer.Add("totalCount", static_cast<long long>(m_userGuids.size()));
        SimElement& list = answer.Add("guList");
        // This request names its page size reqNum, which is why Page takes the field name as a
        // parameter.
        for (const SimUserGuid& gu : Page(m_userGuids, request, "reqNum")) {
            SimElement& item = list.Add("gu");
            item.Add("guid", gu.guid);
            item.Add("domain", gu.domain);
            item.Add("level", gu.level);
            item.Add("guName", gu.name);
            item.Add("guNum", gu.guNum);
        }
        return answer;
    });
    entry("SetUserGuids", [this](const SimRequest& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A long list can arrive in several requests: only one with firstReq 1 empties the old
        // list, and later ones append. A first request without guList therefore just clears it.
        if (Field(request, "firstReq", 0) == 1) m_userGuids.clear();
        if (const SimElement* list = request.message.Fields().Child("guList")) {
            for (const SimElement& gu : list->Children()) {
                SimUserGuid entry;
                entry.guid = gu.ChildText("guid").value_or("");
                entry.domain = gu.ChildText("domain").value_or("");
                // Absent or non-numeric text becomes 0, here and for guNum.
                entry.level = std::atoi(gu.ChildText("level").value_or("0").c_str());
                entry.guNum = std::atoi(gu.ChildText("guNum").value_or("0").c_str());
                m_userGuids.push_back(entry);
            }
        }
        return Answer(request);
    });
    entry("SetScreenNum", [this](const SimRequest& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        SimWallScreen* screen = FindScreen(Field(request, "screenID"));
        if (!screen) return Answer(request, 404);
        // An absent screenNum reads as 0 and so takes the number away. Numbers are not checked for
        // duplicates; QueryScreenID returns the first screen that has the number.
        screen->screenNum = Field(request, "screenNum", 0);
        return Answer(request);
    });
    entry("QueryTourID", [this](const SimRequest& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const SimTour& tour : m_tours) {
            // As with screens, number 0 means unnumbered and cannot be looked up.
            if (tour.tourNum == 0 || tour.tourNum != Field(request, "tourNum")) continue;
            SimMessage answer = Answer(request);
            answer.Add("tourID", tour.id);
            return answer;
        }
        return Answer(request, 404);
    });
    entry("SetTourNum", [this](const SimRequest& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (SimTour& tour : m_tours)
            if (tour.id == Field(request, "tourID")) {
                // 0 or an absent tourNum removes the number, after which QueryTourID no longer
                // finds the tour.
                tour.tourNum = Field(request, "tourNum", 0);
                return Answer(request);
            }
        return Answer(request, 404);
    });
    entry("QueryGroupID", [this](const SimRequest& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const SimGroup& group : m_groups) {
            // Skips unnumbered groups, so a request for 0 ends in 404.
            if (group.groupNum == 0 || group.groupNum != Field(request, "groupNum")) continue;
            SimMessage answer = Answer(request);
            answer.Add("groupID", group.id);
            return answer;
        }
        return Answer(request, 404);
    });
    entry("SetGroupNum", [this](const SimRequest& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (SimGroup& group : m_groups)
            if (group.id == Field(request, "groupID")) {
                // Changes the stored group in place, so the next GetGroup shows the new number; 0
                // makes that answer leave it out.
                group.groupNum = Field(request, "groupNum", 0);
                return Answer(request);
            }
        return Answer(request, 404);
    });
}

}  // namespace cmssim
