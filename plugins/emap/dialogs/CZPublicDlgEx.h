#pragma once
// The resizable skinned dialog of the map's pop-ups: no system frame; it
// paints its own title bar and borders, moves by its title bar, sizes at its
// edges and corners (never below 182 x 170), maximises to the work area,
// minimises and restores, has close, maximise/restore and minimise buttons at
// the top right and a caption menu, and tells its derived class when it was
// maximised or restored. Return and Escape never close it, and the window
// manager's close (Alt+F4) works only while it is minimised.
#include "controls/CImgButton.h"
#include "controls/CZSkinDialog.h"
#include "plugins/emap/dialogs/DlgExFrame.h"

#include <QImage>
#include <QRect>
#include <chrono>

class ZMenuEx;

class CZPublicDlgEx : public CZSkinDialog {
public:
    static constexpr int kCloseButton = 3300;
    static constexpr int kMaxButton = 3301;
    static constexpr int kMinButton = 3302;
    static constexpr int kMenuRestore = 120;
    static constexpr int kMenuClose = 121;
    static constexpr int kMenuDetail = 122;
    static constexpr int kStateMaximised = 3;
    static constexpr int kStateRestored = 9;
    static constexpr int kMinWidth = 182;
    static constexpr int kMinHeight = 170;

    CZPublicDlgEx(int templateId, QWidget* parent);

    // Texts of the caption menu (an empty detail text leaves that item out)
    // and whether the caption is centred.
    void SetCaptionTexts(const QString& restoreText, const QString& closeText, const QString& detailText,
                         bool centreCaption);
    // What the maximise/restore and minimise buttons are called (the close button goes by the close text).
    void SetButtonNames(const QString& maximiseName, const QString& minimiseName);
    // The client area less the painted title bar and borders.
    QRect ContentRect() const { return GetClientArea(); }
    // What the client point means (HTNOWHERE while maximised or minimised).
    int HitAt(const QPoint& point) const;
    DlgExFrame Frame() const;
    void ToggleMaximise();
    // The caption menu's items as they are shown now.
    void FillCaptionMenu(ZMenuEx& menu) const;
    CImgButton& CaptionButton(int id);

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // After the window was maximised (kStateMaximised) or restored (kStateRestored).
    virtual void OnShowStateChanged(int state, int reserved);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PlaceCaptionButtons();
    void ShowMaxPictures(bool maximised);
    void ShowCaptionMenu(const QPoint& global);
    // True for the second of two title presses within the double-click time.
    bool IsSecondTitlePress();

    CImgButton m_closeButton;
    CImgButton m_maxButton;
    CImgButton m_minButton;
    QString m_restoreText;
    QString m_closeText;
    QString m_detailText;
    bool m_centreCaption = false;
    bool m_titlePressed = false;
    std::chrono::steady_clock::time_point m_lastTitlePress;
};
