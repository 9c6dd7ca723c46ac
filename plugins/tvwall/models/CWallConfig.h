#pragma once
// The TV wall's only client of the CMS: each wall operation is one request on
// the command channel (2 s time-out), the wall, tour and group lists are kept
// as record trees, and the three pushed notices (plays, operations, decoder
// online states) are read and handed to the sink. Requests made on the
// user-interface thread wait through the channel, which keeps windows
// painting meanwhile.
//
// Results: -3 without a channel. Wall and screen operations: 0, -1 not sent or
// no answer in time, -2 no "message" root or (lists) a refusal, else the
// CMS's result code (-1 when it gives none). Keyboard family and group play:
// the channel's own code when the request fails, -1004 when the answer or a
// field it needs is missing, else the CMS's result code.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "nodetree/NodeInfo.h"
#include "plugins/tvwall/models/CMemoryTreeT.h"
#include "plugins/tvwall/models/WallRecords.h"
#include "xml/XmlForward.h"
#include "xml/ZXmlPtr.h"

class CPageWalk;
class ICuConfig;
class IWallConfigSink;
class IZevoCommand;

constexpr int kWallPageSize = 20;
constexpr int kUserGuidPageSize = 100;
// The most screens one wall shows (each is a window of its own), and the most
// key numbers a user has (they run 1..999): a longer list is cut there.
constexpr int kWallScreenCap = 256;
constexpr int kUserGuidCap = 999;
constexpr int kWallNoChannel = -3;
constexpr int kWallNoAnswer = -1004;

using WallTree = CMemoryTreeT<ST_WALL_NODE_INFO>;
using TourTree = CMemoryTreeT<ST_TOUR_NODE_INFO>;
using GroupTree = CMemoryTreeT<ST_GROUP_NODE_INFO>;

// How saving the user's key numbers ended.
struct SaveGuidsResult {
    int result = 0;
    // A later chunk failed after the first had replaced the CMS's list: the
    // list there is partial until a save from the first chunk succeeds.
    bool partial = false;
};

class CWallConfig {
public:
    // The sink lives at least as long as this object.
    explicit CWallConfig(IWallConfigSink& sink);
    ~CWallConfig();
    CWallConfig(const CWallConfig&) = delete;
    CWallConfig& operator=(const CWallConfig&) = delete;

    // Keeps the channel and session and subscribes the three notices.
    void Attach(IZevoCommand* command, const std::string& sessionId, const std::string& cuDomain);
    // Only what list loads need, without the notices: for a load on a worker
    // of its own object. Stop is asked before every page.
    void AttachForLists(IZevoCommand* command, const std::string& sessionId, const std::string& cuDomain,
                        std::function<bool()> stop);
    IZevoCommand* Command() const { return m_command; }
    const std::string& SessionId() const { return m_sessionId; }
    const std::string& CuDomain() const { return m_cuDomain; }
    // Unsubscribes; once it returns no notice handler runs any more.
    void Detach();
    // The session's user (UTF-8), named in the keyboard requests.
    void SetUser(const std::string& user) { m_user = user; }
    const std::string& User() const { return m_user; }

    WallTree& Walls() { return m_walls; }
    TourTree& Tours() { return m_tours; }
    GroupTree& Groups() { return m_groups; }
    void InitWallRoot(const char* caption) { m_walls.InitRoot(caption); }
    // Appends a wall loaded elsewhere (a worker's load) under the root.
    void AddWall(const ST_WALL_NODE_INFO& wall) { m_walls.Insert(wall); }
    void InitTourRoot(const char* caption) { m_tours.InitRoot(caption); }
    void InitGroupRoot(const char* caption) { m_groups.InitRoot(caption); }

    // Lists, one page of 20 from startRow; the total the CMS reports.
    int GetTw(int startRow, int& totalCount);
    int GetScreens(int twId, int startRow, int& totalCount);
    int GetTour(int startRow, int& totalCount);
    int GetGroup(int startRow, int& totalCount);
    // Every page from row 0 until a page fails, brings nothing, or the total is
    // reached; a wall's screens stop at kWallScreenCap (incomplete).
    int LoadWalls();
    int LoadScreens(int twId);
    int LoadTours();
    int LoadGroups();
    // A whole list read afresh into this client's tree, its records returned
    // (for a list-only client on a worker).
    std::vector<ST_WALL_NODE_INFO> ReadWalls();
    std::vector<ST_TOUR_NODE_INFO> ReadTours();
    std::vector<ST_GROUP_NODE_INFO> ReadGroups();
    // The last list load stopped before it held every row the CMS announced.
    bool ListIncomplete() const { return m_listIncomplete; }

