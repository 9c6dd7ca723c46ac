#pragma once
// The events of a device object: the sink a caller registered, the channel
// subscription that feeds it device notices, and the link notices (lost,
// reconnected) the owner passes on.
#include <cstdint>

#include "xml/XmlForward.h"

class INotifyEventCB;
class IZevoCommand;

class CDeviceEvents {
public:
    explicit CDeviceEvents(IZXmlParser* parser) : m_parser(parser) {}
    CDeviceEvents(const CDeviceEvents&) = delete;
    CDeviceEvents& operator=(const CDeviceEvents&) = delete;

    // A second registration replaces the first sink and its subscription.
    void Register(IZevoCommand* channel, INotifyEventCB* sink);
    // Cancels the subscription (on `channel` when there is one) and drops the sink.
    void Drop(IZevoCommand* channel);
    // Cancels the subscription on `channel`; the sink stays.
    void Unsubscribe(IZevoCommand* channel);
    // Gives the sink's reference back.
    void ReleaseSink();
    // Tells the sink of a change of the link (`kind`, a DeviceEvent).
    void TellLink(int32_t kind, int32_t value);

private:
    static int OnNotifyEvent(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user);

    IZXmlParser* m_parser;
    int32_t m_subscription = -1;
    INotifyEventCB* m_sink = nullptr;  // held with a reference
};
