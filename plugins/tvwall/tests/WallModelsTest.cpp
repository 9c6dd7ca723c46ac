// The wall's plain logic as tables: the record trees, the screens' placing
// and the panes' layouts, the division store, cell and item texts, the PTZ
// right, the stream level in a GU id and what a camera drop leads to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/StringUtil.h"
#include "plugins/tvwall/models/CMemoryTreeT.h"
#include "plugins/tvwall/models/CScreenDivisions.h"
#include "plugins/tvwall/models/ChannelDrop.h"
#include "plugins/tvwall/models/ChannelIds.h"
#include "plugins/tvwall/models/DivisionModes.h"
#include "plugins/tvwall/models/WallGeometry.h"
#include "plugins/tvwall/models/WallTexts.h"

namespace {

// The empty braces zero the whole record first, so a test only has to care about the id and the
// name.
ST_WALL_NODE_INFO Wall(int id, const char* name) {
    ST_WALL_NODE_INFO wall{};
    wall.id = id;
    CopyTextToField(wall.name, sizeof wall.name, name);
    return wall;
}

// Texts as "<key>", so a test sees which key went where.
std::string KeyText(const char* /*section*/, const char* key) { return std::string("<") + key + ">"; }

// Clears the record as raw bytes, so each field not set below is zero. The name is fixed to
// "Gate", which the drop test expects back as the encoder name.
NodeInfo Camera(const char* guId, int level) {
    NodeInfo node;
    std::memset(&node, 0, sizeof node);
    CopyTextToField(node.id, sizeof node.id, guId);
    CopyTextToField(node.name, sizeof node.name, "Gate");
    node.streamLevel = level;
    return node;
}

// Compares the edges exactly, with no tolerance, so rounding that is off by one pixel fails a
// layout test.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(WallTree, InsertFindCollectAndFree) {
    CMemoryTreeT<ST_WALL_NODE_INFO> tree;
    EXPECT_FALSE(tree.Insert(Wall(1, "A")));  // no root yet
    EXPECT_EQ(tree.Size(), 0u);

    tree.InitRoot("Walls");
    ASSERT_NE(tree.Root(), nullptr);
    EXPECT_STREQ(tree.Root()->record.name, "Walls");
    // The vector is reused for the second collection below. It is still empty by then, so the
    // count of three holds whether CollectChildren clears its output or appends to it.
    std::vector<CMemoryTreeT<ST_WALL_NODE_INFO>::Node*> children;
    tree.CollectChildren(tree.Root(), children);
    EXPECT_TRUE(children.empty());

    for (const auto& wall : {Wall(1, "A"), Wall(2, "B"), Wall(3, "C")}) EXPECT_TRUE(tree.Insert(wall));
    tree.CollectChildren(tree.Root(), children);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_STREQ(children[0]->record.name, "A");
    EXPECT_STREQ(children[2]->record.name, "C");
    // The sibling links have to agree in both directions: the ends are null, the middle node
    // points back, and the parent's lastChild names the same node that the walk reached last.
    EXPECT_EQ(children[0]->previous, nullptr);
    EXPECT_EQ(children[2]->next, nullptr);
    EXPECT_EQ(children[1]->previous, children[0]);
    EXPECT_EQ(tree.Root()->lastChild, children[2]);

    // The root answers to id 0, which is why the walls in these tests are numbered from 1.
    EXPECT_EQ(tree.Find(0), tree.Root());
    EXPECT_EQ(tree.Find(3), children[2]);
    EXPECT_EQ(tree.Find(9), nullptr);

    // Freeing the root must also reset the tree's own pointer and count. The node pointers held in
    // children are not to be used after this call.
    tree.Free(tree.Root());
    EXPECT_EQ(tree.Root(), nullptr);
    EXPECT_EQ(tree.Size(), 0u);
    // An emptied tree can be started again, and the root itself counts towards Size.
    tree.InitRoot("Again");
    EXPECT_EQ(tree.Size(), 1u);
}

TEST(WallTree, LongListsAreWalkedWithoutRecursion) {
    // Deep sibling chains once overflowed a recursive walk.
    CMemoryTreeT<ST_WALL_NODE_INFO> tree;
    tree.InitRoot("Walls");
    for (int i = 1; i <= 200000; ++i) tree.Insert(Wall(i, "W"));
    // The last id and a missing one are the lookups that a front-to-back walk can settle only at
    // the end of the chain.
    EXPECT_EQ(tree.Find(200000)->record.id, 200000);
    EXPECT_EQ(tree.Find(-5), nullptr);
    tree.Free(tree.Root()->firstChild->next);  // a node and its following siblings
    // The root and wall 1 remain; walls 2 to 200000 are gone.
    EXPECT_EQ(tree.Size(), 2u);
    // Cutting the tail has to move lastChild back to wall 1 and clear its next link, or both would
    // still point at freed nodes.
    EXPECT_EQ(tree.Root()->lastChild, tree.Root()->firstChild);
    EXPECT_EQ(tree.Root()->firstChild->next, nullptr);
}

