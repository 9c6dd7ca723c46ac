/*
 * Keeps one open talk per device in a map and sends the same audio frame to all of them. Talks are
 * opened and released with the map unlocked, and the lock is taken just to look up, enter or take
 * out entries. Send is the exception: it holds the lock for its whole walk, so Remove and Clear
 * cannot release a talk that is being sent to.
 */
#include "netapi/CZVoiceBroadcast.h"

#include <vector>

#include "netapi/CZDevice.h"
#include "netapi/CZTalkVoice.h"

CZVoiceBroadcast::CZVoiceBroadcast(const KolNetAudioFormat* format) {
    if (format) m_format = *format;
}

CZVoiceBroadcast::~CZVoiceBroadcast() { Clear(); }

int CZVoiceBroadcast::Add(CZDevice* device) {
    {
        // A second talk to a device that serves one would end the first.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_talks.count(device)) return 0;
    }
    CZTalkVoice* talk = CZTalkVoice::Open(device ? device->Ip() : std::string(), kTalkPort, &m_format, nullptr, this);
    if (!talk) return -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Another thread may have added the same device while the lock was free during Open. Then
        // emplace changes nothing, and the talk just opened is the surplus one.
        if (m_talks.emplace(device, talk).second) return 0;
    }
    talk->Release();  // the device keeps its first talk
    return 0;
}

void CZVoiceBroadcast::Remove(CZDevice* device) {
    CZTalkVoice* talk = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_talks.find(device);
        if (found == m_talks.end()) return;
        talk = found->second;
        m_talks.erase(found);
    }
    talk->Release();
}

int CZVoiceBroadcast::Send(const void* data, int length) {
    if (length < 0 || static_cast<uint32_t>(length) > kTalkMaxPayload) return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = 0;
    for (auto& entry : m_talks)
        if (entry.second->Send(data, length) != 0) result = -1;
    return result;
}

void CZVoiceBroadcast::Clear() {
    std::map<const CZDevice*, CZTalkVoice*> talks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The swap leaves the map empty, so a later Clear, such as the destructor's after
        // StopVoiceBroadcast, finds no talk to release a second time.
        talks.swap(m_talks);
    }
    for (auto& entry : talks) entry.second->Release();
}
