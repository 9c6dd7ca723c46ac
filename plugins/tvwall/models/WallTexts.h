#pragma once
// The texts the wall shows: a cell's five lines, a tour's or group's list
// item, a screen's labels, and the PTZ right in a rights list.
#include <functional>
#include <string>

#include "plugins/tvwall/models/WallRecords.h"

// A language text by section and key (UTF-8).
using WallTextSource = std::function<std::string(const char* section, const char* key)>;

// The cell's lines joined with "#" (the play window draws them one under the
// other); empty for an action type other than 1 to 4. A negative channel
// shows the channel label alone; levels other than 0 to 2 show no label.
std::string CellText(const WallTextSource& text, int actionType, const std::string& name, int channel,
                     const std::string& encoderName, int level);
std::string CellText(const WallTextSource& text, const ST_DIVISION_INFO& division);
// The same for the small cells of 25 and more: three lines of values without
// their labels (what plays, the name, channel and level).
std::string CompactCellText(const WallTextSource& text, int actionType, const std::string& name, int channel,
                            const std::string& encoderName, int level);
std::string CompactCellText(const WallTextSource& text, const ST_DIVISION_INFO& division);

// "[007] Name" with a keyboard number when numbers are shown and it is not 0, else the name.
std::string KeyedItemText(bool showNumbers, int keyNum, const std::string& name);

// The three labels of a screen on the wall panel.
std::string ScreenIdLabel(const WallTextSource& text, int screenId);
std::string ScreenNumberLabel(const WallTextSource& text, int screenNum);
std::string ScreenDecoderLabel(const WallTextSource& text, int puMinorType);

// Whether the rights list holds right 4 (PTZ control); the list is
// normalised in place to begin and end with ";". An empty list holds none.
bool HasPtzRight(std::string& rights);
