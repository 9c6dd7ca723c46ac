// The plain rules of the device-status tab as tables: the device kind read
// from its id, the summary arithmetic and text, the region tree's search.
#include <gtest/gtest.h>

#include "plugins/devstatus/models/CRegionTree.h"
#include "plugins/devstatus/models/DevSummary.h"
#include "plugins/devstatus/models/DeviceKind.h"

// The order in which the marks are tried decides, not their place in the id: DVR-IPC gives IPC and
// NVRDEC gives DEC, though the other mark stands first in both. A mark counts anywhere in the id,
// and only in upper case.
TEST(DevStatusModels, DeviceKindIsTheFirstMarkTheIdHolds) {
    const struct {
        const char* id;
        int kind;
    } cases[] = {
        {"PU-IPC-01", kDeviceIpc},  {"DEC0001", kDeviceDec}, {"x-DVR", kDeviceDvr},         {"NVR", kDeviceNvr},
        {"DVS-9", kDeviceDvs},      {"DVR-IPC", kDeviceIpc}, {"ipc-lower", kDeviceUnknown}, {"", kDeviceUnknown},
        {"PU0001", kDeviceUnknown}, {"NVRDEC", kDeviceDec},
    };
    for (const auto& each : cases) EXPECT_EQ(DevTypeFromId(each.id), each.kind) << each.id;
}

// The rate drops its fraction: 3 of 7 is 42.86 and shows 42, 9999 of 10000 shows 99, so a single
// device off line keeps it below 100. A total of 0 or -1 gives rate 0, while the off-line count
// stays the plain difference, -1 - 0 = -1.
TEST(DevStatusModels, SummaryCountsOfflineAndRateInWholePerCent) {
    const SummaryLabels labels{L"Region:", L"On line:", L"Off line:", L"Rate:"};
    EXPECT_EQ(EmptySummary(labels), L"Region:  On line:  Off line:  Rate:  ");
    const struct {
        int total, online, rate;
        const wchar_t* text;
    } cases[] = {
        {0, 0, 0, L"Region: Gate  On line: 0  Off line: 0  Rate: 0%"},
        {7, 3, 42, L"Region: Gate  On line: 3  Off line: 4  Rate: 42%"},
        {3, 3, 100, L"Region: Gate  On line: 3  Off line: 0  Rate: 100%"},
        {10000, 9999, 99, L"Region: Gate  On line: 9999  Off line: 1  Rate: 99%"},
        {-1, 0, 0, L"Region: Gate  On line: 0  Off line: -1  Rate: 0%"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(OnlineRate(each.total, each.online), each.rate) << each.total << " " << each.online;
        EXPECT_EQ(SummaryText(labels, L"Gate", each.total, each.online), each.text);
    }
}

TEST(DevStatusModels, TreeFindsNodesAndTheFirstDomainDepthFirst) {
    CRegionTree tree;
    EXPECT_EQ(tree.Root(), nullptr);
    EXPECT_FALSE(tree.Insert(RegionNode{2, 1, "orphan", kRegionArea, 1, "1000", ""}, 1)) << "no root yet";
    tree.SetRoot(RegionNode{1, 0, "Own", kRegionDomain, 1, "1000", ""});
    ASSERT_TRUE(tree.Insert(RegionNode{2, 1, "Root area", kRegionArea, 1, "1000", ""}, 1));
    ASSERT_TRUE(tree.Insert(RegionNode{3, 0, "Branch", kRegionDomain, 1, "D1", "D1"}, 1));
    // The last argument is the parent's node id, so this hangs node 4 two levels below the root.
    ASSERT_TRUE(tree.Insert(RegionNode{4, 7, "Sub-area", kRegionArea, 1, "1000", ""}, 2));
    ASSERT_TRUE(tree.Insert(RegionNode{5, 0, "Deep", kRegionDomain, 1, "D2", "D1\\D2"}, 3));
    EXPECT_FALSE(tree.Insert(RegionNode{6, 0, "lost", kRegionArea, 1, "1000", ""}, 99));
    // Node 4 already sits under node 2, so the id is refused under another parent too.
    EXPECT_FALSE(tree.Insert(RegionNode{4, 0, "twice", kRegionArea, 1, "1000", ""}, 1));
    // Nodes 1, 2 and 4 all carry 1000 and the root is met first. Node 0 stands for nothing found;
    // d1 shows that case counts.
    const struct {
        const char* domain;
        int node;
    } cases[] = {{"1000", 1}, {"D1", 3}, {"D2", 5}, {"D9", 0}, {"d1", 0}};
    for (const auto& each : cases) {
        const RegionNode* found = tree.FindDomain(each.domain);
        EXPECT_EQ(found ? found->nodeId : 0, each.node) << each.domain;
    }
    // Direct children only, in order of insertion: nodes 4 and 5 lie deeper.
    const std::vector<RegionNode> children = tree.Children(1);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].name, "Root area");
    EXPECT_EQ(children[1].name, "Branch");
    EXPECT_TRUE(tree.SetOnline(3, 0));
    EXPECT_EQ(tree.Find(3)->online, 0);
    EXPECT_EQ(tree.Children(3).size(), 1u) << "an offline domain keeps its children";
    // One byte of the field is kept for the terminator, so 64 leaves 63.
    EXPECT_EQ(CutToField(std::string(70, 'a'), 64).size(), 63u);
    // Three bytes would fit, but the third is the first half of a two-byte character, so the cut
    // falls back to two.
    EXPECT_EQ(CutToField("ab\xc3\xa9", 4), "ab") << "never half a character";
}
