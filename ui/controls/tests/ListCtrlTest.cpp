// The report list with real mouse events: row styles and cell tips asked of
// the parent, icon clicks, check boxes with the select-all box, sorting.
#include "controls/CToolTipCtrl.h"
#include "controls/CZCheckBox.h"
#include "controls/CZHeadCtrl.h"
#include "controls/CZListCtrl.h"
#include "controls/ControlMessages.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/ui/DialogItems.h"

#include <QAbstractItemModel>
#include <QHelpEvent>
#include <QToolTip>

#include <cstring>
#include <set>

namespace {

// Each test gets a fresh recording parent with the list as its child, so that what the list asks
// or reports passes through parent.answer and is kept in parent.messages. Tests call Fill before
// they use cell geometry, since only Fill adds the columns and shows the window.
class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(420, 260);
        list = new CZListCtrl(&parent);
        list->setGeometry(10, 10, 400, 240);
    }

    // Row r carries the data 100 - r, so four rows hold 100, 99, 98, 97: the data falls as the
    // index rises, which the sorting test relies on. With rows = 0 only the columns are made. The
    // ASSERT at the end leaves only this helper; the calling test would still run on.
    void Fill(BOOL checkBoxes, int rows = 4) {
        list->Init(checkBoxes);
        list->InsertColumn(0, L"名称", LVCFMT_LEFT, 120);
        list->InsertColumn(1, L"状态", LVCFMT_LEFT, 100);
        list->InsertColumn(2, L"时间", LVCFMT_LEFT, 140);
        for (int r = 0; r < rows; ++r) {
            const int row = list->InsertItem(r, L"Camera " + std::to_wstring(r));
            list->SetItemText(row, 1, r % 2 ? L"offline" : L"online");
            list->SetItemText(row, 2, L"2026-12-14 10:0" + std::to_wstring(r));
            list->SetItemData(row, 100 - r);
        }
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    // GetSubItemRect answers in the list's own coordinates, while mouse events and grabs use the
    // viewport's. The mapping takes out the offset between the two; without it a click would land
    // too low by the height of what lies above the viewport.
    QPoint CellCentre(int row, int column) {
        RECT r{};
        EXPECT_TRUE(list->GetSubItemRect(row, column, r));
        return list->viewport()->mapFrom(list, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }

    // The point lies 11 pixels in from the left edge of column 0, at half the row's height. It
    // means something only in a list that Init was told to give check boxes.
    QPoint CheckSquareCentre(int row) {
        RECT r{};
        EXPECT_TRUE(list->GetSubItemRect(row, 0, r));
        return list->viewport()->mapFrom(list, QPoint(r.left + 11, (r.top + r.bottom) / 2));
    }

    // The grab renders the viewport anew on each call. The point is used directly as an image
    // pixel, which matches viewport coordinates at a device pixel ratio of 1.
    QColor ViewportPixel(const QPoint& at) { return list->viewport()->grab().toImage().pixelColor(at); }

    CRecordingParent parent;
    CZListCtrl* list = nullptr;  // owned by parent
};

// The parent colours row 1 alone, which leaves row 0 as the control for the defaults. The answer
// is set before Fill, so the very first paint already finds it.
TEST_F(ListCtrlTest, RowStylesAreAskedOfTheParent) {
    std::set<int> asked;
    // The reply travels in the record that lParam points to, not in the return value, which is 0
    // either way.
    parent.answer = [&asked](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        if (msg != WM_LIST_GETROWSTYLE) return 0;
        auto* info = reinterpret_cast<ListRowStyleInfo*>(lParam);
        EXPECT_EQ(info->useColors, 0) << "the list zeroes the record";
        asked.insert(info->item);
        if (info->item == 1) {
            info->useColors = 1;
            info->bk = RGB(255, 230, 200);
            info->text = RGB(0, 0, 255);
            // The column fields are bit masks: 1u << 1 is 2 and picks column 1, 1u << 2 is 4 and
            // picks column 2.
            info->accentColumns = 1u << 1;
            info->accentText = RGB(255, 0, 0);
            info->iconState = 0;
            info->iconColumns = 1u << 2;
        }
        return 0;
    };
    Fill(FALSE);
    list->EnableGoMapIcons();
    list->viewport()->repaint();
    // A set is compared because a row may be asked about once per paint; what counts is that the
    // four rows, and no other index, came up.
    EXPECT_EQ(asked, (std::set<int>{0, 1, 2, 3}));

    const QImage shot = list->viewport()->grab().toImage();
    const QPoint row0 = CellCentre(0, 1);
    const QPoint row1 = CellCentre(1, 1);
    // Column 1 is 100 wide, so 40 pixels right of its centre is about 10 short of its right edge,
    // beyond the short left-aligned text. Background is what the pixel shows there.
    EXPECT_EQ(shot.pixelColor(row0.x() + 40, row0.y()), QColor(255, 255, 255)) << "default background";
    EXPECT_EQ(shot.pixelColor(row1.x() + 40, row1.y()), QColor(255, 230, 200)) << "the parent's background";
    bool accentText = false;
    RECT cell{};
    list->GetSubItemRect(1, 1, cell);
    // RECT excludes its right and bottom edges while a QRect built from two corners includes them,
    // hence the - 1. The translation moves the cell from list to viewport coordinates.
    const QRect cellInViewport = QRect(QPoint(cell.left, cell.top), QPoint(cell.right - 1, cell.bottom - 1))
                                     .translated(list->viewport()->mapFrom(list, QPoint(0, 0)));
    for (int x = cellInViewport.left(); x < cellInViewport.right(); ++x) {
        for (int y = cellInViewport.top(); y < cellInViewport.bottom(); ++y) {
            const QColor c = shot.pixelColor(x, y);
            // The limits let blended glyph edges pass but nothing else in the cell: the background
            // (255, 230, 200) fails on green and blue, and the row's own text colour (0, 0, 255)
            // fails on red.
            accentText |= c.red() > 200 && c.green() < 120 && c.blue() < 120;
        }
    }
    EXPECT_TRUE(accentText) << "column 1 of row 1 is drawn in the accent colour";
    SaveScreenshot(*list, "list_row_styles");

    // Selection colours win over the parent's.
    list->SetItemSelected(1, true);
    list->viewport()->repaint();
    // This is the pixel that showed the parent's (255, 230, 200) above, and the parent still gives
    // the same answer, so the change comes from the selection alone.
    EXPECT_EQ(ViewportPixel(QPoint(row1.x() + 40, row1.y())), QColor(115, 123, 165));
    SaveScreenshot(*list, "list_selected");
}

// Only column 2 gets a tip from the parent. The checks look at asked.back(), so the test does not
// depend on how often the list asks.
TEST_F(ListCtrlTest, CellTipsComeFromTheParent) {
    CToolTipCtrl tips;
    std::vector<std::pair<int, int>> asked;
    parent.answer = [&asked](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        if (msg != WM_LIST_GETCELLTIP) return 0;
        auto* info = reinterpret_cast<ListCellTipInfo*>(lParam);
        asked.emplace_back(info->item, info->subItem);
        if (info->subItem == 2) {
            info->showTip = 1;
            // The tip goes in as UTF-8 bytes; the test expects it back as a wide string from
            // GetTipText and as the same text in the Qt tip.
            std::strcpy(info->text, "录像时间 10:00");
        }
        return 0;
    };
    Fill(FALSE);
    list->SetToolTip(&tips);

    QTest::mouseMove(list->viewport(), CellCentre(2, 2));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), std::make_pair(2, 2));
    EXPECT_EQ(list->GetTipText(), L"录像时间 10:00");

    const QPoint at = CellCentre(2, 2);
    // Sending the help event directly spares the wait for the hover delay. It needs the position
    // twice, in viewport and in global coordinates.
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("录像时间 10:00"));

    // Moving to a cell without a tip must clear the text kept from the cell before, or the old tip
    // would show over the wrong cell.
    QTest::mouseMove(list->viewport(), CellCentre(1, 0));
    EXPECT_EQ(asked.back(), std::make_pair(1, 0));
    EXPECT_TRUE(list->GetTipText().empty()) << "the parent showed no tip for this cell";
    // QToolTip is shared by the whole application, so a tip left open would reach into later
    // tests.
    QToolTip::hideText();
}

