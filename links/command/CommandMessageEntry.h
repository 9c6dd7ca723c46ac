#pragma once
// One CMS message on a command stream: when it was queued (send) or completed
// (received), its sequence number, its type and the size of its parsed tree (received messages:
// read once when the frame arrived, so nobody has to look into the document
// again to sort it), and the document, which the entry owns.
#include <cstdint>
#include <string>

#include "xml/IZXmlDocument.h"
#include "xml/ZXmlPtr.h"

// The largest tree one received message may parse into: a body that would
// hold more (a frame of empty elements, say) drops the connection unparsed.
// A 16 MiB body of ordinary content stays well below it.
constexpr uint64_t kMaxMessageTreeBytes = 512ull * 1024 * 1024;

struct CommandMessageEntry {
    uint32_t tick = 0;
    uint32_t sequence = 0;
    std::string type;    // the "type" of the root "message"; "" when absent
    uint64_t bytes = 0;  // what its parsed tree holds (ZevoXmlTreeBytes of the body)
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
