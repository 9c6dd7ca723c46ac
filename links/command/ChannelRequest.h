#pragma once
// One request on the CMS channel and the wait for its answer, numbered by the
// calling library's id allocator; the number goes back when the wait ends.
// The channel keeps the request document, except when it could not take it at
// all (not connected, or a message without a type): then `request` still
// holds it and frees it.
#include <cstdint>

#include "command/IZevoCommand.h"
#include "common/UniqueIdAllocator.h"
#include "xml/IZXmlDocument.h"
#include "xml/ZXmlPtr.h"

// The channel's result: 0, or its error code; `answer` holds what came back.
inline int RequestOnChannel(IZevoCommand& channel, ZXmlPtr<IZXmlDocument>& request, ZXmlPtr<IZXmlDocument>& answer,
                            uint32_t timeoutMs) {
    CUniqueIdAllocator& ids = GetUniqueIdAllocator();
    const int32_t sequence = ids.AllocId();
    IZXmlDocument* reply = nullptr;
    const int result = channel.Request(sequence, request.get(), &reply, timeoutMs);
    if (result != ZEVO_CMD_NOT_CONNECTED && result != ZEVO_CMD_NO_TYPE) request.release();  // the channel's now
    ids.FreeId(sequence);
    answer.reset(reply);
    return result;
}
