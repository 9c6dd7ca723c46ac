#pragma once
// One area of the area editor: a child widget of the editor laid over its
// video picture that shows a two-pixel frame (green, red while selected) and
// an optional centred text; the picture shows through everything else. Being
// a part of the editor's own window, it moves, shows and hides with that
// window and stands above it only: never a window of its own that the window
// manager could stack under the editor or above another program's windows. It
// takes no input: presses fall through to the editor under it.
#include "common/WinTypes.h"
#include "palette/Palette.h"

#include <QImage>
#include <QWidget>

#include <string>

class CAlphaWnd : public QWidget {
public:
    explicit CAlphaWnd(QWidget* editor);
    ~CAlphaWnd() override;

    void SetText(const std::wstring& text, COLORREF textColour, BOOL redraw);
    // Composes the area and shows it.
    void Redraw();

    void SetSelected(bool selected);
    bool IsSelected() const { return m_frameColour == m_selectedFrameColour; }
    const std::wstring& GetText() const { return m_text; }
    // The picture last composed (for checks and screenshots).
    const QImage& Composed() const { return m_composed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_normalFrameColour = Palette::kAlphaFrame;
    COLORREF m_selectedFrameColour = Palette::kAlphaSelectedFrame;
    COLORREF m_frameColour = Palette::kAlphaFrame;
    COLORREF m_textColour = 0;
    std::wstring m_text;
    QImage m_composed;
};
