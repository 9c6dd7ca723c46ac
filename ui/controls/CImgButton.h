#pragma once
// The push button of every skinned window: one picture normally, a second one
// while the mouse is over it or it is pressed, its window sized to the picture
// (less the crop), its text drawn over the picture in its own font.
//
// A click reaches its parent as WM_COMMAND (BN_CLICKED, its control id).
// Besides the click it reports press and release to its owner: on a
// left-button press the owner gets WM_NOTIFY IBN_PRESSED; an owner answering
// IBN_TRACK_RELEASE (300) gets IBN_RELEASED on the release wherever the mouse
// is, and no click. Its tip text comes from its parent (TTN_NEEDTEXTW) first,
// else from its own tip text.
#include "common/WinTypes.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowMessages.h"

#include <QAbstractButton>
#include <QImage>

#include <string>

class CToolTipCtrl;

class CImgButton : public QAbstractButton, public IMessageHandler {
public:
    explicit CImgButton(int fontHeight = 12, QWidget* parent = nullptr);

    // Loads its own pictures by skin name (null: none); 32-bit pictures are premultiplied.
    void SetImages(const char* normalName, const char* selectedName, int cropX = 0, int cropY = 0, bool resize = true);
    // Draws pictures that the caller owns and keeps alive for the life of the button.
    void SetSharedImages(const QImage* normal, const QImage* selected, int cropX = 0, int cropY = 0,
                         bool resize = true);
    void SetToolTip(CToolTipCtrl* tooltip, const wchar_t* text);
    int GetImageWidth() const;
    int GetImageHeight() const;
    // The width its single-line text needs in its font, with `padding` pixels on each side.
    int TextFitWidth(int padding = 4) const;
    // Widens the button to at least `width` and to its text's width; the picture stretches. Never narrows it.
    void WidenToText(int width = 0);
    void SetTextColors(COLORREF text, COLORREF hoverText = static_cast<COLORREF>(-1));
    void SetTextOffset(int x, int y);
    void SetMultiLine(bool multiLine) { m_multiLine = multiLine; }
    // Where the text is drawn, and with which alignment flags (Qt::AlignmentFlag, Qt::TextFlag).
    QRect TextRect(int* alignment = nullptr) const;
    void SetForwardPresses(bool forward) { m_forwardPresses = forward; }
    bool IsHot() const { return m_hot != 0; }
    bool IsTrackingRelease() const { return m_captured != 0; }
    const std::wstring& GetTipText() const { return m_tipText; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const QImage* CurrentNormal() const;
    const QImage* CurrentSelected() const;
    void SizeToPicture(bool resize);
    LRESULT NotifyOwner(UINT code);
    LRESULT OnNeedText(NMTTDISPINFOW* info);

    const QImage* m_sharedNormal = nullptr;
    const QImage* m_sharedSelected = nullptr;
    QImage m_normal;
    QImage m_selected;
    int m_cropX = 0;
    int m_cropY = 0;
    int m_hot = 0;
    int m_textOffsetX = -1;
    int m_textOffsetY = -1;
    COLORREF m_textColour;
    COLORREF m_hoverTextColour = static_cast<COLORREF>(-1);
    CToolTipCtrl* m_tooltip = nullptr;
    std::wstring m_tipText;
    int m_captured = 0;
    bool m_forwardPresses = false;
    bool m_multiLine = false;
};