TEST(WallGeometry, ScreensArePlacedByTheirFractions) {
    struct Case {
        float x, y, length, width;
        int panelWidth, panelHeight;
        RECT expected;
    };
    // Length runs along x and width along y. The far edge is cut from the unrounded sum: 500.5 +
    // 500.5 gives 1001, while adding two cut values would give 1000. Each fraction is held to 0..1
    // by itself, so y and width of 1e30 both become 1, and the rectangle runs from 800 to 1600,
    // past the panel.
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 0.5f, 1001, 801, {500, 400, 1001, 801}},  // 500.5 and 400.5 cut
        {0.0f, 0.0f, 1.0f / 3, 1.0f / 3, 900, 600, {0, 0, 300, 200}},
        {2.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3, 900, 600, {600, 200, 900, 400}},
        {0.0f, 0.25f, 0.5f, 0.5f, 0, 0, {0, 0, 0, 0}},
        // Fractions past the wall are held to it, NaN and infinities count as 0: no
        // cast past int's range.
        {std::nanf(""), 1e30f, -1e30f, 1e30f, 1000, 800, {0, 800, 0, 1600}},
        {-1e30f, std::nanf(""), std::numeric_limits<float>::infinity(), std::nanf(""), 1000, 800, {0, 0, 0, 0}},
    };
    for (const Case& each : cases) {
        RECT got = ScreenRect(each.x, each.y, each.length, each.width, each.panelWidth, each.panelHeight);
        EXPECT_TRUE(SameRect(got, each.expected))
            << each.x << "," << each.y << " -> " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
}

TEST(WallGeometry, TabPanesAndBars) {
    const WallViewSizes sizes{36, 40, 30, 30, 22, 26, 24};
    WallViewLayout view = LayOutWallView(1000, 700, sizes);
    // The right pane is 206 wide and so starts at 1000 - 206 = 794. A gap of 3 ends the left pane
    // at 791, and both panes stop at 664, 3 above the button row at 667.
    EXPECT_TRUE(SameRect(view.left, RECT{0, 3, 791, 664}));
    EXPECT_TRUE(SameRect(view.right, RECT{794, 3, 1000, 664}));
    // x0 = (1000 - 206 - 80) / 2 = 357, y0 = 700 - 3 - 30 = 667
    EXPECT_TRUE(SameRect(view.wallLeft, RECT{357, 667, 397, 697}));
    // Starts exactly where the left button ends, at 397, with no gap between the two.
    EXPECT_TRUE(SameRect(view.wallRight, RECT{397, 667, 437, 697}));
    EXPECT_TRUE(SameRect(view.modeBar, RECT{563, 667, 863, 691}));
    // A box 26 wide and 24 high, placed from its far corner: its right edge meets the right pane's
    // start at 794 and its bottom edge lines up with the wall buttons at 697.
    EXPECT_TRUE(SameRect(view.keyNumbers, RECT{768, 673, 794, 697}));
    EXPECT_EQ(view.titleTop, 662);

    struct PaneCase {
        WallPaneList shown;
        RECT wall, tour, group, list;
    };
    // The open list lies directly under its own button, and the buttons after it are stacked at
    // the bottom. Three buttons of 20 leave the list 500 - 60 = 440 high in each case; with tours
    // open, for instance, it runs from 40 to 480.
    const PaneCase panes[] = {
        {WallPaneList::Walls, {0, 0, 200, 20}, {0, 460, 200, 480}, {0, 480, 200, 500}, {0, 20, 200, 460}},
        {WallPaneList::Tours, {0, 0, 200, 20}, {0, 20, 200, 40}, {0, 480, 200, 500}, {0, 40, 200, 480}},
        {WallPaneList::Groups, {0, 0, 200, 20}, {0, 20, 200, 40}, {0, 40, 200, 60}, {0, 60, 200, 500}},
    };
    for (const PaneCase& each : panes) {
        WallPaneLayout pane = LayOutWallPane(200, 500, 20, each.shown);
        EXPECT_TRUE(SameRect(pane.wallButton, each.wall));
        EXPECT_TRUE(SameRect(pane.tourButton, each.tour));
        EXPECT_TRUE(SameRect(pane.groupButton, each.group));
        EXPECT_TRUE(SameRect(pane.list, each.list));
    }

    // The tabs are placed from the bottom up: 600 - 3 = 597, less a height of 24 gives 573. The
    // page starts at 3 + 26 = 29 and ends at 567, 6 above the tabs.
    MatrixConfigLayout config = LayOutMatrixConfig(206, 600, MatrixConfigSizes{3, 3, 3, 3, 26, 80, 24});
    EXPECT_TRUE(SameRect(config.wallTab, RECT{9, 573, 89, 597}));
    EXPECT_TRUE(SameRect(config.cameraTab, RECT{89, 573, 169, 597}));
    EXPECT_TRUE(SameRect(config.page, RECT{3, 29, 203, 567}));
}

