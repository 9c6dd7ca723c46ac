/*
 * Checks the page list and the tree through real events, accessibility calls and pixels read from
 * grabs. For the page list, a click or an accessible press moves the highlight and sends the
 * parent a WM_PAGELIST_SELECT record, which the fixture collects in clicksSeen for the tests to
 * compare. Expected positions are worked out from RowHeight(), so they follow the row height in
 * use. The tree test stands apart: it moves the focus to a line edit and checks that the selected
 * row keeps its colour.
 */
#include "controls/CListCtrlSheet.h"
#include "controls/CZTreeCtrl.h"
#include "controls/ControlMessages.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/ui/DialogItems.h"

#include <QAccessible>
#include <QLineEdit>

namespace {

class PageListTest : public ::testing::Test {
protected:
    void SetUp() override {
        sheet.resize(200, 300);
        ASSERT_TRUE(list.Create(QRect(5, 5, 150, 250), &sheet, 0xFFFF));
        list.SetSelectColor(RGB(107, 162, 8));
        const char* names[] = {"Device", "Network", "Video"};
        for (int i = 0; i < 3; ++i) {
            list.InsertTab(i, names[i]);
            QImage icon(16, 16, QImage::Format_ARGB32);
            icon.fill(QColor(40 * i, 90, 200));
            EXPECT_TRUE(list.AddIcon(i, icon));
        }
        // The record is copied out during the message, so the later checks do not depend on how
        // long the sender keeps it.
        sheet.answer = [this](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
            if (msg == WM_PAGELIST_SELECT) {
                clicksSeen.push_back(*reinterpret_cast<PageListClickInfo*>(lParam));
            }
            return 0;
        };
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    }
    CRecordingParent sheet;
    // Declared after sheet and so destroyed before it: the list takes itself off its parent first,
    // and the sheet never tries to delete a member object.
    CListCtrlSheet list;
    std::vector<PageListClickInfo> clicksSeen;
};

TEST_F(PageListTest, ClickOnARowHighlightsItAndTellsTheParent) {
    EXPECT_EQ(GetDlgItem(&sheet, 0xFFFF), &list);
    SaveScreenshot(list, "pagelist_first");
    const int h = list.RowHeight();
    // Rows are h high, so h + h / 2 is the middle of row 1. The record is expected to carry this
    // point unchanged, in the list's own coordinates.
    const QPoint at(40, h + h / 2);
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(clicksSeen.size(), 1u);
    EXPECT_EQ(clicksSeen[0].kind, 1);
    EXPECT_EQ(clicksSeen[0].item, 1);
    EXPECT_EQ(clicksSeen[0].x, at.x());
    EXPECT_EQ(clicksSeen[0].y, at.y());
    EXPECT_EQ(clicksSeen[0].result, 0);
    EXPECT_EQ(list.GetHighlightRow(), 1);
    EXPECT_EQ(PixelAt(list, 60, h + 4), QColor(107, 162, 8));
    SaveScreenshot(list, "pagelist_second");

    // Three rows end at 3 * h; a click 5 pixels further down must neither send a message nor move
    // the highlight.
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(40, 3 * h + 5));  // below the last row
    EXPECT_EQ(clicksSeen.size(), 1u);
    EXPECT_EQ(list.GetHighlightRow(), 1);
}

// Assistive tools see each row by its page's name and can choose it; the
// chosen row says so.
TEST_F(PageListTest, EachRowIsANamedAccessibleChildThatChoosesItsPage) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(accessible, nullptr);
    std::vector<QAccessibleInterface*> rows;
    for (int i = 0; i < accessible->childCount(); ++i) rows.push_back(accessible->child(i));
    ASSERT_EQ(rows.size(), 3u);
    const char* names[] = {"Device", "Network", "Video"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[static_cast<size_t>(i)]->text(QAccessible::Name), names[i]);
        // Row 0 is the highlighted one from the start, before any click.
        EXPECT_EQ(rows[static_cast<size_t>(i)]->state().checked, i == 0) << names[i];
    }
    QAccessibleActionInterface* press = rows[2]->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());  // a click after a short show of the press
    // The press arrives as a click only later, so the loop polls for up to 100 * 20 ms = 2 s and
    // ends as soon as a record is there.
    for (int wait = 0; wait < 100 && clicksSeen.empty(); ++wait) QTest::qWait(20);
    ASSERT_EQ(clicksSeen.size(), 1u);
    EXPECT_EQ(clicksSeen[0].item, 2);
    EXPECT_EQ(list.GetHighlightRow(), 2);
    EXPECT_TRUE(rows[2]->state().checked);
}

