#pragma once
// The client tables the host knows: id, library, the condition under which it
// is loaded, its caption and its tab pictures.
#include <string>
#include <vector>

enum TableId : int {
    kTableLiveVideo = 1100,
    kTableRecordedVideo = 1101,
    kTableDeviceStatus = 1102,
    kTableAlarmTicker = 1103,
    kTableAlarmList = 1104,
    kTableEMap = 1105,
    kTableTvWall = 1106,
    kTableCustomer = 1107,
};

struct TableDescriptor {
    int id;
    const char* library;         // file name without ".so"
    const char* captionSection;  // section of the key "rttable"; null: no caption
    const char* normalPicture;   // null: no tab button
    const char* selectedPicture;
    const char* pressedPicture;
    int captionOffsetExtra;  // added to d = (width of the live tab picture) / 3 + 5
};

// Every table with a tab, in the order the host creates them (1100, 1101,
// 1102, 1104, 1105, 1106, 1107), then the ticker.
const std::vector<TableDescriptor>& TableCatalog();
const TableDescriptor* FindTable(int id);

// Whether the user's rights, the server's module bits and its type allow the table.
bool TableAllowed(int id, const std::string& rights, int moduleSets, int cmsType);

// The file name the host loads: the library name with ".so" unless it has it.
std::string TableLibraryFile(const char* library);
