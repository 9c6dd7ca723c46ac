/*
 * Lets an operator draw, select, move and delete rectangular areas with the mouse, keeping a child
 * window and a client rectangle for each in m_areas. A left press either starts a move of the area
 * under it or, while drawing is armed, creates m_drawingArea, which joins m_areas on release
 * unless it is empty. Both gestures grab the mouse, and m_captured records this so that ClearAreas
 * can end them early. SetAreas scales from reference coordinates, GetAreas and PostAreaChanged
 * scale back to them, so the reference size must be set first.
 */
#include "controls/CAlphaWndCluster.h"

#include "controls/AlphaAreaGeometry.h"
#include "controls/CAlphaWnd.h"
#include "palette/Palette.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <QMouseEvent>
#include <QPainter>

#include <optional>

namespace {

POINT PointOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return POINT{p.x(), p.y()};
}

}  // namespace

CAlphaWndCluster::CAlphaWndCluster(BOOL notify, QWidget* parent) : QWidget(parent), m_notify(notify != FALSE) {}

CAlphaWndCluster::~CAlphaWndCluster() { ClearAreas(); }

void CAlphaWndCluster::SetReferenceSize(int width, int height) {
    m_referenceWidth = width;
    m_referenceHeight = height;
}

CAlphaWnd* CAlphaWndCluster::GetArea(int index) const {
    return index >= 0 && index < GetAreaCount() ? m_areas[static_cast<size_t>(index)].window : nullptr;
}

RECT CAlphaWndCluster::GetAreaClientRect(int index) const {
    return index >= 0 && index < GetAreaCount() ? m_areas[static_cast<size_t>(index)].rect : RECT{};
}

RECT CAlphaWndCluster::ClientRect() const { return RECT{0, 0, width(), height()}; }

// ---- areas -----------------------------------------------------------------

CAlphaWnd* CAlphaWndCluster::CreateArea() {
    return new CAlphaWnd(this);  // a child of the editor, above the areas made before it
}

