#pragma once
// One CMS message on a command stream: when it was queued (send) or completed
// (received), its sequence number, its type and body size (received messages:
// read once when the frame arrived, so nobody has to look into the document
// again to sort it), and the document, which the entry owns.
#include <cstdint>
#include <string>

#include "xml/IZXmlDocument.h"
#include "xml/ZXmlPtr.h"

struct CommandMessageEntry {
    uint32_t tick = 0;
    uint32_t sequence = 0;
    std::string type;    // the "type" of the root "message"; "" when absent
    uint32_t bytes = 0;  // body bytes of the frame it came in
    ZXmlPtr<IZXmlDocument> document;
};

// Takes every message a command stream receives, in arrival order.
class ICommandMessageSink {
public:
    // Runs on a dispatcher thread: keep it short and never wait in it for
    // the network.
    virtual void OnMessage(CommandMessageEntry entry) = 0;

protected:
    ~ICommandMessageSink() = default;
};