TEST_F(ListCtrlTest, PressOnTheIconPlaceTellsTheParent) {
    Fill(FALSE);
    list->EnableGoMapIcons();
    RECT cell{};
    ASSERT_TRUE(list->GetSubItemRect(3, 2, cell));
    // The point is 5 + 3 = 8 pixels in from the cell's left edge. This test sets no answer that
    // names icon columns, so the report depends on the place pressed, not on an icon being drawn
    // there.
    const QPoint iconPlace = list->viewport()->mapFrom(list, QPoint(cell.left + 5 + 3, (cell.top + cell.bottom) / 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, iconPlace);
    bool seen = false;
    for (const auto& m : parent.messages) {
        if (m.msg == WM_LIST_ICONCLICK) {
            seen = true;
            // wParam packs the row in its low word and the column in its high word: row 3, column
            // 2 is 0x00020003.
            EXPECT_EQ(LOWORD(m.wParam), 3);
            EXPECT_EQ(HIWORD(m.wParam), 2);
        }
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(list->IsItemSelected(3)) << "the press goes on to the selection";
}

TEST_F(ListCtrlTest, ChecksAndTheSelectAllBox) {
    // Starting without rows shows the box disabled first; the rows come later, one by one.
    Fill(TRUE, 0);
    CZHeadCtrl* header = list->GetHeaderCtrl();
    CZCheckBox* box = header->GetSelectAllBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetDlgCtrlID(box), 3901);
    EXPECT_EQ(header->GetSelectAllState(), 1);
    EXPECT_FALSE(box->isEnabled()) << "no rows yet";

    for (int r = 0; r < 3; ++r) list->InsertItem(r, L"Row " + std::to_wstring(r));
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(box->GetCheck(), 0);

    // Ticking every row by its check square ticks the box.
    for (int r = 0; r < 3; ++r)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CheckSquareCentre(r));
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(list->GetCheck(r)) << r;
    EXPECT_EQ(box->GetCheck(), 1);
    SaveScreenshot(parent, "list_checked");

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CheckSquareCentre(1));
    EXPECT_FALSE(list->GetCheck(1));
    EXPECT_EQ(box->GetCheck(), 0) << "unchecking any row unchecks the box";

    // The box checks every row.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    EXPECT_EQ(box->GetCheck(), 1);
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(list->GetCheck(r)) << r;
    // The second click unticks the box and clears all rows, which gives the next steps a known
    // start.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(list->GetCheck(r)) << r;

    // Deleting the one unchecked row leaves only checked rows.
    list->SetCheck(0, TRUE);
    list->SetCheck(2, TRUE);
    list->DeleteItem(1);
    EXPECT_EQ(box->GetCheck(), 1);
    // Two rows are left, so index 2 appends. The new row is unchecked, and that alone takes the
    // tick off the box.
    list->InsertItem(2, L"New");
    EXPECT_EQ(box->GetCheck(), 0) << "a new row enables the box unchecked";
    list->DeleteAllItems();
    EXPECT_FALSE(box->isEnabled());

    // Widths below the minimum are raised, not refused: 10 becomes 42 in column 0, while 5 becomes
    // 26 in column 1.
    list->SetColumnWidth(0, 10);
    EXPECT_EQ(list->GetColumnWidth(0), 42) << "column 0 keeps room for the box";
    list->SetColumnWidth(1, 5);
    EXPECT_EQ(list->GetColumnWidth(1), 26);
}

