#pragma once
// The configuration pane on the right: the wall pane and the camera page,
// switched by two tabs, with an update button and a framed caption.
#include <QImage>
#include <QWidget>

#include "plugins/tvwall/view/CVideoConfigWnd.h"
#include "plugins/tvwall/view/CWallConfigWnd.h"

class CImgButton;

class CMatrixConfig : public QWidget {
public:
    CMatrixConfig(IWallView& view, QWidget* parent);

    CWallConfigWnd& WallPane() { return *m_wallPane; }
    CVideoConfigWnd& CameraPage() { return *m_cameraPage; }
    // Tab 6101 (walls) or 6102 (cameras).
    void ShowCameras(bool cameras);
    // The update button: the camera tree, or the walls, tours and groups.
    void Update();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CWallConfigWnd* m_wallPane;  // children
    CVideoConfigWnd* m_cameraPage;
    CImgButton* m_wallTab;
    CImgButton* m_cameraTab;
    CImgButton* m_update;
    QImage m_left, m_top, m_bottom, m_right, m_tabBand;
    QString m_caption;
};
