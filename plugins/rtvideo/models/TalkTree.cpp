/*
 * Drives the talk state of tree items through the talk manager and derives pictures and menus from
 * that state. AddListen gets the device's address from GetTalkInfo and opens the talk,
 * ReceiveAudio and FilterAudio switch it between heard and voicer, and DelListen returns it to
 * idle. The items belong to the caller and m_voicer merely points at one, so that item must keep
 * its address while it is the voicer.
 */
#include "plugins/rtvideo/models/TalkTree.h"

#include <strings.h>

#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "plugins/rtvideo/models/TalkAddress.h"
#include "talk/zevotalk/IZTalkManage.h"

CTalkTree::CTalkTree(IZTalkManage* manage, MediaUrlLookup lookup)
    : m_manage(manage), m_lookup(std::move(lookup)), m_port(kTalkPort) {}

CTalkTree::~CTalkTree() {
    if (m_manage) m_manage->Release();
}

TalkTreeItem CTalkTree::MakeItem(uint32_t nodeId, uint32_t kind, const std::string& id, const std::string& domainId,
                                 const std::string& name, bool online, const std::string& route) {
    TalkTreeItem item;
    item.nodeId = nodeId;
    item.kind = kind;
    CopyTextToField(item.id, sizeof item.id, id.c_str());
    CopyTextToField(item.domainId, sizeof item.domainId, domainId.c_str());
    CopyTextToField(item.name, sizeof item.name, name.c_str());
    CopyTextToField(item.domainRoute, sizeof item.domainRoute, route.c_str());
    item.online = online ? 1 : 0;
    // An offline item starts as unable, so AddListen passes over it. Host and port stay empty
    // until GetTalkInfo fills them.
    item.state = online ? kTalkIdle : kTalkUnable;
    return item;
}

int CTalkTree::PictureOf(const TalkTreeItem& item) {
    switch (item.kind) {
    case kTalkNodeArea:
        return 0;
    case kTalkNodeDomain:
        return item.online ? 6 : 7;
    case kTalkNodeDevice: {
        static const int kByState[] = {1, 2, 4, 5};
        // Idle shows 1, heard 2, unable 4 and voicer 5. The mask keeps the index inside the four
        // entries.
        return kByState[item.state & 3];
    }
    default:
        return 3;
    }
}

std::vector<TalkMenuEntry> CTalkTree::MenuOf(const TalkTreeItem& item) {
    if (item.kind == kTalkNodeArea)
        return {{kCmdTreeOpenTalk, "open_broadcast", true}, {kCmdTreeStopTalk, "close_broadcast", true}};
    if (item.kind != kTalkNodeDevice) return {};
    switch (item.state) {
    case kTalkIdle:
        return {{kCmdTreeOpenTalk, "open_talk", true}};
    case kTalkUnable:
        return {{kCmdTreeOpenTalk, "open_talk", false}};
    case kTalkHeard:
        return {{kCmdTreeStopTalk, "stop_talk", true}, {kCmdTreeReceiveAudio, "audio_recv", true}};
    default:
        return {{kCmdTreeStopTalk, "stop_talk", true}, {kCmdTreeFilterAudio, "audio_filter", true}};
    }
}

int CTalkTree::GetTalkInfo(TalkTreeItem& item) {
    // A found address is kept in the item, so later calls skip the lookup. A port changed by
    // SetPort therefore does not reach items already looked up.
    if (item.talkHost[0] && item.talkPort >= 1) return 0;
    ZMediaUrlAnswer answer{};
    const int result =
        m_lookup ? m_lookup(TextFromField(item.id, sizeof item.id), TextFromField(item.domainId, sizeof item.domainId),
                            TextFromField(item.domainRoute, sizeof item.domainRoute), &answer)
                 : -1;
    if (result != 0) {
        LogWrite("CTalkTreeWnd::GetTalkInfo -->GetMainMediaUrl[%d]\n", result);
        return result;
    }
    if (strcasecmp(TextFromField(answer.decodeName, sizeof answer.decodeName).c_str(), "ZevoPlayCtrlTav") != 0) {
        LogWrite("the dev isn't ZevoPlayCtrlTav\n");
        return kTalkNotMakers;
    }
    CopyTalkHost(item.talkHost, sizeof item.talkHost, TextFromField(answer.url, sizeof answer.url));
    // The port is m_port; the one in the media URL is not used.
    item.talkPort = m_port;
    return 0;
}

int CTalkTree::AddListen(TalkTreeItem& item) {
    // An item that is not a device, is unable or already talks also returns 0, so 0 alone does not
    // prove that a talk was opened.
    if (item.kind != kTalkNodeDevice || item.state != kTalkIdle) {
        LogWrite("CTalkTreeWnd::AddListen Type[%u]  state[%d]\n", item.kind, item.online);
        return 0;
    }
    const int info = GetTalkInfo(item);
    // This answer is lasting: the item becomes unable and its menu entry is disabled. Other lookup
    // errors leave it idle, so the call can be tried again.
    if (info == kTalkNotMakers) {
        item.state = kTalkUnable;
        return info;
    }
    if (info != 0) return info;
    const int result = m_manage ? m_manage->AddListen(item.talkHost, item.talkPort, item.id) : -1;
    // The manager's 0 leads to heard and its 1 to voicer; other results leave the item idle.
    if (result == 0) {
        item.state = kTalkHeard;
    } else if (result == 1) {
        item.state = kTalkVoicer;
        m_voicer = &item;
    } else {
        LogWrite("CTalkTreeWnd::AddListen -->ZAddListen[%d]\n", result);
        return result;
    }
    return 0;
}

int CTalkTree::DelListen(TalkTreeItem& item) {
    if (item.state != kTalkHeard && item.state != kTalkVoicer) {
        LogWrite("CTalkTreeWnd::DelListen state[%d]\n", item.online);
        return 0;
    }
    if (m_manage) m_manage->DelListen(item.id);
    // Without this m_voicer would go on pointing at an item that no longer talks.
    if (m_voicer == &item) m_voicer = nullptr;
    item.state = kTalkIdle;
    return 0;
}

int CTalkTree::ReceiveAudio(TalkTreeItem& item) {
    if (item.state != kTalkHeard || !m_manage) return 0;
    // The manager is asked before a state changes, so a refusal leaves both the old and the new
    // item as they were.
    const int result = m_manage->SetVoicer(item.id);
    if (result != 0) {
        LogWrite("CTalkTreeWnd::OnRecvAudio  ZSetVoicer[%d]\n", result);
        return result;
    }
    // The former voicer falls back to heard; its talk is not closed.
    if (m_voicer && m_voicer->state == kTalkVoicer) m_voicer->state = kTalkHeard;
    item.state = kTalkVoicer;
    m_voicer = &item;
    return 0;
}

int CTalkTree::FilterAudio(TalkTreeItem& item) {
    if (item.state != kTalkVoicer || !m_manage) return 0;
    // A null id takes the voicer away without naming another. The talk itself goes on, so the item
    // returns to heard and not to idle.
    const int result = m_manage->SetVoicer(nullptr);
    if (result != 0) {
        LogWrite("CTalkTreeWnd::OnRecvAudio  ZSetVoicer[%d]\n", result);
        return result;
    }
    item.state = kTalkHeard;
    m_voicer = nullptr;
    return 0;
}
