#pragma once
// One CMS message on a command stream's send or received list: when it was
// queued (send) or completed (received), its sequence number, and the document,
// which the entry owns.
#include <cstdint>

#include "xml/IZXmlDocument.h"
#include "xml/ZXmlPtr.h"

struct CommandMessageEntry {
    uint32_t tick = 0;
    uint32_t sequence = 0;
    ZXmlPtr<IZXmlDocument> document;
};