    int GetScreenState(int twId, int screenId, int stopWhenLocked, int fullScreenOnly);
    int GetScreenSpliteMode(int twId, int screenId, int& divisionId);
    int SendTWRequest(const NodeInfo& channel, const ST_SCREEN_INFO& screen, int divisionNum);
    int FullScreen(const ST_SCREEN_INFO& screen, int divisionNum);
    int ExitFullScreen(int twId, int screenId);
    int SendChangeSpliteMode(int twId, int screenId, int divisionId);
    // divisionNum -1 for every cell; operateMode 1 stop, 0 clear.
    int ClearDivision(int twId, int screenId, int divisionNum, int operateMode);
    int SendTourPlay(int tourId, const ST_SCREEN_INFO& screen, int divisionNum);
    int SendTourStop(int tourId);
    int SendGroupPlay(int groupId);
    int SendGroupStop(int groupId);

    int QueryGuid(int guNum, ST_GUID_KEY_INFO& out);
    int QueryScreenID(int screenNum, ST_SCREEN_KEY_INFO& out);
    // One page of 100 appended to `list`.
    int QueryUserGuids(int startRow, int& totalCount, std::vector<ST_GUID_KEY_INFO>& list);
    // Every page of the user's key numbers appended to `list`, at most
    // kUserGuidCap of them (ListIncomplete() tells when it stopped short).
    int LoadUserGuids(std::vector<ST_GUID_KEY_INFO>& list);
    int SetUserGuids(bool firstReq, const ST_GUID_KEY_INFO* entries, int count);
    // The whole list in requests of at most 100 (an empty list clears the user's).
    SaveGuidsResult SaveUserGuids(const std::vector<ST_GUID_KEY_INFO>& list);
    int SetScreenNum(const ST_SCREEN_KEY_INFO& key);
    int QueryTourID(int tourNum, WallKeyPair& out);
    int SetTourNum(const WallKeyPair& pair);
    int QueryGroupID(int groupNum, WallKeyPair& out);
    int SetGroupNum(const WallKeyPair& pair);
    // Whether the last request that ended got an answer from the CMS (false
    // when it could not be sent or its wait ended without one).
    bool LastAnswered() const { return m_lastAnswered; }

    // Section "TVWall" of the client settings; -1 without settings, else 0.
    int GetSerialConfig(ST_SERIAL_CONFIG& config, int& autoOpen);
    int SetSerialConfig(int autoOpen, const ST_SERIAL_CONFIG* config);
    // The device path of the keyboard's port ("serial_path"; SerialPortPath.h); empty when none is stored.
    std::string GetSerialPath();
    int SetSerialPath(const std::string& path);

    // The notices, as the channel's worker hands them over (also for tests).
    void HandlePlayNotice(IZXmlDocument* document);
    void HandleOperateNotice(IZXmlDocument* document);
    void HandleOnlineNotice(IZXmlDocument* document);

private:
    class Exchange;

    int WallResult(Exchange& exchange, bool list);
    int KeyResult(Exchange& exchange);
    IZXmlElement* Begin(Exchange& exchange, const char* type, bool keyboard);
    void AddInt(IZXmlElement* parent, const char* name, long long value);
    void AddText(IZXmlElement* parent, const char* name, const std::string& text);
    int SimpleWallRequest(const char* type, const std::vector<std::pair<const char*, long long>>& fields);
    int SimpleKeyRequest(const char* type, const std::vector<std::pair<const char*, long long>>& fields);
    int ListPage(const char* type, const std::vector<std::pair<const char*, long long>>& fields, int startRow,
                 int& totalCount, const char* listName, const char* rowName,
                 std::initializer_list<const char*> required, const std::function<void(IZXmlElement*)>& row);
    template <class Page>
    int PageThrough(Page page, int pageSize, long long rowCap);

    IWallConfigSink& m_sink;
    IZevoCommand* m_command = nullptr;
    std::string m_sessionId, m_cuDomain, m_user;
    ZXmlPtr<IZXmlParser> m_parser;
    ZXmlPtr<ICuConfig> m_config;
    WallTree m_walls;
    TourTree m_tours;
    GroupTree m_groups;
    bool m_lastAnswered = true;
    // Requests wait on the user-interface thread: what comes back checks this is still alive.
    std::shared_ptr<char> m_lifetime = std::make_shared<char>();
    int m_playSubscription = -1;
    int m_operateSubscription = -1;
    int m_onlineSubscription = -1;
    // Rows the last list page brought, and the walk of the list being paged.
    int m_lastPageRows = 0;
    CPageWalk* m_walk = nullptr;
    bool m_listIncomplete = false;
    std::function<bool()> m_stop;
};