TEST(WallDivisions, ModesStoreAndRemoval) {
    // Indexed by mode. The first and last entries stand for modes outside 1..7, which have no
    // cells; the loop bound has to follow the length of this table.
    const int cells[] = {0, 1, 4, 6, 9, 16, 25, 36, 0};
    for (int mode = 0; mode <= 8; ++mode) EXPECT_EQ(DivisionCellCount(mode), cells[mode]) << mode;
    int rows = 0, columns = 0;
    // Mode 3 has six cells but is not a regular grid, so a caller has to check the result before
    // using rows and columns.
    EXPECT_FALSE(DivisionGrid(3, rows, columns));
    ASSERT_TRUE(DivisionGrid(7, rows, columns));
    EXPECT_EQ(rows * columns, 36);

    CScreenDivisions store;
    ST_DIVISION_INFO first{};
    first.divisionNum = 2;
    first.encoderChannel = 1;
    // Differs from the first record only in its channel, which shows below which of the two was
    // kept.
    ST_DIVISION_INFO second = first;
    second.encoderChannel = 9;
    store.Store(first);
    store.Store(second);  // the same number: only the second stays
    ASSERT_EQ(store.Size(), 1u);
    EXPECT_EQ(store.Find(2)->encoderChannel, 9);
    ST_DIVISION_INFO other = first;
    other.divisionNum = 35;
    store.Store(other);
    store.Remove(2);
    EXPECT_EQ(store.Find(2), nullptr);
    EXPECT_NE(store.Find(35), nullptr);
    // Division 35 is still stored here, so -1 empties the whole store instead of looking for a
    // cell with that number.
    store.Remove(-1);
    EXPECT_EQ(store.Size(), 0u);
}

TEST(WallTexts, CellLinesItemsAndLabels) {
    struct Case {
        int action;
        const char* name;
        int channel;
        int level;
        const char* expected;
    };
    // Labels stay even when their value is missing: a negative channel or level leaves the rest of
    // its line blank, and an empty name reads as none. Channel 0 still counts as a channel and
    // prints CH00. Actions outside 1..4 give an empty text, without any labels.
    const Case cases[] = {
        {1, "", 3, 0,
         "<matrix_type><TV_play>#<type_name><none>#<encode_channel>CH03#<encode_name>Gate#<encode_level><stream_main>"},
        {2, "Round", -1, -1,
         "<matrix_type><tour_play>#<type_name>Round#<encode_channel>#<encode_name>Gate#<encode_level>"},
        {3, "G", 12, 2,
         "<matrix_type><group_play>#<type_name>G#<encode_channel>CH12#<encode_name>Gate#<encode_level><stream_"
         "subsecond>"},
        {4, "", 0, 1,
         "<matrix_type><alarm_play>#<type_name><none>#<encode_channel>CH00#<encode_name>Gate#<encode_level><stream_"
         "subfirst>"},
        {-1, "", 3, 0, ""},
        {5, "", 3, 0, ""},
    };
    for (const Case& each : cases)
        EXPECT_EQ(CellText(KeyText, each.action, each.name, each.channel, "Gate", each.level), each.expected)
            << each.action;
    // The small cells: three lines of values.
    const struct {
        int action;
        const char* name;
        int channel, level;
        const char* expected;
    } compact[] = {
        {1, "", 3, 0, "<TV_play>#Gate#CH03 <stream_main>"},
        {2, "Round", -1, -1, "<tour_play>#Round#"},
        {2, "Round", -1, 1, "<tour_play>#Round#<stream_subfirst>"},
        {5, "", 3, 0, ""},
    };
    // A camera shows its encoder name on the second line, while a tour shows its own name. With no
    // channel and no level the third line is empty but its separator remains; a level alone is
    // written without a leading space.
    for (const auto& each : compact)
        EXPECT_EQ(CompactCellText(KeyText, each.action, each.name, each.channel, "Gate", each.level), each.expected)
            << each.action;

    // The key is padded to at least three digits and never cut, so 1234 stays whole. Key 0 means
    // no key, and the prefix is dropped just as when keys are switched off.
    EXPECT_EQ(KeyedItemText(true, 7, "Gates"), "[007] Gates");
    EXPECT_EQ(KeyedItemText(true, 0, "Gates"), "Gates");
    EXPECT_EQ(KeyedItemText(false, 7, "Gates"), "Gates");
    EXPECT_EQ(KeyedItemText(true, 1234, "Gates"), "[1234] Gates");

    EXPECT_EQ(ScreenIdLabel(KeyText, 7), "<screen_id>:07");
    EXPECT_EQ(ScreenNumberLabel(KeyText, 0), "<screen_no>:<nothing>");
    EXPECT_EQ(ScreenNumberLabel(KeyText, 12), "<screen_no>:12");
    EXPECT_EQ(ScreenDecoderLabel(KeyText, 0), "<minor_type>:<hard_dec>");
    EXPECT_EQ(ScreenDecoderLabel(KeyText, 3), "<minor_type>:<soft_dec>");

    // The right is entry 4 of a list split at semicolons, matched as a whole entry: "14" does not
    // count, and a missing or trailing semicolon makes no difference.
    const std::pair<const char*, bool> rights[] = {{"3;4;", true}, {"0;1;2", false}, {"", false},
                                                   {"4", true},    {";14;", false},  {"1;4", true}};
    for (const auto& each : rights) {
        std::string list = each.first;
        EXPECT_EQ(HasPtzRight(list), each.second) << each.first;
    }
}

