/*
 * Turns a pushed alarm message into a fixed-size record and says how many of its linked entries
 * may be read. ReadAlarmLinkNotice clears the record, requires the message's own fields, then
 * fills the link slots through ReadEntry. The sender's count and the number of slots filled are
 * stored side by side and may disagree; UsableLinkEntries reconciles them.
 */
#include "plugins/emap/models/AlarmLinkNotice.h"

#include <cstdlib>
#include <cstring>

#include "common/StringUtil.h"
#include "plugins/emap/models/XmlFields.h"
#include "xml/IZXmlDocument.h"

// Takes the smallest of slots, filled entries and the sender's count: 4 filled with a count of 2
// gives 2, 3 filled with a count of 9 gives 3. A negative count sets no limit.
int UsableLinkEntries(const AlarmLinkRecord& record) {
    int usable = record.linksFilled < kAlarmLinkSlots ? record.linksFilled : kAlarmLinkSlots;
    if (record.linkCount >= 0 && record.linkCount < usable) usable = record.linkCount;
    return usable < 0 ? 0 : usable;
}

using emapxml::ChildText;
using emapxml::Put;
using emapxml::Text;

namespace {

bool ReadEntry(IZXmlElement* item, uint32_t tick, AlarmLinkEntry& entry) {
    const char* guId = ChildText(item, "guId");
    const char* guName = ChildText(item, "guName");
    const char* mapId = ChildText(item, "mapId");
    const char* mapName = ChildText(item, "mapName");
    const char* level = ChildText(item, "level");
    // Checked before the first write, so a rejected item leaves its slot untouched for the next
    // one.
    if (!guId || !guName || !mapId || !mapName || !level) return false;
    entry.tick = tick;
    entry.mapId = StrToInt(mapId);
    Put(entry.mapName, mapName);
    Put(entry.guId, guId);
    Put(entry.guName, guName);
    entry.level = StrToInt(level);
    return true;
}

}  // namespace

bool ReadAlarmLinkNotice(IZXmlDocument* document, uint32_t tick, AlarmLinkRecord& record) {
    std::memset(&record, 0, sizeof record);
    IZXmlElement* message = document ? document->FirstChildElement("message") : nullptr;
    const char* guId = ChildText(message, "guId");
    const char* guName = ChildText(message, "guName");
    const char* defenceId = ChildText(message, "defenceId");
    const char* defenceName = ChildText(message, "defenceName");
    const char* mapId = ChildText(message, "mapId");
    const char* mapName = ChildText(message, "mapName");
    const char* alarmType = ChildText(message, "alarmType");
    const char* alarmTime = ChildText(message, "alarmTime");
    const char* domainId = ChildText(message, "domainId");
    if (!guId || !guName || !defenceId || !defenceName || !mapId || !mapName || !alarmType || !alarmTime || !domainId)
        return false;
    record.tick = tick;
    record.defenceId = StrToInt(defenceId);
    Put(record.defenceName, defenceName);
    record.mapId = StrToInt(mapId);
    Put(record.mapName, mapName);
    record.alarmType = StrToInt(alarmType);
    Put(record.alarmTime, alarmTime);
    Put(record.guId, guId);
    Put(record.guName, guName);
    Put(record.domainId, domainId);

    IZXmlElement* linkage = message->FirstChildElement("linkage");
    const char* count = linkage ? linkage->GetAttribute("count") : nullptr;
    // Without a linkage count the notice still stands, with no linked entries.
    if (!count) return true;
    record.linkCount = std::atoi(count);
    for (IZXmlElement* item = linkage->FirstChildElement(); item && record.linksFilled < kAlarmLinkSlots;
         item = item->NextSiblingElement()) {
        // An incomplete item uses up no slot: of five items with the second incomplete, the first,
        // third, fourth and fifth are kept.
        if (ReadEntry(item, tick, record.links[record.linksFilled])) ++record.linksFilled;
    }
    return true;
}
