#pragma once
// What the two skinned dialog bases share: a frameless dialog that paints the
// title-bar picture with its caption, the picture borders and a close button,
// keeps Return and Escape from closing it, closes (OnCancel) when its close
// picture is pressed and released, and moves when dragged (by the title bar,
// or anywhere on its face).
#include "common/WinTypes.h"
#include "controls/CZDialog.h"
#include "controls/SkinFramePictures.h"
#include "palette/Palette.h"

#include <QFont>

class CZSkinDialog : public CZDialog {
public:
    enum class DragBy { TitleBar, Face };

    CZSkinDialog(int templateId, QWidget* parent, int closeTop, DragBy dragBy);

    void SetCaptionText(const QString& caption);
    QString GetCaptionText() const { return m_captionText; }
    // The dialog less its skin: where derived dialogs put their controls.
    QRect GetClientArea() const;
    // Resizes the dialog so that its client area has the size.
    void SetClientSize(int width, int height);
    QRect CloseRect() const;
    int GetCloseState() const { return m_closeState; }
    const SkinFramePictures& Skin() const { return m_skin; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    COLORREF m_faceColour = Palette::kWindowFace;
    COLORREF m_captionColour = Palette::kCaptionText;
    QFont m_captionFont;
    SkinFramePictures m_skin;
    QString m_captionText;

private:
    void SetCloseState(int state);

    int m_closeTop;
    DragBy m_dragBy;
    int m_closeState = 0;
    bool m_closePressed = false;
};
