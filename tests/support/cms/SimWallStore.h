#pragma once
// The simulated CMS's TV walls: walls, their screens (placed as fractions of
// the wall), tours, camera groups and the keyboard numbers of cameras,
// screens, tours and groups. It answers the wall requests from its own state,
// applies the commands (camera, tour and group plays, division modes, full
// screen, stop and clear) to that state and pushes the play and operate
// notices back, as a real CMS does once the decoder acted.
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace cmssim {

class CmsSimulator;
class SimMessage;
class SimOrganisation;
struct SimRequest;

struct SimWallCell {
    int actionType = -1;  // 1 camera, 2 tour, 3 group, 4 alarm
    int sourceId = 0;     // the tour's or group's id
    std::string groupName;
    std::string encoderName;
    std::string guId;
    int encoderChannel = -1;
    int level = 0;
};

struct SimWallScreen {
    int id = 0;
    int twId = 0;
    int screenNum = 0;
    std::string name;
    int onlineState = 1;
    int lockState = 0;
    int puMinorType = 0;
    double x = 0, y = 0, length = 0, width = 0;
    int divisionId = 4;
    int fullScreenMode = 0;
    int fullScreenCell = -1;
    std::map<int, SimWallCell> cells;  // by division number
};

struct SimWall {
    int id = 0;
    std::string name;
};

struct SimTour {
    int id = 0;
    int tourNum = 0;
    std::string name;
    int level = 0;  // the stream level its cameras play at, reported in its cells
};

struct SimGroup {
    int id = 0;
    int twId = 0;
    int groupNum = 0;
    std::string name;
};

struct SimUserGuid {
    std::string guid, domain, name;
    int level = 0;
    int guNum = 0;
};

class SimWallStore {
public:
    // Installs the wall entries (replacing earlier ones). The store must
    // outlive the simulator's use of them.
    explicit SimWallStore(CmsSimulator& simulator);

    // The sample: wall 1 of 3 by 3 screens (screen 109 offline), wall 2 of two
    // screens (202 locked), two tours and three groups, and key numbers for
    // the given channels (every video channel with a number), when given.
    void LoadSample(const SimOrganisation* organisation);
    // `walls` walls sharing `screens` screens and `assignments` camera plays.
    void Generate(int walls, int screens, int assignments);
    // Cameras the CMS knows; a play of any other is refused with 301. Empty: all are known.
    void SetKnownChannels(std::vector<std::string> guIds);
    // Every answer waits this long first.
    void SetLatencyMs(int milliseconds);
    // Every request of the type is answered with this result code (0 stops,
    // kNoAnswer below: none comes).
    void Refuse(const std::string& type, int resultCode);
    // Every command on the screen (its queries are answered) gets this result
    // code, as from a decoder that refuses; with kNoAnswer nothing comes back,
    // as from one that hangs. 0 stops.
    static constexpr int kNoAnswer = -1;
    void RefuseOnScreen(int screenId, int resultCode);

    void AddWall(const SimWall& wall);
    void AddScreen(const SimWallScreen& screen);
    void AddTour(const SimTour& tour);
    void AddGroup(const SimGroup& group);

    std::vector<SimWall> Walls() const;
    // A copy of the screen; id 0 when there is none.
    SimWallScreen Screen(int screenId) const;
    std::vector<SimUserGuid> UserGuids() const;
    std::vector<SimTour> Tours() const;
    std::vector<SimGroup> Groups() const;
    // Readable lines of the walls' state, for a script outside.
    std::string Describe() const;

    // Locks or unlocks a screen (another operator's doing); nothing is pushed.
    void SetLock(int screenId, int lockState);
    // Pushes a decoder's online state for the screens.
    int PushOnline(int onlineState, const std::vector<int>& screenIds);

private:
    void Install();
    int Refusal(const std::string& type) const;
    // The screen's refusal of a request of the type, else 0.
    int ScreenRefusal(const std::string& type, const SimRequest& request) const;
    SimWallScreen* FindScreen(int screenId);
    void PushOperate(int actionType, const SimWallScreen& screen, int divisionNum, int operateMode);
    void PushPlay(int actionType, const std::string& groupName, const SimWallScreen& screen,
                  const std::vector<int>& cells, int keepOther);
    // TwStopTour (action type 2) and TwStopGroup (3).
    SimMessage StopSource(const SimRequest& request, int actionType, const char* idField);

    CmsSimulator& m_simulator;
    mutable std::mutex m_mutex;
    std::vector<SimWall> m_walls;
    std::vector<SimWallScreen> m_screens;
    std::vector<SimTour> m_tours;
    std::vector<SimGroup> m_groups;
    std::vector<SimUserGuid> m_userGuids;
    std::vector<std::string> m_knownChannels;
    std::map<std::string, int> m_refusals;
    std::map<int, int> m_screenRefusals;
    int m_latencyMs = 0;
};

}  // namespace cmssim
