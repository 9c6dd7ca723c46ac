#pragma once
// The player's dialog base: the skinned frame (caption bar, borders, close
// button from the skin pictures; a missing picture is left out), the caption
// in the caption font and colour, the client area inside the borders in its
// background colour with an optional strip of another colour (the control
// row), and the skinned OK and Cancel buttons at the bottom right. The window
// never becomes smaller than the largest client size it has had (full screen
// aside), and a right click on the frame opens no menu.
#include "common/WinTypes.h"
#include "controls/CZSkinDialog.h"

#include <QRect>
#include <QSize>

class CImgButton;

class CZDialogEx : public CZSkinDialog {
public:
    static constexpr int kOkButton = 33210;
    static constexpr int kCancelButton = 33211;
    static constexpr int kButtonMargin = 11;  // from the client's right and bottom edges
    static constexpr int kButtonGap = 20;

    explicit CZDialogEx(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void SetBackgroundColor(COLORREF colour);
    // The strip (in client-area coordinates) is painted over the background while `on`.
    void SetStrip(bool on, const QRect& strip, COLORREF colour);
    void SetCaption(const std::wstring& caption);
    QSize LargestClientSize() const { return m_largestClient; }
    CImgButton* OkButton() const { return m_ok; }
    CImgButton* CancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CImgButton* MakeButton(int id, const wchar_t* text);
    void PlaceButtons();

    bool m_stripOn = false;
    QRect m_strip;
    COLORREF m_stripColour;
    QSize m_largestClient;
    CImgButton* m_ok = nullptr;
    CImgButton* m_cancel = nullptr;
};
