#pragma once
// Reads a pushed AlarmLinkMap message into an AlarmLinkRecord.
#include <cstdint>

#include "plugins/emap/models/AlarmLinkRecord.h"

class IZXmlDocument;

// False (the notice is dropped) when the document has no "message" or lacks
// one of guId, guName, defenceId, defenceName, mapId, mapName, alarmType,
// alarmTime, domainId. Linked channels come from the children of "linkage"
// (any name) carrying guId, guName, mapId, mapName and level; at most four
// are kept, whatever its "count" attribute claims.
bool ReadAlarmLinkNotice(IZXmlDocument* document, uint32_t tick, AlarmLinkRecord& record);
