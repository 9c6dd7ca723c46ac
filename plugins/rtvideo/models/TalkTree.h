#pragma once
// What the talk manager's tree knows of each item and does with the
// process-wide talk manager: a device goes from idle (0) to heard by the
// operator (1), or also heard by the operator (3, the voicer); a device that
// is offline or not of the maker's adapter cannot talk (2). Plain logic; the
// tree window shows it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/DeviceRecords.h"

class IZTalkManage;

enum TalkState : uint8_t { kTalkIdle = 0, kTalkHeard = 1, kTalkUnable = 2, kTalkVoicer = 3 };
constexpr uint32_t kTalkNodeArea = 33;
constexpr uint32_t kTalkNodeDevice = 34;
constexpr uint32_t kTalkNodeDomain = 35;
constexpr int kTalkNotMakers = -19999;
constexpr unsigned kCmdTreeOpenTalk = 11201;
constexpr unsigned kCmdTreeStopTalk = 11202;
constexpr unsigned kCmdTreeReceiveAudio = 11203;
constexpr unsigned kCmdTreeFilterAudio = 11204;

struct TalkTreeItem {
    uint32_t nodeId = 0;
    uint32_t kind = 0;
    char id[32] = {};
    char domainId[32] = {};
    char name[64] = {};
    uint8_t online = 0;
    uint8_t state = kTalkIdle;
    char talkHost[64] = {};
    int talkPort = 0;
    char domainRoute[96] = {};
};

struct TalkMenuEntry {
    unsigned command;
    const char* key;  // section "realtime"
    bool enabled;
};

class CTalkTree {
public:
    // (device id, domain id, route, answer) -> the GetMediaURL result.
    using MediaUrlLookup =
        std::function<int(const std::string&, const std::string&, const std::string&, ZMediaUrlAnswer*)>;

    // Takes one reference to the talk manager and releases it when destroyed.
    CTalkTree(IZTalkManage* manage, MediaUrlLookup lookup);
    ~CTalkTree();
    CTalkTree(const CTalkTree&) = delete;
    CTalkTree& operator=(const CTalkTree&) = delete;

    static TalkTreeItem MakeItem(uint32_t nodeId, uint32_t kind, const std::string& id, const std::string& domainId,
                                 const std::string& name, bool online, const std::string& route);
    // Image-list index of the item's picture.
    static int PictureOf(const TalkTreeItem& item);
    static std::vector<TalkMenuEntry> MenuOf(const TalkTreeItem& item);

    int AddListen(TalkTreeItem& item);
    int DelListen(TalkTreeItem& item);
    int ReceiveAudio(TalkTreeItem& item);
    int FilterAudio(TalkTreeItem& item);
    int GetTalkInfo(TalkTreeItem& item);
    const TalkTreeItem* Voicer() const { return m_voicer; }
    // Where talks go; the devices' own talk port unless a test points it elsewhere.
    void SetPort(int port) { m_port = port; }

private:
    IZTalkManage* m_manage;
    MediaUrlLookup m_lookup;
    TalkTreeItem* m_voicer = nullptr;
    int m_port;
};
