#pragma once
// A voice broadcast of kol_net_api: one talk per device, all sent the same
// audio. The device map is locked while it changes and while it is walked.
#include <map>
#include <mutex>

#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "netapi/KolNetApi.h"

class CZDevice;
class CZTalkVoice;

class CZVoiceBroadcast : public TavUnknownImpl<ITavUnknown> {
public:
    explicit CZVoiceBroadcast(const KolNetAudioFormat* format);

    // 0, or -1 when the talk cannot be opened; a device already added keeps its talk.
    int Add(CZDevice* device);
    void Remove(CZDevice* device);
    // 0 when every talk took the frame, else -1.
    int Send(const void* data, int length);
    // Releases every talk.
    void Clear();

    // The talk port of broadcast devices.
    static constexpr uint16_t kTalkPort = 3322;

private:
    ~CZVoiceBroadcast() override;

    KolNetAudioFormat m_format{};
    std::mutex m_mutex;
    std::map<const CZDevice*, CZTalkVoice*> m_talks;
};
