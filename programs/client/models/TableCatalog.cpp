/*
 * Holds the fixed list of client tables and answers what the host asks about one: its description,
 * whether this user may have it, and the file to load. The list is built on first use and stays
 * unchanged, so the pointers FindTable gives out remain valid while the program runs. TableAllowed
 * works from the id alone and does not consult the list, so a new table needs an entry in both.
 */
#include "client/models/TableCatalog.h"

#include "client/RightsList.h"
#include "plugins/api/UserRights.h"

const std::vector<TableDescriptor>& TableCatalog() {
    static const std::vector<TableDescriptor> tables = {
        {kTableLiveVideo, "ZevoRTVideo", "realtime", "realtime\\cu_btn_RT.jpg", "realtime\\cu_btn_sel_RT.jpg",
         "realtime\\cu_btn_press_RT.jpg", 0},
        {kTableRecordedVideo, "ZevoHisVideo", "history", "realtime\\cu_btn_HIS.jpg", "realtime\\cu_btn_sel_HIS.jpg",
         "realtime\\cu_btn_press_HIS.jpg", 2},
        {kTableDeviceStatus, "ZevoDevStatus", "DevStatus", "realtime\\cu_btn_Pic.jpg", "realtime\\cu_btn_sel_Pic.jpg",
         "realtime\\cu_btn_press_Pic.jpg", 0},
        {kTableAlarmList, "ZevoAlarmEvent", "alarm", "realtime\\cu_btn_Alarm.jpg", "realtime\\cu_btn_sel_Alarm.jpg",
         "realtime\\cu_btn_press_Alarm.jpg", 2},
        {kTableEMap, "ZevoEMap", "EMap", "realtime\\cu_btn_emap.jpg", "realtime\\cu_btn_sel_emap.jpg",
         "realtime\\cu_btn_press_emap.jpg", 2},
        {kTableTvWall, "ZevoTVWall", "TVWall", "realtime\\cu_btn_TVWall.jpg", "realtime\\cu_btn_sel_TVWall.jpg",
         "realtime\\cu_btn_press_TVWall.jpg", 8},
        {kTableCustomer, "ZevoGrazeline", "Grazefield", "realtime\\cu_btn_TVWall.jpg",
         "realtime\\cu_btn_sel_TVWall.jpg", "realtime\\cu_btn_press_TVWall.jpg", 8},
        {kTableAlarmTicker, "ZevoAlarmTipbar", nullptr, nullptr, nullptr, nullptr, 0},
    };
    return tables;
}

const TableDescriptor* FindTable(int id) {
    for (const TableDescriptor& table : TableCatalog()) {
        if (table.id == id) return &table;
    }
    return nullptr;
}

// Tables beyond the unconditional ones need a user right, and some also a server module bit or
// server type 0. An unknown id is refused.
bool TableAllowed(int id, const std::string& rights, int moduleSets, int cmsType) {
    std::string list = rights;
    switch (id) {
    case kTableLiveVideo:
    case kTableAlarmTicker:
    case kTableCustomer:
        return true;
    case kTableRecordedVideo:
        return HasRight(list, kRightPlayback);
    case kTableDeviceStatus:
        return HasRight(list, kRightDeviceStatus) && cmsType == 0;
    case kTableAlarmList:
        return HasRight(list, kRightAlarm) && (moduleSets & 0x08) != 0;
    case kTableEMap:
        return HasRight(list, kRightEMap) && (moduleSets & 0x10) != 0;
    case kTableTvWall:
        return HasRight(list, kRightTvWall) && (moduleSets & 0x20) != 0;
    default:
        return false;
    }
}

std::string TableLibraryFile(const char* library) {
    std::string name = library;
    // The length test comes first: for a name under three characters, size() - 3 would wrap and
    // compare would throw. "Custom.so" stays as it is.
    if (name.size() < 3 || name.compare(name.size() - 3, 3, ".so") != 0) name += ".so";
    return name;
}
