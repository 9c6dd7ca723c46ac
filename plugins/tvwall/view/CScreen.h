#pragma once
// One screen of the wall, placed on the wall panel by its fractions: its
// record, what its cells play, and its frame, border, lock and labels.
#include <QFont>
#include <QWidget>

#include "plugins/tvwall/models/CScreenDivisions.h"
#include "plugins/tvwall/models/WallRecords.h"

class CWallPanel;

class CScreen : public QWidget {
public:
    CScreen(CWallPanel& panel, const ST_SCREEN_INFO& info, float x, float y, float length, float width);

    const ST_SCREEN_INFO& Info() const { return m_info; }
    ST_SCREEN_INFO& Info() { return m_info; }
    CScreenDivisions& Divisions() { return m_divisions; }
    float Left() const { return m_left; }
    float Top() const { return m_top; }
    float Right() const { return m_right; }
    float Bottom() const { return m_bottom; }

    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    void SetOnline(int state);
    // Repaints only when the value changes.
    void SetLock(int lock);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void UpdateName();

    CWallPanel& m_panel;
    ST_SCREEN_INFO m_info;
    CScreenDivisions m_divisions;
    float m_left, m_top, m_right, m_bottom;
    bool m_selected = false;
    QFont m_font;
};
