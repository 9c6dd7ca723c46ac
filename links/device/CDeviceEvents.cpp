/*
 * Passes device notices and link changes to one registered sink. Registering subscribes on the
 * channel with this object as the user pointer, through which the static handler finds the sink
 * again. A subscription of -1 means there is none. Subscription and sink end separately, so link
 * notices can still reach the sink after its subscription is cancelled.
 */
#include "device/CDeviceEvents.h"

#include <vector>

#include "command/IZevoCommand.h"
#include "device/DevicePayload.h"
#include "device/DeviceRequest.h"
#include "device/INotifyEventCB.h"
#include "device/config/ConfigCall.h"
#include "xml/IZXmlParser.h"

void CDeviceEvents::Register(IZevoCommand* channel, INotifyEventCB* sink) {
    // The new reference is taken before Drop gives the old one back; otherwise registering the
    // same sink again could release its last reference.
    if (sink) sink->AddRef();
    Drop(channel);
    m_sink = sink;
    m_subscription = channel->Subscribe("NotifyEvent", &CDeviceEvents::OnNotifyEvent, this);
}

void CDeviceEvents::Drop(IZevoCommand* channel) {
    if (m_subscription != -1 && channel) channel->Unsubscribe(m_subscription);
    m_subscription = -1;
    ReleaseSink();
}

void CDeviceEvents::Unsubscribe(IZevoCommand* channel) {
    if (m_subscription == -1) return;
    channel->Unsubscribe(m_subscription);
    m_subscription = -1;
}

void CDeviceEvents::ReleaseSink() {
    if (m_sink) {
        m_sink->Release();
        m_sink = nullptr;
    }
}

void CDeviceEvents::TellLink(int32_t kind, int32_t value) {
    // Link notices concern no single channel, hence -1 and no data.
    if (m_sink) m_sink->OnEvent(-1, kind, value, nullptr, 0);
}

int CDeviceEvents::OnNotifyEvent(IZevoCommand*, int, IZXmlDocument* document, void* user) {
    auto* self = static_cast<CDeviceEvents*>(user);
    if (!self->m_sink || !document) return 1;
    IZXmlElement* message = document->FirstChildElement("message");
    if (AnswerResult(self->m_parser, message) != 0) return 1;
    std::vector<uint8_t> bytes;
    if (!DecodePayload(ChildText(message, "data"), ChildNumber(message, "length"), bytes)) return 1;
    self->m_sink->OnEvent(ChildNumber(message, "channel"), kDeviceEventNotify, ChildNumber(message, "type"),
                          bytes.data(), static_cast<int>(bytes.size()));
    return 1;
}
