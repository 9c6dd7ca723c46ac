#pragma once
// What a camera dropped on a screen's cell leads to once the CMS answered:
// shown and stored as the cell's record on success; otherwise a message and
// the cell stays as it was (a refused camera, 301 of either sign, has a text
// of its own).
#include <string>

#include "nodetree/NodeInfo.h"
#include "plugins/tvwall/models/WallRecords.h"
#include "plugins/tvwall/models/WallTexts.h"

struct ChannelDropOutcome {
    bool shown = false;         // the cell shows the camera and stores `division`
    ST_DIVISION_INFO division;  // action 1, the channel number, name and level
    std::string message;        // what to tell the operator when not shown
};

// The record a camera plays as in a cell: level 8 counts as the main stream.
ST_DIVISION_INFO CameraDivision(const NodeInfo& channel, int cell, int result);
ChannelDropOutcome DecideChannelDrop(const WallTextSource& text, const NodeInfo& channel, int cell, int result);
// The operator's text for a failed wall request.
std::string WallFailureText(const WallTextSource& text, int result);
// The same, or "TVWall"/"no_answer" when the CMS never answered.
std::string WallRequestFailureText(const WallTextSource& text, int result, bool answered);
// A change the wall refused ("TVWall"/"failed" with the reason), or
// "TVWall"/"no_answer" when the CMS never answered.
std::string WallRefusalText(const WallTextSource& text, int result, bool answered);