// The rectangle is recorded even when it is empty, so a drawing can shrink to nothing and grow
// again under the same window. A non-empty one is shown only if ShowAreas has not hidden the
// areas.
void CAlphaWndCluster::Place(Area& area, const RECT& rect) {
    area.rect = rect;
    if (!area.window) return;
    const QRect placed(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (placed.width() <= 0 || placed.height() <= 0) {
        area.window->hide();
        return;
    }
    area.window->setGeometry(placed);
    area.window->Redraw();
    area.window->setVisible(m_areasShown);
}

// Deleting the child also takes it off the editor's child list, so Qt does not delete it twice.
// Delete on null does nothing, which lets ClearAreas pass m_drawingArea during a move, when it has
// no window.
void CAlphaWndCluster::DestroyArea(Area& area) {
    delete area.window;
    area.window = nullptr;
    area.rect = RECT{};
}

void CAlphaWndCluster::RemoveArea(size_t index) {
    // Compared before the window is deleted, since m_selected would otherwise keep pointing at it.
    // Areas after the index move down by one, and so do the numbers SetAreaText takes.
    if (m_areas[index].window == m_selected) m_selected = nullptr;
    DestroyArea(m_areas[index]);
    m_areas.erase(m_areas.begin() + static_cast<std::ptrdiff_t>(index));
}

// Where areas overlap, the one created first wins; -1 means the point is on none.
int CAlphaWndCluster::FindArea(POINT point) const {
    for (size_t i = 0; i < m_areas.size(); ++i) {
        if (AlphaAreaGeometry::Contains(m_areas[i].rect, point)) return static_cast<int>(i);
    }
    return -1;
}

int CAlphaWndCluster::IndexOf(const CAlphaWnd* window) const {
    for (size_t i = 0; i < m_areas.size(); ++i) {
        if (m_areas[i].window == window) return static_cast<int>(i);
    }
    return -1;
}

void CAlphaWndCluster::AddFullArea() {
    ClearAreas();
    // ClearAreas disarms drawing only when it interrupts a gesture, so it is done here as well.
    m_drawingArmed = false;
    Area area;
    area.window = CreateArea();
    Place(area, ClientRect());
    m_areas.push_back(area);
}

void CAlphaWndCluster::DeleteSelected() {
    const int index = IndexOf(m_selected);
    if (index >= 0) RemoveArea(static_cast<size_t>(index));
    m_selected = nullptr;
}

void CAlphaWndCluster::ClearAreas() {
    if (m_captured) {
        // The gesture flags are reset so that a later move or release event finds nothing to
        // continue.
        m_drawing = false;
        m_dragging = false;
        m_drawingArmed = false;
        m_captured = false;
        releaseMouse();
        DestroyArea(m_drawingArea);
    }
    for (Area& area : m_areas) DestroyArea(area);
    m_areas.clear();
    m_selected = nullptr;
}

void CAlphaWndCluster::FollowMove(int x, int y, BOOL second) { (second ? m_originB : m_originA) = POINT{x, y}; }

BOOL CAlphaWndCluster::SetAreas(const RECT* rects, int count, const POINT*) {
    ClearAreas();
    if (!rects) return TRUE;
    for (int i = 0; i < count; ++i) {
        RECT r = rects[i];
        if (AlphaAreaGeometry::IsEmpty(r)) continue;
        // Scaling comes first because the clamp works in client coordinates.
        ScaleRect(r, TRUE);
        ClampToClient(r);
        Area area;
        area.window = CreateArea();
        Place(area, r);
        m_areas.push_back(area);
    }
    return TRUE;
}

int CAlphaWndCluster::GetAreas(RECT* rects, int maximum) const {
    int written = 0;
    for (const Area& area : m_areas) {
        if (written >= maximum || !rects) break;
        if (AlphaAreaGeometry::IsEmpty(area.rect)) continue;
        RECT r = area.rect;
        ScaleRect(r, FALSE);
        rects[written++] = r;
    }
    return written;
}

void CAlphaWndCluster::ScaleRect(RECT& rect, BOOL toClient) const {
    AlphaAreaGeometry::ScaleRect(rect, toClient != FALSE, m_referenceWidth, m_referenceHeight, width(), height());
}

void CAlphaWndCluster::ClampToClient(RECT& rect) const { AlphaAreaGeometry::ClampToClient(rect, ClientRect()); }

void CAlphaWndCluster::SetAreaText(const std::wstring& text, COLORREF textColour, BOOL redraw, int number) {
    // Number 1 is m_areas[0], hence the minus one below.
    if (number < 1 || number > GetAreaCount()) return;
    m_areas[static_cast<size_t>(number - 1)].window->SetText(text, textColour, redraw);
}

void CAlphaWndCluster::ShowAreas(int showCommand) {
    // Remembered because Place consults it for areas created or moved later.
    m_areasShown = showCommand != SW_HIDE;
    for (Area& area : m_areas) area.window->setVisible(m_areasShown && !AlphaAreaGeometry::IsEmpty(area.rect));
}

void CAlphaWndCluster::PostAreaChanged(const RECT* clientRect) {
    if (!m_notify || !parentWidget()) return;
    std::optional<RECT> reference;
    if (clientRect) {
        // Converted now, so the notice carries the position at the time of the change even if it
        // is delivered later. Holding it by value means that a notice never delivered leaves no
        // allocated RECT behind.
        reference = *clientRect;
        ScaleRect(*reference, FALSE);
    }
    // Delivered only while the editor lives, and so while its parent does.
    m_posts.Post([this, reference] {
        QWidget* parent = parentWidget();
        if (!parent) return;
        // The receiver frees the rectangle.
        const LPARAM area = reference ? reinterpret_cast<LPARAM>(new RECT(*reference)) : 0;
        SendMessage(WindowHandle(parent), WM_AREA_CHANGED, reference ? 0 : 1, area);
    });
}

// ---- painting and mouse ----------------------------------------------------

void CAlphaWndCluster::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Palette::kClusterFace));
}