TEST_F(ListCtrlTest, RowsInAndOutInBulkKeepTextsDataAndTheSelectAllBox) {
    Fill(TRUE, 2);  // Camera 0, Camera 1
    CZCheckBox* box = list->GetHeaderCtrl()->GetSelectAllBox();
    int insertions = 0;
    // The connection has no context object and lasts as long as the model, so the counter it holds
    // by reference must outlive every insertion.
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    // Both rows go in before old row 1, giving Camera 0, New A, New B, Camera 1. The second record
    // has one text for three columns; the columns it leaves out read as empty.
    list->InsertItems(1, {{{L"New A", L"online", L"t1"}, 7}, {{L"New B"}, 8}});
    EXPECT_EQ(insertions, 1) << "one change of the model";
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(1, 0), L"New A");
    EXPECT_EQ(list->GetItemText(1, 2), L"t1");
    EXPECT_EQ(list->GetItemText(2, 0), L"New B");
    EXPECT_EQ(list->GetItemText(2, 1), L"");
    EXPECT_EQ(list->GetItemData(2), 8);
    EXPECT_FALSE(list->GetCheck(1));
    EXPECT_TRUE(box->isEnabled());

    // The unticked rows go at once: only ticked rows are left, the box ticks.
    list->SetCheck(0, TRUE);
    list->SetCheck(2, TRUE);
    // The indices mean rows as they stood before the call, in any order, and a repeated one counts
    // once. Rows 1 (New A) and 3 (Camera 1) go; the ticked Camera 0 and New B stay.
    list->DeleteItems({3, 1, 3});
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), L"Camera 0");
    EXPECT_EQ(list->GetItemText(1, 0), L"New B");
    EXPECT_EQ(box->GetCheck(), 1);
    list->DeleteItems({0, 1});
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_FALSE(box->isEnabled());
}

