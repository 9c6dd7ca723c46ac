/*
 * Creates the talk object on the first start and keeps it until destruction, so later starts reuse
 * it. The device id and channel number are the talk's state: they are set before StartTalk and
 * cleared when it fails or the talk stops.
 */
#include "plugins/rtvideo/talk/CVoiceIntercom.h"

#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "plugins/rtvideo/models/TalkAddress.h"
#include "talk/zevotalk/ZevoTalk.h"

namespace {

constexpr int kNoTalkObject = 4008;
constexpr size_t kDeviceIdChars = 16;

int ChannelNumberOf(const std::string& channelId) {
    // The last two characters are the number: "PU00000000000002-AV-0-01" gives 1. A shorter id
    // gives -1.
    return channelId.size() >= 2 ? StrToInt(channelId.substr(channelId.size() - 2)) : -1;
}

}  // namespace

CVoiceIntercom::CVoiceIntercom() : m_port(kTalkPort) {}

CVoiceIntercom::~CVoiceIntercom() {
    if (m_talk) {
        m_talk->Uninit();
        m_talk->Release();
        ZFreeTalk();
    }
}

int CVoiceIntercom::StartIntercom(const std::string& host, const std::string& channelId, const std::string& adapter) {
    if (!m_talk) {
        m_talk = ZCreateGlobalTalk();
        const int init = m_talk ? m_talk->Init() : kNoTalkObject;
        if (init != 0) {
            LogWrite("ZInitTalk err%d\n", init);
            if (m_talk) m_talk->Release();
            // Back to null, so the next start tries to create the object again.
            m_talk = nullptr;
            return kNoTalkObject;
        }
    }
    m_talk->StopTalk();
    m_deviceId = channelId.substr(0, kDeviceIdChars);
    m_channel = ChannelNumberOf(channelId);
    const int result = m_talk->StartTalk(host.c_str(), m_port, m_deviceId.c_str(), m_channel, adapter);
    if (result != 0) {
        m_deviceId.clear();
        m_channel = -1;
    }
    return result;
}

void CVoiceIntercom::StopIntercom() {
    if (!m_talk) return;
    m_talk->StopTalk();
    m_deviceId.clear();
    m_channel = -1;
}

bool CVoiceIntercom::IsTalkingTo(const std::string& channelId) const {
    // The empty check comes first, because an idle intercom would otherwise match ids by an empty
    // device id.
    return !m_deviceId.empty() && channelId.compare(0, kDeviceIdChars, m_deviceId) == 0 &&
           ChannelNumberOf(channelId) == m_channel;
}
