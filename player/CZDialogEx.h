#pragma once
// The player's dialog base: a window of its own background colour with an
// optional strip of another colour (the control row) and its caption text.
#include "common/WinTypes.h"
#include "controls/CZDialog.h"

#include <QRect>

class CZDialogEx : public CZDialog {
public:
    explicit CZDialogEx(QWidget* parent = nullptr);

    void SetBackgroundColor(COLORREF colour);
    // The strip is painted over the background while `on`.
    void SetStrip(bool on, const QRect& strip, COLORREF colour);
    void SetCaption(const std::wstring& caption);
    COLORREF BackgroundColor() const { return m_background; }
    COLORREF StripColor() const { return m_stripColour; }
    const QRect& StripRect() const { return m_strip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_background;
    bool m_stripOn = false;
    QRect m_strip;
    COLORREF m_stripColour;
};
