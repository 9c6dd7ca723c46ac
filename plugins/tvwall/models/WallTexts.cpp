/*
 * Builds the wall's display strings from language texts, which the caller's source looks up by
 * section and key, and from the values of a cell, list item or screen. Two private lookups turn an
 * action type and a stream level into language keys, with null for a value they don't know. Both
 * cell builders ask for the action key first, so an unknown action ends in an empty string before
 * any text is fetched. Their record overloads only unpack the fixed fields and pass the values on.
 */
#include "plugins/tvwall/models/WallTexts.h"

#include <cstdio>

#include "common/StringUtil.h"
#include "plugins/api/UserRights.h"

namespace {

const char* ActionKey(int actionType) {
    switch (actionType) {
    case kActionCamera:
        return "TV_play";
    case kActionTour:
        return "tour_play";
    case kActionGroup:
        return "group_play";
    case kActionAlarm:
        return "alarm_play";
    default:
        return nullptr;
    }
}

const char* LevelKey(int level) {
    switch (level) {
    case 0:
        return "stream_main";
    case 1:
        return "stream_subfirst";
    case 2:
        return "stream_subsecond";
    default:
        return nullptr;
    }
}

}  // namespace

// A missing value leaves its label in place, so a known action gives five "#"-separated lines
// whatever else is absent. A camera with no name, channel 3 and level 1 shows the "none" text on
// line two, "CH03" on line three and the first sub stream on line five.
std::string CellText(const WallTextSource& text, int actionType, const std::string& name, int channel,
                     const std::string& encoderName, int level) {
    const char* action = ActionKey(actionType);
    if (!action) return std::string();
    std::string lines = text("TVWall", "matrix_type") + text("TVWall", action);
    lines += "#" + text("TVWall", "type_name") + (name.empty() ? text("TVWall", "none") : name);
    lines += "#" + text("TVWall", "encode_channel");
    if (channel >= 0) {
        char number[16];
        // Two digits are a minimum: 7 gives "CH07" and 128 gives "CH128". The buffer holds the
        // longest int.
        std::snprintf(number, sizeof number, "CH%02d", channel);
        lines += number;
    }
    lines += "#" + text("TVWall", "encode_name") + encoderName;
    const char* levelKey = LevelKey(level);
    lines += "#" + text("TVWall", "encode_level") + (levelKey ? text("realtime", levelKey) : std::string());
    return lines;
}

std::string CellText(const WallTextSource& text, const ST_DIVISION_INFO& division) {
    return CellText(text, division.actionType, TextFromField(division.groupName, sizeof division.groupName),
                    division.encoderChannel, TextFromField(division.encoderName, sizeof division.encoderName),
                    division.level);
}

std::string CompactCellText(const WallTextSource& text, int actionType, const std::string& name, int channel,
                            const std::string& encoderName, int level) {
    const char* action = ActionKey(actionType);
    if (!action) return std::string();
    // A camera is named by its encoder; a tour, group or alarm by its own name.
    const std::string shownName = !name.empty() ? name : encoderName;
    std::string lines = text("TVWall", action) + "#" + (shownName.empty() ? text("TVWall", "none") : shownName) + "#";
    if (channel >= 0) {
        char number[16];
        std::snprintf(number, sizeof number, "CH%02d", channel);
        lines += number;
    }
    const char* levelKey = LevelKey(level);
    // The space only parts the level from a channel written before it: channel 3 gives "CH03 " and
    // the level text, while a negative channel leaves the level text alone on the line.
    if (levelKey) lines += (channel >= 0 ? " " : "") + text("realtime", levelKey);
    return lines;
}

std::string CompactCellText(const WallTextSource& text, const ST_DIVISION_INFO& division) {
    return CompactCellText(text, division.actionType, TextFromField(division.groupName, sizeof division.groupName),
                           division.encoderChannel, TextFromField(division.encoderName, sizeof division.encoderName),
                           division.level);
}

std::string KeyedItemText(bool showNumbers, int keyNum, const std::string& name) {
    // Number 0 means none was assigned, so no "[000]" is shown.
    if (!showNumbers || keyNum == 0) return name;
    char number[24];
    std::snprintf(number, sizeof number, "[%03d] ", keyNum);
    return number + name;
}

std::string ScreenIdLabel(const WallTextSource& text, int screenId) {
    char number[16];
    std::snprintf(number, sizeof number, ":%02d", screenId);
    return text("TVWall", "screen_id") + number;
}

std::string ScreenNumberLabel(const WallTextSource& text, int screenNum) {
    return text("TVWall", "screen_no") + ":" + (screenNum == 0 ? text("TVWall", "nothing") : std::to_string(screenNum));
}

std::string ScreenDecoderLabel(const WallTextSource& text, int puMinorType) {
    return text("TVWall", "minor_type") + ":" + text("TVWall", puMinorType != 0 ? "soft_dec" : "hard_dec");
}

// An empty list is answered before the lookup, so it stays empty instead of being normalised.
bool HasPtzRight(std::string& rights) { return !rights.empty() && IsInSemicolonList(rights, kRightPtz); }