TEST_F(PageListTest, RowsDrawTheirHighlightSeparatorAndIcons) {
    const int h = list.RowHeight();
    list.SetHighlightRow(0);
    EXPECT_EQ(PixelAt(list, 60, 1), QColor(Qt::white));  // row 0 starts 3 pixels lower
    EXPECT_EQ(PixelAt(list, 60, 4), QColor(107, 162, 8));
    // The separator fades from RGB(46,46,46) to white; its first pixel is white.
    EXPECT_EQ(PixelAt(list, 2, 2 * h - 1), QColor(Qt::white));
    // 2 * h - 1 is the last pixel line of row 1. The fade is darkest at x = 3 and nearly white at
    // x = 140 of 150, hence a lower limit there rather than an exact colour.
    EXPECT_EQ(PixelAt(list, 3, 2 * h - 1), QColor(46, 46, 46));
    EXPECT_GT(PixelAt(list, 140, 2 * h - 1).red(), 200);
    EXPECT_EQ(list.GetRowIcon(2).size(), QSize(16, 16));
    // An index past the last row gives a null image.
    EXPECT_TRUE(list.GetRowIcon(3).isNull());
    EXPECT_EQ(list.GetItemText(1), "Network");
}

TEST(PageList, RowsWithoutIconsStillPlaceTheirText) {
    QWidget parent;
    CListCtrlSheet list;
    list.Create(QRect(0, 0, 150, 120), &parent, 1);
    list.InsertTab(0, "Only");
    // With no row highlighted, a dark pixel can only come from the text.
    list.SetHighlightRow(-1);
    const QImage image = list.grab().toImage();
    int firstDark = -1;
    // The scan goes column by column, so the first hit is the leftmost dark pixel. The 3 pixels
    // left out above and below keep the row's edges and separator out of it.
    for (int x = 0; x < image.width() && firstDark < 0; ++x) {
        for (int y = 3; y < list.RowHeight() - 3; ++y) {
            if (qGray(image.pixel(x, y)) < 100) {
                firstDark = x;
                break;
            }
        }
    }
    // The text starts no further left than 27, so the room for a 16 pixel icon is kept even
    // without one. If nothing dark was found, firstDark is still -1 and this fails too.
    EXPECT_GE(firstDark, 3 + 16 + 8);
    EXPECT_TRUE(list.GetRowIcon(0).isNull());
}

TEST(TreeCtrl, SelectionKeepsTheHighlightWithoutFocus) {
    QWidget window;
    window.resize(200, 200);
    auto* tree = new CZTreeCtrl(&window);
    tree->setGeometry(0, 0, 200, 150);
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(0, 160, 200, 20);
    auto* area = new QTreeWidgetItem(tree, QStringList{"Area"});
    auto* device = new QTreeWidgetItem(area, QStringList{"Camera 1"});
    tree->expandAll();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tree->setCurrentItem(device);
    edit->setFocus();
    EXPECT_FALSE(tree->hasFocus());
    // Qt paints a window's widgets from the Inactive colour group when the window is not active,
    // so that group must hold the highlight colour too.
    EXPECT_EQ(tree->palette().color(QPalette::Inactive, QPalette::Highlight), tree->HighlightColour());
    const QRect row = tree->visualItemRect(device);
    // The pixel lies 3 in from the row's right end, clear of the item's text, so it shows the bare
    // selection colour.
    EXPECT_EQ(tree->viewport()->grab().toImage().pixelColor(row.right() - 3, row.center().y()),
              tree->HighlightColour());
    SaveScreenshot(window, "tree_unfocused");
}

}  // namespace
