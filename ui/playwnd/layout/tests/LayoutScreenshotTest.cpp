// Pictures of every layout as the live view sets it up, kept for reviewers in
// the test artifacts, with a few pixels checked so a broken layout fails.
#include "LayoutTestSupport.h"

#include <QDir>

#include "controls/SkinImage.h"

namespace {

class LayoutScreenshotTest : public LayoutTest {
protected:
    void SetUp() override {
        // Opening with nothing reserved keeps the pool empty until the buttons below are
        // registered; pooled cells made earlier would be drawn without them.
        Open(1024, 768, 0);
        // The live view's look: black lines, grey video, red selection and prompts.
        layout.ShowStatusStrip(FALSE);
        layout.ShowToolStrip(TRUE);
        // A failed ASSERT in SetUp also keeps the test body from running, so missing pictures show
        // up as such and not as wrong pixels.
        ASSERT_EQ(1, LoadSkinImage("realtime\\cu_palytool_bk.jpg", m_strip)) << "skin pictures missing";
        layout.SetToolStripImage(&m_strip);
        layout.SetGroupFrameColor(RGB(0, 0, 0));
        layout.SetVideoBackColor(RGB(179, 179, 179));
        layout.SetSelectFrameColor(RGB(255, 0, 0));
        layout.SetPromptTextColor(RGB(255, 0, 0));
        layout.SetCaptionTextColor(RGB(255, 255, 255));
        const char* names[] = {"camera", "photo", "talk", "zoom"};
        for (int k = 0; k < 4; ++k) {
            QImage normal;
            QImage hot;
            ASSERT_EQ(1, LoadSkinImage(std::string("realtime\\cu_tool_") + names[k] + ".jpg", normal));
            ASSERT_EQ(1, LoadSkinImage(std::string("realtime\\cu_sel_tool_") + names[k] + ".jpg", hot));
            // Buttons stand 11 pixels apart: with pictures 20 wide, the left edges are 8, 39, 70
            // and 101. The two numbers run in step, from 1401 with 1301 to 1404 with 1304.
            layout.AddToolButton(1401 + k, 1301 + k, 8 + k * (normal.width() + 11), -5, normal, &hot, 0);
        }
        // 36 is what the 6 x 6 grid needs; with fewer cells SetSplit would answer -1.
        layout.ReserveWindows(36);
    }

    void Shoot(const char* name) {
        const int windows = layout.GetTotalWindowCount();
        for (int k = 0; k < windows; ++k) {
            const std::string caption = "Channel " + std::to_string(k + 1);
            layout.SetWndCaption(k, caption.c_str());
            // Windows 1, 4, 7 and so on carry the prompt, so a picture of two or more windows
            // shows cells with and without it.
            layout.SetWndPromptText(k, k % 3 == 1 ? "无视频 No video" : nullptr);
        }
        layout.SelectWindow(0);
        const QImage picture = layout.GetWnd()->grab().toImage();
        // save() does not create folders, so the path has to exist first.
        QDir().mkpath(ZEVO_ARTIFACT_DIR);
        EXPECT_TRUE(picture.save(QString(ZEVO_ARTIFACT_DIR) + "/playlayout_" + name + ".png"));
        // Every cell shows its video background and its tool strip.
        for (int k = 0; k < windows; ++k) {
            CPanelWnd* window = layout.WindowAt(k);
            const QPoint inside = window->mapTo(layout.GetWnd(), QPoint(window->width() / 2, 2));
            EXPECT_EQ(QColor(179, 179, 179), picture.pixelColor(inside)) << name << " window " << k;
            const QPoint strip = window->mapTo(layout.GetWnd(), QPoint(window->width() - 2, window->height() - 2));
            // The strip is drawn from a JPEG, so the check asks for a dark pixel (lightness runs
            // from 0 to 255) and not for an exact colour.
            EXPECT_LT(picture.pixelColor(strip).lightness(), 80) << name << " window " << k;
        }
    }

    QImage m_strip;
};

TEST_F(LayoutScreenshotTest, Grids) {
    const struct {
        int rows;
        const char* name;
    } grids[] = {{1, "1"}, {2, "4"}, {3, "9"}, {4, "16"}, {6, "36"}};
    for (const auto& grid : grids) {
        ASSERT_EQ(0, layout.SetSplit(grid.rows, grid.rows, FALSE));
        Shoot(grid.name);
    }
}

TEST_F(LayoutScreenshotTest, SpecialLayouts) {
    for (int type = 1; type <= 3; ++type) {
        ASSERT_EQ(0, layout.SetSpecialSplit(type, FALSE));
        Shoot(("special" + std::to_string(type)).c_str());
    }
}

TEST_F(LayoutScreenshotTest, SplitCellAndFlash) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    // Three whole cells and four sub-windows make seven windows, so Shoot also checks backgrounds
    // and strips inside a split cell.
    layout.SplitCell(3, 2, 2);
    layout.FlashWindowFrame(1);
    Shoot("split_and_flash");
}

}  // namespace
