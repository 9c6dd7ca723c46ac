/*
 * Holds one direct-mode connection to a device and passes its frames to the sink while the
 * listener is the voicer. Open takes a talk context and then connects with it, and the destructor
 * gives both back in reverse order.
 */
#include "talk/zevotalk/CTalkListener.h"

#include <cstring>
#include <utility>

#include "common/StringUtil.h"
#include "talk/koltalk/TalkContext.h"

CTalkListener::CTalkListener(std::string deviceId, FrameSink sink, void* sinkUser)
    : m_deviceId(std::move(deviceId)), m_sink(sink), m_sinkUser(sinkUser) {}

CTalkListener::~CTalkListener() {
    // The handle is cleared before the close, so a callback that still arrives meanwhile fails the
    // comparison in OnData and never reaches the sink.
    kol_talk_handle handle = m_handle.exchange(nullptr);
    if (handle != nullptr) kol_talk_cli_close(handle);
    if (m_hasContext) ReleaseTalkContext();
}

bool CTalkListener::Open(const char* ip, uint16_t port) {
    kol_talk_context context = AcquireTalkContext();
    if (context == nullptr) return false;
    // Recorded before connecting, so the destructor releases the context even when the connection
    // fails.
    m_hasContext = true;
    TalkMediaInfo media{};
    CopyTextToField(media.pu_id, 31, m_deviceId.c_str());
    // Always direct: the manager sends A-law at 8000 Hz to every device.
    CopyTextToField(media.adapter_name, sizeof media.adapter_name, "ZevoPlayCtrlTav");
    media.audio_channel = 1;
    media.audio_bits = 16;
    static const TalkCallbacks callbacks{OnData, nullptr, nullptr};
    m_handle = kol_talk_cli_open_ex(context, ip, port, &callbacks, this, &media);
    return m_handle.load() != nullptr;
}

int CTalkListener::Send(uint8_t* frame) {
    kol_talk_handle handle = m_handle.load();
    return handle != nullptr ? kol_talk_cli_send(handle, frame) : -1;
}

int CTalkListener::OnData(kol_talk_handle handle, const uint8_t* frame, void* user) {
    auto* listener = static_cast<CTalkListener*>(user);
    // A frame is refused with -1 when it is null, comes from another handle (including before Open
    // has stored its own), or this listener is not the one heard.
    if (frame == nullptr || handle != listener->m_handle.load() || !listener->m_voicer) return -1;
    listener->m_sink(frame, listener->m_sinkUser);
    return 0;
}
