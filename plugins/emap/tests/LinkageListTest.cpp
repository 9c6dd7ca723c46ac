// The alarm linkage list takes a drain's rows in one change: the removed rows
// go, the added ones come on top, newest first, and the counters follow.
#include <gtest/gtest.h>

#include <QAbstractItemModel>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/emap/view/CMapLinkageDlg.h"
#include "plugins/emap/view/ILinkageListOwner.h"

namespace {

class NoOwner : public ILinkageListOwner {
public:
    void GoToLinkage(int, int, int, const std::string&) override {}
    void RemoveLinkage(int, int, const std::string&) override {}
    std::optional<std::string> LinkageTip(int, int) const override { return std::nullopt; }
};

// The name is built from the sequence number, so the text of a row tells which record it shows;
// fields not set here stay zero.
AlarmLinkRecord Record(int seq, int areaId) {
    AlarmLinkRecord record{};
    record.seq = seq;
    record.defenceId = areaId;
    record.alarmType = 1;
    std::snprintf(record.guName, sizeof record.guName, "camera %d", seq);
    std::snprintf(record.domainId, sizeof record.domainId, "1000");
    return record;
}

// Reads column 0 from the top down, so the first name belongs to the row shown highest.
std::vector<std::wstring> Names(CZListCtrl& list) {
    std::vector<std::wstring> names;
    for (int row = 0; row < list.GetItemCount(); ++row) names.push_back(list.GetItemText(row, 0));
    return names;
}

TEST(LinkageList, ADrainsRowsComeInOneChangeNewestFirstWithTheCounters) {
    NoOwner owner;
    CMapLinkageDlg dialog(owner, nullptr, nullptr);
    dialog.SetCurrentArea(L"Root", "1000", "Home", 1);
    CZListCtrl& list = *dialog.List();
    int insertions = 0;
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });

    // Records 1 and 3 carry the current area id 1 and record 2 carries 7, hence a total of 3 and a
    // current count of 2.
    dialog.ApplyLinkageRows({}, {Record(1, 1), Record(2, 7), Record(3, 1)});
    EXPECT_EQ(insertions, 1);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"camera 3", L"camera 2", L"camera 1"}));
    EXPECT_EQ(dialog.TotalEdit()->text(), "3");
    EXPECT_EQ(dialog.CurrentEdit()->text(), "2");
    EXPECT_TRUE(dialog.RowIsCurrent(0));
    EXPECT_FALSE(dialog.RowIsCurrent(1));

    // The oldest two go, two new ones come (one already listed is not listed twice).
    list.SetCheck(0, TRUE);
    // Rows 1 and 2 leave, record 3 is skipped as listed, and 4 and 5 go above it; only 3 and 5 are
    // of area 1, so the current count stays 2.
    dialog.ApplyLinkageRows({1, 2}, {Record(3, 1), Record(4, 7), Record(5, 1)});
    EXPECT_EQ(insertions, 2);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"camera 5", L"camera 4", L"camera 3"}));
    EXPECT_TRUE(list.GetCheck(2)) << "a kept row keeps its tick";
    EXPECT_EQ(dialog.TotalEdit()->text(), "3");
    EXPECT_EQ(dialog.CurrentEdit()->text(), "2");

    // One at a time, as before.
    dialog.RemoveLinkageRow(4);
    // Dropping row 4 of area 7 leaves the current count at 2, and row 6 of area 1 raises it to 3.
    dialog.AddLinkageRow(Record(6, 1));
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"camera 6", L"camera 5", L"camera 3"}));
    EXPECT_EQ(dialog.CurrentEdit()->text(), "3");
}

}  // namespace
