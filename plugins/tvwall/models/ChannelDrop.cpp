/*
 * Turns the CMS's result code for a dropped camera into a cell record and the operator's text.
 * DecideChannelDrop builds the record through CameraDivision whatever the result, and adds a
 * message only when the result is not 0. The three text functions share one lookup by error
 * number, made only once the CMS has answered.
 */
#include "plugins/tvwall/models/ChannelDrop.h"

#include <cstring>

#include "common/StringUtil.h"
#include "language/TextTemplate.h"
#include "plugins/tvwall/models/ChannelIds.h"

ST_DIVISION_INFO CameraDivision(const NodeInfo& channel, int cell, int result) {
    ST_DIVISION_INFO division;
    std::memset(&division, 0, sizeof division);
    division.divisionNum = cell;
    division.actionType = kActionCamera;
    division.encoderChannel = GuIdChannelNumber(TextFromField(channel.id, sizeof channel.id));
    CopyField(division.encoderName, channel.name);
    division.level = EffectiveStreamLevel(channel.streamLevel);
    division.actionResult = result;
    return division;
}

std::string WallFailureText(const WallTextSource& text, int result) {
    // Widened before negating, since the lowest int has no positive counterpart; the sign goes, so
    // -301 and 301 both look up "Z301".
    const long long magnitude = result < 0 ? -static_cast<long long>(result) : result;
    const std::string key = "Z" + std::to_string(magnitude);
    std::string found = text("Zerrcode", key.c_str());
    if (!found.empty()) return found;
    // A code without a text of its own gets the base text with the number filled in.
    return FillTemplate(text("Zerrcode", "ZBaseCode"), {}, {magnitude});
}

std::string WallRequestFailureText(const WallTextSource& text, int result, bool answered) {
    return answered ? WallFailureText(text, result) : text("TVWall", "no_answer");
}

std::string WallRefusalText(const WallTextSource& text, int result, bool answered) {
    if (!answered) return text("TVWall", "no_answer");
    return FillTemplate(text("TVWall", "failed"), {WallFailureText(text, result)}, {});
}

ChannelDropOutcome DecideChannelDrop(const WallTextSource& text, const NodeInfo& channel, int cell, int result) {
    ChannelDropOutcome outcome;
    outcome.division = CameraDivision(channel, cell, result);
    outcome.shown = result == 0;
    if (!outcome.shown) outcome.message = WallFailureText(text, result);
    return outcome;
}
