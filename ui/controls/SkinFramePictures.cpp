/*
 * Loads the skin's frame pictures and draws a window frame from them. Margins and painting both
 * use the sizes of the loaded pictures, so the space reserved and the frame drawn agree, and a
 * missing picture takes no room.
 */
#include "controls/SkinFramePictures.h"

#include "controls/SkinImage.h"
#include "controls/SkinLook.h"

// Load results are not checked: a failed load leaves its picture null, which the margins and
// painting allow for.
SkinFramePictures::SkinFramePictures() {
    LoadSkinImage("realtime\\cu_property_title.jpg", title);
    LoadSkinImage("realtime\\cu_property_border_left.jpg", borderLeft);
    LoadSkinImage("realtime\\cu_property_border_right.jpg", borderRight);
    LoadSkinImage("realtime\\cu_property_border_bottom.jpg", borderBottom);
    LoadSkinImage("realtime\\cu_page_title.jpg", pageTitle);
    LoadSkinImage("realtime\\cu_title_close.jpg", close);
    LoadSkinImage("realtime\\cu_sel_title_close.jpg", closeHot);
    LoadSkinImage("realtime\\cu_property_btn.jpg", button);
    LoadSkinImage("realtime\\cu_property_sel_btn.jpg", buttonSelected);
}

QMargins SkinFramePictures::FrameMargins() const {
    return QMargins(borderLeft.width(), title.height(), borderRight.width(), borderBottom.height());
}

void SkinFramePictures::PaintFrame(QPainter& painter, int w, int h, const QPoint& closeAt, bool hot) const {
    TileAcross(painter, title, 0, 0, w);
    // The side borders run from below the title down to h, so the bottom row starts after the left
    // one and is not laid from the window's edge.
    TileDown(painter, borderLeft, 0, title.height(), h);
    TileDown(painter, borderRight, w - borderRight.width(), title.height(), h);
    TileAcross(painter, borderBottom, h - borderBottom.height(), borderLeft.width(), w - borderRight.width());
    // With the needed close picture missing nothing is drawn; the other one does not stand in for
    // it.
    const QImage& closePicture = hot ? closeHot : close;
    if (!closePicture.isNull()) {
        painter.drawImage(closeAt, closePicture);
    }
}