TEST(WallChannels, LevelInTheGuIdAndTheChannelNumber) {
    // The level replaces the part before the last dash, with 8 written as 0. An id with fewer than
    // two dashes has no such part and comes back unchanged.
    const std::tuple<const char*, int, const char*> levels[] = {
        {"PU1-AV-1-3", 2, "PU1-AV-2-3"},
        {"PU1-AV-1-3", 8, "PU1-AV-0-3"},
        {"PU1-AV-1-3", 0, "PU1-AV-0-3"},
        {"NODASH", 2, "NODASH"},
        {"-3", 2, "-3"},
    };
    for (const auto& each : levels)
        EXPECT_EQ(GuIdWithLevel(std::get<0>(each), std::get<1>(each)), std::get<2>(each)) << std::get<0>(each);

    // Only ids of exactly six dash-separated fields carry a number. A last field that is not
    // numeric gives 0, whereas a wrong field count gives -1, so the two cases can be told apart.
    const std::pair<const char*, int> channels[] = {
        {"a-b-c-d-5-07", 7}, {"a-b-c-d-5-x", 0}, {"PU00000000000001-AV-0-01", -1}, {"", -1}, {"a-b-c-d-e-f-g", -1}};
    for (const auto& each : channels) EXPECT_EQ(GuIdChannelNumber(each.first), each.second) << each.first;
    // Seeded with unlikely values to prove that a failed split leaves both outputs untouched.
    int fifth = 11, sixth = 22;
    EXPECT_FALSE(SplitGuIdText("a-b", fifth, sixth));
    EXPECT_EQ(fifth, 11);
    EXPECT_EQ(sixth, 22);
}

TEST(WallChannels, WhatADropLeadsTo) {
    // Stands in for the language texts. An error code without its own entry gives an empty string,
    // which makes the message fall back to the ZBaseCode pattern: result -1 has no entry and ends
    // as "code 1".
    auto text = [](const char* section, const char* key) -> std::string {
        if (std::string(key) == "Z301") return "refused";
        if (std::string(key) == "ZBaseCode") return "code %d";
        return std::string(section) == "Zerrcode" ? std::string() : key;
    };
    struct Case {
        const char* guId;
        int level, result;
        bool shown;
        int channel, storedLevel;
        const char* message;
    };
    const Case cases[] = {
        {"a-b-c-d-1-04", 1, 0, true, 4, 1, ""},
        {"a-b-c-d-1-04", 8, 0, true, 4, 0, ""},  // level 8 plays the main stream
        {"PU1-AV-0-01", 2, 0, true, -1, 2, ""},  // not six fields: no channel number
        {"a-b-c-d-1-04", 1, 301, false, 4, 1, "refused"},
        {"a-b-c-d-1-04", 1, -301, false, 4, 1, "refused"},
        {"a-b-c-d-1-04", 1, -1, false, 4, 1, "code 1"},  // any failure leaves the cell as it was; codes without sign
    };
    for (const Case& each : cases) {
        // The division record is filled in on failure too, as the checks below show, so shown is
        // what tells whether the drop took effect.
        ChannelDropOutcome outcome = DecideChannelDrop(text, Camera(each.guId, each.level), 5, each.result);
        EXPECT_EQ(outcome.shown, each.shown) << each.guId << " " << each.result;
        EXPECT_EQ(outcome.message, each.message);
        EXPECT_EQ(outcome.division.divisionNum, 5);
        EXPECT_EQ(outcome.division.actionType, kActionCamera);
        EXPECT_EQ(outcome.division.encoderChannel, each.channel);
        EXPECT_EQ(outcome.division.level, each.storedLevel);
        EXPECT_STREQ(outcome.division.encoderName, "Gate");
    }
}
