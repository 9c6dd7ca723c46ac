#pragma once
// The area editor over a video picture: up to a set number of rectangular
// areas (5 unless the owner sets another maximum), each shown by a CAlphaWnd,
// a child of the editor over its picture. The operator draws a new area by
// dragging with the left button while drawing is armed, selects an area by
// clicking it, moves the selected area by dragging it and deletes areas by
// double-clicking.
// Rectangles given to and taken from the editor are in the picture's own size
// (the reference size) and are scaled to the window.
//
// In notify mode changes are posted to the parent as WM_AREA_CHANGED:
//   wParam 1, lParam 0: an empty area was dropped, or a double-click cleared all;
//   wParam 0, lParam: a new RECT (reference coordinates) that the receiver
//   deletes; posted while an area is drawn, when a move starts and while it moves.
#include "common/WinTypes.h"
#include "platform/ui/UiWorker.h"
#include "platform/ui/WindowConstants.h"

#include <QWidget>

#include <string>
#include <vector>

class CAlphaWnd;

constexpr UINT WM_AREA_CHANGED = WM_USER + 6410;  // 7434

class CAlphaWndCluster : public QWidget {
public:
    explicit CAlphaWndCluster(BOOL notify, QWidget* parent = nullptr);
    ~CAlphaWndCluster() override;

    // What the owner sets.
    void SetReferenceSize(int width, int height);
    int GetReferenceWidth() const { return m_referenceWidth; }
    // Armed: the next press (while fewer areas than the maximum exist) starts a new area.
    void SetDrawingArmed(bool armed) { m_drawingArmed = armed; }
    bool IsDrawingArmed() const { return m_drawingArmed; }
    void SetMaxAreas(int maximum) { m_maxAreas = maximum; }
    int GetMaxAreas() const { return m_maxAreas; }
    void EnableDoubleClick(bool enable) { m_doubleClickEnabled = enable; }

    int GetAreaCount() const { return static_cast<int>(m_areas.size()); }
    // The area window at the index (0-based, creation order), or null.
    CAlphaWnd* GetArea(int index) const;
    CAlphaWnd* GetSelectedArea() const { return m_selected; }
    // The area's rectangle in client coordinates.
    RECT GetAreaClientRect(int index) const;

    // Clears the areas, disarms drawing and adds one area covering the window.
    void AddFullArea();
    void DeleteSelected();
    // Cancels a drawing or move in progress, then removes every area.
    void ClearAreas();
    // Records the owner's new position (property pages with `second` set,
    // dialogs without). The areas are parts of the editor and move with it, so
    // nothing else is needed; callers of the window's move handler keep this.
    void FollowMove(int x, int y, BOOL second);
    // Replaces the areas by the non-empty rectangles (reference coordinates),
    // scaled and kept inside the window. The offset of the Windows callers is
    // accepted and not needed: the editor knows its screen position.
    BOOL SetAreas(const RECT* rects, int count, const POINT* offset = nullptr);
    // The non-empty areas in reference coordinates, up to the maximum; the number written.
    int GetAreas(RECT* rects, int maximum) const;
    void ScaleRect(RECT& rect, BOOL toClient) const;
    void ClampToClient(RECT& rect) const;
    // Text of the area numbered from 1; nothing happens for other numbers.
    void SetAreaText(const std::wstring& text, COLORREF textColour, BOOL redraw, int number);
    // SW_HIDE or SW_SHOW on every area (shown while the editor is).
    void ShowAreas(int showCommand);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Area {
        CAlphaWnd* window = nullptr;  // owned: deleted when the area goes
        RECT rect{};                  // client coordinates
    };

    CAlphaWnd* CreateArea();
    void Place(Area& area, const RECT& rect);
    void DestroyArea(Area& area);
    void RemoveArea(size_t index);
    int FindArea(POINT point) const;
    int IndexOf(const CAlphaWnd* window) const;
    RECT ClientRect() const;
    void PostAreaChanged(const RECT* clientRect);

    Area m_drawingArea;
    CAlphaWnd* m_selected = nullptr;
    std::vector<Area> m_areas;
    bool m_drawingArmed = false;
    bool m_drawing = false;
    POINT m_drawStart{};
    bool m_dragging = false;
    POINT m_dragStart{};
    RECT m_selectedRect{};
    POINT m_originA{};
    POINT m_originB{};
    int m_referenceWidth = 0;
    int m_referenceHeight = 0;
    bool m_notify;
    int m_maxAreas = 5;
    bool m_captured = false;
    bool m_doubleClickEnabled = true;
    bool m_areasShown = true;
    CUiWorker m_posts;  // last: the parent's notices not yet delivered go with the editor
};