// The values are compared rather than subtracted, since a difference of two LPARAMs may not fit an
// int. The third argument is the one given to SortItems; nonzero flips the sign, and equal values
// still give 0.
int CompareByData(LPARAM a, LPARAM b, LPARAM descending) {
    const int order = a < b ? -1 : (a > b ? 1 : 0);
    return descending ? -order : order;
}

// The data runs 100, 99, 98, 97, 96, so after an ascending sort row r holds 96 + r and the text of
// old row 4 - r. The check and the selection set on row 4 must therefore turn up on row 0.
TEST_F(ListCtrlTest, SortingKeepsEachRowTogether) {
    Fill(TRUE, 5);
    list->SetCheck(4, TRUE);
    list->SetItemSelected(4, true);
    ASSERT_TRUE(list->SortItems(CompareByData, 0));
    // Item data was 100 - row: ascending data reverses the rows.
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(list->GetItemData(r), 96 + r);
        EXPECT_EQ(list->GetItemText(r, 0), L"Camera " + std::to_wstring(4 - r));
    }
    EXPECT_TRUE(list->GetCheck(0));
    EXPECT_TRUE(list->IsItemSelected(0));
    EXPECT_EQ(list->GetNextSelectedItem(-1), 0);
    EXPECT_EQ(list->GetHeaderCtrl()->GetSelectAllBox()->isEnabled(), true);
    ASSERT_TRUE(list->SortItems(CompareByData, 1));
    EXPECT_EQ(list->GetItemText(0, 0), L"Camera 0");
    // Without a comparison function the sort reports failure instead of calling through null.
    EXPECT_FALSE(list->SortItems(nullptr, 0));
    SaveScreenshot(parent, "list_sorted");
}

TEST_F(ListCtrlTest, KeysAndClicksSelectRows) {
    Fill(FALSE);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(1, 1));
    EXPECT_EQ(list->GetNextSelectedItem(), 1);
    // Keys go to the list itself, mouse events to its viewport. Down moves the selection from row
    // 1 to row 2 rather than adding to it.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->GetNextSelectedItem(), 2);
    EXPECT_EQ(list->GetSelectedCount(), 1);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->GetSelectedCount(), 4);

    int column = -1;
    RECT cell{};
    list->GetSubItemRect(2, 1, cell);
    // The hit test takes points in the same list coordinates that GetSubItemRect returns, so
    // nothing is mapped here.
    EXPECT_EQ(list->SubItemHitTest(POINT{cell.left + 3, cell.top + 3}, &column), 2);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(list->SubItemHitTest(POINT{5, 235}, &column), -1) << "below the last row";
}

// With no parent there is nobody to ask for row styles, and painting must still work. The pixel at
// (90, 5) is in the first row, near the end of the 100 wide column and past its short text.
TEST_F(ListCtrlTest, AListWithoutAParentDrawsDefaults) {
    CZListCtrl orphan;
    orphan.resize(200, 100);
    orphan.Init(FALSE);
    orphan.InsertColumn(0, L"A", LVCFMT_LEFT, 100);
    orphan.InsertItem(0, L"text");
    orphan.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&orphan));
    const QImage shot = orphan.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(90, 5), QColor(255, 255, 255));
}

}  // namespace