void CAlphaWndCluster::mousePressEvent(QMouseEvent* event) {
    const POINT point = PointOf(event);
    if (event->button() != Qt::LeftButton || !AlphaAreaGeometry::Contains(ClientRect(), point)) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!m_drawingArmed) {
        // A press inside the current selection keeps it, even if another area overlaps there;
        // otherwise the area under the press replaces it. A press on no area leaves the old
        // selection but starts no move.
        if (!m_selected || !AlphaAreaGeometry::Contains(m_selectedRect, point)) {
            const int found = FindArea(point);
            if (found >= 0) {
                if (m_selected) {
                    m_selected->SetSelected(false);
                    m_selected->Redraw();
                }
                m_selected = m_areas[static_cast<size_t>(found)].window;
            }
        }
        const int index = IndexOf(m_selected);
        if (index >= 0) {
            m_selected->SetSelected(true);
            m_selected->Redraw();
            m_selectedRect = m_areas[static_cast<size_t>(index)].rect;
            if (AlphaAreaGeometry::Contains(m_selectedRect, point)) {
                grabMouse();
                m_captured = true;
                m_dragging = true;
                m_dragStart = point;
                PostAreaChanged(&m_selectedRect);
            }
        }
    } else if (!m_drawingArea.window && GetAreaCount() < m_maxAreas) {
        grabMouse();
        m_captured = true;
        m_drawStart = point;
        m_drawingArea.window = CreateArea();
        // Starts with zero width and height, so Place keeps the window hidden until a move gives
        // it a size.
        Place(m_drawingArea, RECT{point.x, point.y, point.x, point.y});
        m_drawing = true;
    }
    // The editor takes the press: its window must never start a move with it.
    event->accept();
}

void CAlphaWndCluster::mouseMoveEvent(QMouseEvent* event) {
    const POINT point = PointOf(event);
    // Positions outside the client area are skipped, so the area stays where the last inside
    // position put it.
    if (AlphaAreaGeometry::Contains(ClientRect(), point)) {
        if (m_drawing && m_drawingArea.window) {
            const RECT r = AlphaAreaGeometry::DrawnRect(m_drawStart, point, width(), height());
            Place(m_drawingArea, r);
            if (!AlphaAreaGeometry::IsEmpty(r)) PostAreaChanged(&r);
        } else if (m_dragging) {
            // Each step starts from the rectangle and point stored at the press, so corrections by
            // ShiftInside do not add up. With {10,10,50,50} pressed at (20,20), a pointer at
            // (35,25) gives {25,15,65,55} before the shift.
            RECT r = m_selectedRect;
            const int dx = point.x - m_dragStart.x;
            const int dy = point.y - m_dragStart.y;
            r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
            AlphaAreaGeometry::ShiftInside(r, width(), height());
            // This is -1 if DeleteSelected was called during the move; the release still frees the
            // mouse.
            const int index = IndexOf(m_selected);
            if (index >= 0) {
                Place(m_areas[static_cast<size_t>(index)], r);
                PostAreaChanged(&r);
            }
        }
    }
    QWidget::mouseMoveEvent(event);
}

void CAlphaWndCluster::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (m_drawing) {
            releaseMouse();
            m_captured = false;
            if (AlphaAreaGeometry::IsEmpty(m_drawingArea.rect)) {
                DestroyArea(m_drawingArea);
                PostAreaChanged(nullptr);  // drawing stays armed
            } else {
                // The copy takes over the window; resetting m_drawingArea below drops the pointer
                // without deleting it.
                m_areas.push_back(m_drawingArea);
                m_drawingArmed = false;
            }
            m_drawingArea = Area();
            m_drawing = false;
        } else if (m_dragging) {
            releaseMouse();
            m_captured = false;
            m_dragging = false;
            const int index = IndexOf(m_selected);
            if (index >= 0) m_selectedRect = m_areas[static_cast<size_t>(index)].rect;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

// Qt sends this in place of the second press, so the first click has already run and may have
// selected the area. In notify mode all areas go and drawing is armed if the maximum is above 0;
// otherwise the selected area is removed if hit, else the first one found.
void CAlphaWndCluster::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_doubleClickEnabled) {
        const POINT point = PointOf(event);
        if (m_notify) {
            ClearAreas();
            PostAreaChanged(nullptr);
            if (GetAreaCount() < m_maxAreas) m_drawingArmed = true;
        } else {
            const int selected = IndexOf(m_selected);
            if (selected >= 0 && AlphaAreaGeometry::Contains(m_selectedRect, point)) {
                RemoveArea(static_cast<size_t>(selected));
            } else {
                const int found = FindArea(point);
                if (found >= 0) RemoveArea(static_cast<size_t>(found));
            }
        }
    }
    QWidget::mouseDoubleClickEvent(event);
}
