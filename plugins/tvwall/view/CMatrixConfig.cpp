/*
 * Builds a pane that holds two pages in one rectangle and draws a skin-image frame around them.
 * ShowCameras is the switch: it shows one page, hides the other, swaps the tab images and runs the
 * layout again. The layout and the painting both measure the same loaded images, so the child
 * positions and the painted frame stay in step. Update acts on the page that is currently chosen.
 */
#include "plugins/tvwall/view/CMatrixConfig.h"
#include "plugins/tvwall/view/WallWidgets.h"

#include <QPainter>

#include "controls/CImgButton.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "nodetree/IZNodeTree.h"
#include "palette/WallPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/models/WallGeometry.h"

// The images are loaded and the update button gets its own before the closing ShowCameras call,
// because that call lays the pane out from their sizes. It also gives the tabs their first images
// and leaves the wall page chosen.
CMatrixConfig::CMatrixConfig(IWallView& view, QWidget* parent)
    : QWidget(parent),
      m_wallPane(new CWallConfigWnd(view, this)),
      m_cameraPage(new CVideoConfigWnd(view, this)),
      m_wallTab(new CImgButton(12, this)),
      m_cameraTab(new CImgButton(12, this)),
      m_update(new CImgButton(12, this)) {
    SetDlgCtrlID(m_wallPane, 6103);
    SetDlgCtrlID(m_cameraPage, 6113);
    SetDlgCtrlID(m_wallTab, 6101);
    SetDlgCtrlID(m_cameraTab, 6102);
    SetDlgCtrlID(m_update, 6100);
    LoadSkinImage("realtime\\cu_tree_left_border.jpg", m_left);
    LoadSkinImage("realtime\\cu_tree_top.jpg", m_top);
    LoadSkinImage("realtime\\cu_tree_bottom.jpg", m_bottom);
    LoadSkinImage("realtime\\cu_tree_right.jpg", m_right);
    LoadSkinImage("realtime\\cu_wall_tb_bottom.jpg", m_tabBand);
    m_caption = QString::fromStdString(view.Text("TVWall", "matrix_list"));
    const QString wallText = QString::fromStdString(view.Text("TVWall", "wall_cfg"));
    const QString cameraText = QString::fromStdString(view.Text("TVWall", "video_cfg"));
    m_wallTab->setText(wallText);
    m_wallTab->setAccessibleName(wallText);
    m_cameraTab->setText(cameraText);
    m_cameraTab->setAccessibleName(cameraText);
    m_wallTab->SetTextColors(WallPalette::kTabText);
    m_cameraTab->SetTextColors(WallPalette::kTabText);
    m_update->SetImages("realtime\\cu_update_dev.jpg", "realtime\\cu_sel_update_dev.jpg");
    m_update->setAccessibleName(QString::fromStdString(view.Text("TVWall", "update")));
    connect(m_wallTab, &QAbstractButton::clicked, this, [this] { ShowCameras(false); });
    connect(m_cameraTab, &QAbstractButton::clicked, this, [this] { ShowCameras(true); });
    connect(m_update, &QAbstractButton::clicked, this, [this] { Update(); });
    ShowCameras(false);
}

// The layout reads the size of the wall tab's image, which has just been replaced, so it is run
// again here. Passing null works because resizeEvent never reads its argument; it must stay that
// way as long as this call exists.
void CMatrixConfig::ShowCameras(bool cameras) {
    m_cameraPage->setVisible(cameras);
    m_wallPane->setVisible(!cameras);
    m_wallTab->SetImages(cameras ? "realtime\\cu_wall_press_tb.jpg" : "realtime\\cu_wall_tb.jpg", nullptr);
    m_cameraTab->SetImages(cameras ? "realtime\\cu_wall_tb.jpg" : "realtime\\cu_wall_press_tb.jpg", nullptr);
    resizeEvent(nullptr);
}

void CMatrixConfig::Update() {
    // isHidden tells whether the page itself was hidden, whatever its parents' state, so the
    // choice made by ShowCameras holds even while the whole pane is not on screen.
    if (!m_cameraPage->isHidden()) {
        // Without a tree nothing is reloaded, and the wall page is not refreshed in its place.
        if (m_cameraPage->Tree()) m_cameraPage->Tree()->Reload();
        return;
    }
    m_wallPane->Refresh();
}

void CMatrixConfig::resizeEvent(QResizeEvent*) {
    const MatrixConfigSizes sizes{m_left.width(),
                                  m_right.width(),
                                  m_top.height(),
                                  m_bottom.height(),
                                  m_update->GetImageHeight(),
                                  m_wallTab->GetImageWidth(),
                                  m_wallTab->GetImageHeight()};
    const MatrixConfigLayout layout = LayOutMatrixConfig(width(), height(), sizes);
    PlaceWidget(m_wallTab, layout.wallTab);
    PlaceWidget(m_cameraTab, layout.cameraTab);
    m_update->move(layout.update.x, layout.update.y);
    // Both pages get the same rectangle, the hidden one too.
    PlaceWidget(m_wallPane, layout.page);
    PlaceWidget(m_cameraPage, layout.page);
}

void CMatrixConfig::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), WallColour(WallPalette::kPaneFace));
    const int u = m_update->GetImageHeight();
    // The top strip starts below the update button's row and runs only between the side strips.
    // With an image 24 high it is drawn at y = 24.
    TileAcross(painter, m_top, u, m_left.width(), width() - m_right.width());
    TileDown(painter, m_left, 0, 0, height());
    TileDown(painter, m_right, width() - m_right.width(), 0, height());
    // Drawn after the side strips and over the full width, so it covers their lower ends.
    TileAcross(painter, m_bottom, height() - m_bottom.height(), 0, width());
    // The band sits directly on the bottom strip: in a pane 600 high, with a strip of 8 and a band
    // of 30, it starts at 562.
    TileAcross(painter, m_tabBand, height() - m_bottom.height() - m_tabBand.height(), 0, width());
    painter.setFont(MakeFont("宋体", 13));
    painter.setPen(WallColour(WallPalette::kPaneCaption));
    const int x0 = m_update->GetImageWidth() + m_left.width();
    painter.drawText(QRect(x0, 0, width() - x0, u + 2), Qt::AlignCenter, m_caption);
}
