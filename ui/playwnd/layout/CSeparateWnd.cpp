/*
 * Runs a split video layout: it builds the layout window, keeps an ordered list of cells on show
 * and a pool of hidden spare ones, and places, zooms, swaps, selects and flashes them. Callers
 * name a window either by a flat index that counts the sub-windows of split cells, or by a cell
 * position, and small lookup helpers turn both into cell pointers. A layout change moves cells
 * between list and pool, stores new fractions in them and ends in LayOut, which positions the
 * widgets and repaints the frames. Events go out as notice records whose answer is read back from
 * the record. Create has to come first, and enough cells must be reserved before a larger split is
 * accepted.
 */
#include "playwnd/layout/CSeparateWnd.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "controls/CToolTipCtrl.h"
#include "controls/CZImgSliderCtrl.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/LayoutMessages.h"
#include "playwnd/layout/CPanelWnd.h"
#include "playwnd/layout/CVideoWnd.h"
#include "playwnd/layout/DragThumbnail.h"
#include "playwnd/layout/LayoutGeometry.h"

using namespace PlayLayout;

namespace {

// The layout window itself: paints the frames, lays out on size changes and
// tells its owner when it goes away.
class CLayoutWidget : public QWidget {
public:
    CLayoutWidget(CSeparateWnd& owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
        // Qt does not clear the background of such a widget, so OnPaint has to cover the full
        // rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
    // Runs while the QWidget base and its children still exist, so the owner can delete the cells
    // in its own order before Qt's child cleanup would reach them.
    ~CLayoutWidget() override { m_owner.OnWidgetDestroyed(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner.OnPaint(painter);
    }
    void resizeEvent(QResizeEvent*) override { m_owner.OnResize(); }

private:
    // Must outlive the widget, because painting, resizing and the destructor all call into it.
    CSeparateWnd& m_owner;
};

// Layout changes and swaps hold the counter; one that finds it held is refused,
// so a notice handler cannot nest a relayout inside another.
class RelayoutHold {
public:
    explicit RelayoutHold(std::atomic<long>& counter) : m_counter(counter) {
        // fetch_add returns the value before the addition, so only the call that takes the counter
        // from 0 to 1 gets the hold.
        m_held = m_counter.fetch_add(1) == 0;
        // A refused call takes its own count back at once: a nested one moves the counter from 1
        // to 2 and back to 1, leaving the outer hold intact.
        if (!m_held) m_counter.fetch_sub(1);
    }
    ~RelayoutHold() {
        if (m_held) m_counter.fetch_sub(1);
    }
    bool Held() const { return m_held; }

private:
    std::atomic<long>& m_counter;
    bool m_held = false;
};

}  // namespace

CSeparateWnd::CSeparateWnd() : m_statusFont(MakeFont("宋体", 12)), m_promptFont(MakeFont("宋体", 12)) {}

// The widget's destructor calls back into this object, so it is deleted in the body, while the
// members that callback uses are still alive.
CSeparateWnd::~CSeparateWnd() {
    // The widget's going runs the WM_DESTROY work (OnWidgetDestroyed).
    delete m_widget.data();
}

// ---- creation and notices ----

int CSeparateWnd::Create(HWND parent, const RECT* rect, UINT id) {
    // A second call is refused as long as the layout window exists.
    if (m_widget) return -1;
    QWidget* parentWidget = parent ? WidgetFromHandle(parent) : nullptr;
    // A parent handle that belongs to no known widget fails here, before anything has been
    // created.
    if (parent && !parentWidget) return -1;
    auto* widget = new CLayoutWidget(*this, parentWidget);  // owned here, or by the parent widget
    m_widget = widget;
    SetDlgCtrlID(widget, static_cast<int>(id));
    // RECT stores edges while Qt wants a size: left 10, top 20, right 110, bottom 80 becomes 100
    // by 60 at (10, 20).
    if (rect) widget->setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    m_toolTip = std::make_unique<CToolTipCtrl>();
    m_toolTip->Activate(true);
    // As a child of the layout window the timer goes away together with it.
    m_flashTimer = new QTimer(widget);
    m_flashTimer->setInterval(kFlashPeriodMs);
    // The cells' frames only repaint: they flash on inside waits.
    RunDuringWaits(m_flashTimer.data());
    QObject::connect(m_flashTimer.data(), &QTimer::timeout, widget, [this] { StepFlashing(); });
    widget->show();
    // The cell has to exist before the split, since SetSplit returns -1 when it needs more cells
    // than list and pool hold together.
    ReserveWindows(1);
    SetSplit(1, 1, FALSE);
    return 0;
}

QWidget* CSeparateWnd::GetWnd() { return m_widget.data(); }

// Returns the window set before, so a caller can restore it. With null, notices go to the parent
// of the layout window.
HWND CSeparateWnd::SetNotifyWnd(HWND window) {
    HWND previous = m_notifyWnd;
    m_notifyWnd = window;
    return previous;
}

void CSeparateWnd::SetNotifyMsg(UINT msg) { m_notifyMsg = msg; }

// Fills in the index, sends the record and returns what the handler left in its result field. A
// window outside the layout, such as a pooled cell, sends nothing and yields 0.
int CSeparateWnd::SendNotice(const CPanelWnd* window, ZPlayWndNotice& record) {
    const int index = WindowIndexOf(window);
    if (index < 0 || !m_widget) return 0;
    if (record.code == PWN_CONTEXT) {
        // A context menu is coming: no drag may go on under it.
        m_dragSource = -1;
        EndDragImage();
        SetHandCursor(false);
    }
    record.index = index;
    // Cleared before sending, so a notice nobody answers counts as 0. DragPress reads that as a
    // refusal, DragRelease as consent.
    record.result = 0;
    HWND target = m_notifyWnd ? m_notifyWnd : WindowHandle(m_widget->parentWidget());
    // The receiver gets a bare integer, so the pointer is first converted to the interface type it
    // will be cast back to; the address of the interface part may differ from that of the object.
    SendMessage(target, m_notifyMsg, reinterpret_cast<WPARAM>(static_cast<ISeparateWnd*>(this)),
                reinterpret_cast<LPARAM>(&record));
    return record.result;
}

int CSeparateWnd::SendNotice(const CPanelWnd* window, UINT code) {
    ZPlayWndNotice record{};
    record.code = code;
    return SendNotice(window, record);
}

void CSeparateWnd::SendSwapNotice(const CPanelWnd* window, int target) {
    const int index = WindowIndexOf(window);
    if (index < 0 || !m_widget) return;
    ZPlayWndNotice record{};
    record.code = PWN_SWAPPED;
    // The target goes into the high 16 bits and the window's own index into the low 16: target 3
    // and index 1 give 0x00030001.
    record.index =
        static_cast<int32_t>((static_cast<uint32_t>(target) << 16) | (static_cast<uint32_t>(index) & 0xFFFF));
    HWND to = m_notifyWnd ? m_notifyWnd : WindowHandle(m_widget->parentWidget());
    SendMessage(to, m_notifyMsg, reinterpret_cast<WPARAM>(static_cast<ISeparateWnd*>(this)),
                reinterpret_cast<LPARAM>(&record));
}

// ---- cells, windows and indices ----

CPanelWnd* CSeparateWnd::ActiveCell(int cell) const {
    // Positions outside the list give null, so public methods can pass a caller's number straight
    // in and test the pointer.
    return cell >= 0 && cell < ActiveCount() ? m_active[cell] : nullptr;
}

// Positions run on from the list into the pool: with four cells in the layout and two pooled, 4
// and 5 are the pooled ones and 6 gives null.
CPanelWnd* CSeparateWnd::CellOrPooled(int cell) const {
    if (cell < 0) return nullptr;
    if (cell < ActiveCount()) return m_active[cell];
    const size_t pooled = static_cast<size_t>(cell - ActiveCount());
    return pooled < m_pool.size() ? m_pool[pooled] : nullptr;
}

CPanelWnd* CSeparateWnd::WindowAt(int index) const {
    int cell = -1;
    int sub = -1;
    // FromWindowIndex is not declared const but changes no member, so the cast is harmless.
    const_cast<CSeparateWnd*>(this)->FromWindowIndex(index, &cell, &sub);
    CPanelWnd* found = ActiveCell(cell);
    if (!found) return nullptr;
    const auto& subs = found->SubWindows();
    // A cell with fewer than two sub-windows stands for itself; otherwise the index resolves to
    // the sub-window, never to the split cell around it.
    return subs.size() < 2 ? found : subs[sub];
}

// Tries the windows in the layout first and then treats the index as a cell position that may
// reach into the pool. With four unsplit cells, index 4 is the first pooled cell, so a spare cell
// can be prepared before it is shown.
CPanelWnd* CSeparateWnd::WindowOrPooled(int index) const {
    if (CPanelWnd* window = WindowAt(index)) return window;
    if (index < ActiveCount()) return nullptr;
    return CellOrPooled(index);
}

// Inverse of WindowAt, counting the windows of the cells in front. With cells holding 1, 4 and 1
// windows, the third sub-window of the middle cell is 1 + 2 = 3 and the last cell is 5. A split
// cell itself gives the index of its first sub-window; pooled cells and their sub-windows give -1.
int CSeparateWnd::WindowIndexOf(const CPanelWnd* window) const {
    if (!window) return -1;
    int base = 0;
    for (const CPanelWnd* cell : m_active) {
        if (cell == window) return base;
        if (window->ParentCell() == cell) {
            const auto& subs = cell->SubWindows();
            auto it = std::find(subs.begin(), subs.end(), window);
            return it == subs.end() ? -1 : base + static_cast<int>(it - subs.begin());
        }
        base += cell->WindowCount();
    }
    return -1;
}

int CSeparateWnd::CellIndexOf(const CPanelWnd* cell) const {
    auto it = std::find(m_active.begin(), m_active.end(), cell);
    return it == m_active.end() ? -1 : static_cast<int>(it - m_active.begin());
}

CPanelWnd* CSeparateWnd::NewPooledCell() {
    // A child of the layout window: destroyed by DestroyCell or with the window.
    auto* cell = new CPanelWnd(*this, nullptr, m_widget.data(), kFirstPooledCellId + ActiveCount());
    // LayOut places and shows only cells in the layout, so a spare cell has to stay hidden until
    // it moves there.
    cell->hide();
    return cell;
}

void CSeparateWnd::DestroyCell(CPanelWnd* cell) {
    m_flasher.Forget(cell);
    delete cell;  // OnPanelDestroyed takes it out of the lists
}

// Clears the selection, the zoom, the flash entry and the list places that refer to a window about
// to go, so none of them keeps a dangling pointer. A sub-window is in neither list, so for it the
// two erases change nothing.
void CSeparateWnd::OnPanelDestroyed(CPanelWnd* window) {
    if (m_selected == window) m_selected = nullptr;
    if (m_zoomed == window) m_zoomed = nullptr;
    m_flasher.Forget(window);
    m_active.erase(std::remove(m_active.begin(), m_active.end(), window), m_active.end());
    m_pool.erase(std::remove(m_pool.begin(), m_pool.end(), window), m_pool.end());
}

void CSeparateWnd::DestroyAllCells() {
    // Each cell leaves its list as it goes, so its surface's last notice
    // still names its place.
    while (!m_active.empty()) DestroyCell(m_active.front());
    while (!m_pool.empty()) DestroyCell(m_pool.front());
    m_zoomed = nullptr;
    m_selected = nullptr;
}

// Cells enter from the front of the pool and return to its front, which keeps their order:
// shrinking A B C D to one cell leaves B C D in the pool, and growing again brings them back in
// that order. If the pool runs dry the list stays shorter than asked, so callers compare with the
// total first.
void CSeparateWnd::MoveCellsToLayout(int count) {
    while (ActiveCount() < count && !m_pool.empty()) {
        m_active.push_back(m_pool.front());
        m_pool.erase(m_pool.begin());
    }
    while (ActiveCount() > count) {
        CPanelWnd* last = m_active.back();
        m_active.pop_back();
        m_pool.insert(m_pool.begin(), last);
        // LayOut no longer touches a cell outside the list, so it would stay visible over the new
        // layout if it were not hidden here.
        last->hide();
    }
}

// ---- layouts ----

int CSeparateWnd::SetSplit(int rows, int cols, BOOL) {
    // Taken before any state changes, so a refused call leaves the current layout as it was.
    RelayoutHold hold(m_relayout);
    if (!hold.Held() || rows <= 0 || cols <= 0) return -1;
    const int n = rows * cols;
    if (n > GetWindowCount(TRUE)) return -1;  // the owner reserves the cells first
    MoveCellsToLayout(n);
    // Cells are filled in by position, k running from 0 to rows * cols - 1; a 2 by 3 split gives k
    // from 0 to 5.
    for (int k = 0; k < n; ++k) m_active[k]->fractions = GridCellFractions(rows, cols, k, kBorderWidth);
    m_selected = nullptr;
    m_zoomed = nullptr;
    // A single cell already fills the window, so it counts as selected and zoomed from the start.
    if (n == 1) {
        m_selected = m_active[0];
        m_zoomed = m_active[0];
    }
    FinishLayoutChange();
    return 0;
}

int CSeparateWnd::SetSpecialSplit(int type, BOOL) {
    const int n = SpecialLayoutCellCount(type);
    // A count of 0 marks a type with no layout, refused before the hold is taken.
    if (n == 0) return -1;
    RelayoutHold hold(m_relayout);
    if (!hold.Held() || n > GetWindowCount(TRUE)) return -1;
    MoveCellsToLayout(n);
    const std::vector<CellFractions> cells = SpecialLayoutFractions(type, kBorderWidth);
    for (int k = 0; k < n; ++k) m_active[k]->fractions = cells[k];
    // Nothing is selected afterwards; GetSelectedWindow picks the first window when it is next
    // asked.
    m_selected = nullptr;
    m_zoomed = nullptr;
    FinishLayoutChange();
    return 0;
}

void CSeparateWnd::FinishLayoutChange() {
    // Without a usable size nothing is placed. The fractions are already stored in the cells, so
    // the next resize lays out the new split.
    if (!m_widget || m_widget->width() <= 0 || m_widget->height() <= 0) return;
    LayOut();
    m_widget->update();
}

void CSeparateWnd::LayOut() {
    if (!m_widget) return;
    const int cx = m_widget->width();
    const int cy = m_widget->height();
    if (cx <= 0 || cy <= 0) return;
    const int b = kBorderWidth;
    // The order of the cases matters: a lone unsplit cell fills the window whether zoomed or not,
    // then a zoomed cell pushes the others out, and only then are cells placed by their fractions.
    if (ActiveCount() == 1 && m_active[0]->SubWindows().empty()) {
        m_active[0]->setGeometry(0, 0, cx, cy);
        m_active[0]->show();
    } else if (m_zoomed) {
        for (CPanelWnd* cell : m_active) {
            if (cell != m_zoomed) cell->hide();
        }
        // A split cell that shows just one of its sub-windows has no grid lines to leave room for,
        // so it is placed like an unsplit one.
        if (!m_zoomed->SubWindows().empty() && !m_zoomed->ShownAlone()) {
            m_zoomed->setGeometry(b, b, cx - b, cy - b);
        } else {
            m_zoomed->setGeometry(0, 0, cx, cy);
        }
        m_zoomed->show();
    } else {
        for (CPanelWnd* cell : m_active) {
            // Each rectangle is worked out afresh from the stored fractions and the current size,
            // so repeated resizing does not add up rounding errors.
            cell->setGeometry(PlaceCell(cell->fractions, cx, cy, b));
            cell->show();
        }
    }
    // The video area depends on the zoom as well as on the size.
    for (CPanelWnd* cell : m_active) cell->Reflow();
    RepaintFrames();
}

// Counts cells, a split one as 1, and with the flag also the pool. GetTotalWindowCount counts
// sub-windows instead and leaves the pool out.
int CSeparateWnd::GetWindowCount(BOOL withPool) {
    return ActiveCount() + (withPool ? static_cast<int>(m_pool.size()) : 0);
}

void CSeparateWnd::SplitCell(int cell, int rows, int cols) {
    CPanelWnd* target = ActiveCell(cell);
    if (!target || rows <= 0 || cols <= 0) return;
    target->Split(rows, cols);
    // The new sub-windows get their places and frames only through a full layout pass.
    LayOut();
}

int CSeparateWnd::GetSubWindowCount(int cell) {
    CPanelWnd* target = ActiveCell(cell);
    return target ? target->WindowCount() : 0;
}

// An unsplit cell reports one window and a position outside the layout reports 0, so both answer
// FALSE.
BOOL CSeparateWnd::IsCellSplit(int cell) { return GetSubWindowCount(cell) > 1 ? TRUE : FALSE; }

int CSeparateWnd::GetTotalWindowCount() {
    int total = 0;
    for (CPanelWnd* cell : m_active) total += cell->WindowCount();
    return total;
}

// Adds the windows of all cells in front to sub: with 1, 4 and 1 windows, cell 2 and sub 0 give 5.
// Neither argument is checked, and a cell number past the end counts the whole layout.
int CSeparateWnd::ToWindowIndex(int cell, int sub) {
    int index = sub;
    for (int k = 0; k < cell && k < ActiveCount(); ++k) index += m_active[k]->WindowCount();
    return index;
}

// Subtracts each cell's window count until the rest falls inside a cell: with 1, 4 and 1 windows,
// index 3 leaves 2 after the first cell and so means cell 1, sub 2. Either pointer may be null; an
// index outside the layout gives -1 for both.
void CSeparateWnd::FromWindowIndex(int index, int* cell, int* sub) {
    int foundCell = -1;
    int foundSub = -1;
    if (index >= 0) {
        int rest = index;
        for (int k = 0; k < ActiveCount(); ++k) {
            const int count = m_active[k]->WindowCount();
            if (rest < count) {
                foundCell = k;
                foundSub = rest;
                break;
            }
            rest -= count;
        }
    }
    if (cell) *cell = foundCell;
    if (sub) *sub = foundSub;
}

// ---- selection, zoom, hit test ----

void CSeparateWnd::Select(CPanelWnd* window) {
    m_selected = window;
    RepaintFrames();
}

// Not a pure query: with nothing selected it selects the first window and repaints the frames. It
// returns -1 when there is no window, or when the selected one is not in the layout.
int CSeparateWnd::GetSelectedWindow() {
    if (!m_selected) {
        CPanelWnd* first = WindowAt(0);
        if (!first) return -1;
        Select(first);
    }
    return WindowIndexOf(m_selected);
}

void CSeparateWnd::SelectWindow(int index) {
    if (CPanelWnd* window = WindowAt(index)) Select(window);
}

// A null cell ends the zoom, and LayOut then shows the other cells again. A null select keeps the
// current selection.
void CSeparateWnd::Zoom(CPanelWnd* cell, CPanelWnd* select) {
    m_zoomed = cell;
    if (select) m_selected = select;
    LayOut();
    if (m_widget) m_widget->update();
}

int CSeparateWnd::HitTest(const POINT* screen) {
    if (!screen || !m_widget) return -1;
    const QPoint point(screen->x, screen->y);
    auto contains = [&point](const QWidget* window) {
        // Compared in screen coordinates, because cells and sub-windows have different parents and
        // their own geometries are not comparable.
        return QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(point);
    };
    // Asked first because cells hidden by a zoom keep their old rectangles and would still match
    // the point.
    if (m_zoomed && contains(m_zoomed)) {
        // Inside a zoomed split cell the answer is -1, which the drag code treats as no target.
        return m_zoomed->SubWindows().empty() ? WindowIndexOf(m_zoomed) : -1;
    }
    for (CPanelWnd* cell : m_active) {
        if (cell->SubWindows().empty()) {
            if (contains(cell)) return WindowIndexOf(cell);
            continue;
        }
        for (CPanelWnd* sub : cell->SubWindows()) {
            if (contains(sub)) return WindowIndexOf(sub);
        }
    }
    return -1;
}

BOOL CSeparateWnd::IsLargeWindow(int cell) {
    CPanelWnd* target = ActiveCell(cell);
    if (!target) return FALSE;
    if (target == m_zoomed) return TRUE;
    // The first cell of a layout with one or six cells counts as large; only the number of cells
    // is looked at, not how the layout was made.
    return (ActiveCount() == 1 || ActiveCount() == 6) && cell == 0 ? TRUE : FALSE;
}

// Gives -1 when nothing is zoomed, since the null pointer is not found in the list.
int CSeparateWnd::GetZoomedCell() { return CellIndexOf(m_zoomed); }

// Zooming the cell that is already zoomed does nothing. Switching off needs a valid cell number
// too, but ends whichever zoom is active and keeps the selection.
void CSeparateWnd::ZoomCell(BOOL on, int cell) {
    CPanelWnd* target = ActiveCell(cell);
    if (!target) return;
    if (on) {
        if (m_zoomed != target) Zoom(target, target);
    } else {
        Zoom(nullptr, nullptr);
    }
}

// ---- per-window values, strips and texts ----

HWND CSeparateWnd::GetVideoHwnd(int index) {
    // Also reaches pooled cells, so their video window can be fetched before they are on show. The
    // result is null when the window has no surface.
    CPanelWnd* window = WindowOrPooled(index);
    return window && window->Surface() ? WindowHandle(window->Surface()) : nullptr;
}

void CSeparateWnd::SetWndUserValue(int index, int value) {
    if (CPanelWnd* window = WindowAt(index)) window->userValue = value;
}

// An index outside the layout also gives 0, the same as a value never set.
int CSeparateWnd::GetWndUserValue(int index) {
    CPanelWnd* window = WindowAt(index);
    return window ? window->userValue : 0;
}

void CSeparateWnd::ShowToolStrip(BOOL show) {
    const bool shown = show != FALSE;
    // An unchanged state returns early and spares every cell a new layout.
    if (shown == m_toolStripShown) return;
    m_toolStripShown = shown;
    for (CPanelWnd* cell : m_active) cell->Relayout();
}

BOOL CSeparateWnd::IsToolStripShown() { return m_toolStripShown ? TRUE : FALSE; }

void CSeparateWnd::ShowStatusStrip(BOOL show) {
    const bool shown = show != FALSE;
    if (shown == m_statusStripShown) return;
    m_statusStripShown = shown;
    for (CPanelWnd* cell : m_active) cell->Relayout();
}

BOOL CSeparateWnd::IsStatusStripShown() { return m_statusStripShown ? TRUE : FALSE; }

void CSeparateWnd::AddToolButton(UINT commandCode, UINT tipCode, int x, int y, const QImage& normal, const QImage* hot,
                                 int align) {
    ToolButtonInfo info;
    info.commandCode = commandCode;
    info.tipCode = tipCode;
    // With alignment 3 the given x is kept as an offset from the right and info.x stays at its
    // default.
    if (align == 3) {
        info.rightOffset = x;
    } else {
        info.x = x;
    }
    info.y = y;
    info.align = align;
    // The button record holds plain pointers, so the pictures are copied to the heap. When the
    // vector grows it moves the owning pointers, not the images, and the addresses stay valid.
    m_ownedPictures.push_back(std::make_unique<QImage>(normal));
    info.normal = m_ownedPictures.back().get();
    if (hot && !hot->isNull()) {
        m_ownedPictures.push_back(std::make_unique<QImage>(*hot));
        info.hot = m_ownedPictures.back().get();
    }
    m_buttons.push_back(info);
    // A button's number is its position in m_buttons, so the third one added is number 2; the
    // cells address their buttons by it.
    const int number = static_cast<int>(m_buttons.size()) - 1;
    for (CPanelWnd* cell : m_active) {
        cell->AddToolButton(number);
        cell->Reflow();
    }
}

void CSeparateWnd::SetWndToolButtonState(int index, UINT commandCode, const QImage* image, BOOL alternateHot) {
    CPanelWnd* window = WindowAt(index);
    if (!window) return;
    const int number = window->ButtonNumber(commandCode);
    if (number >= 0) window->SetButtonState(number, image, alternateHot != FALSE);
}

// Unlike SetWndToolButtonState this also accepts pooled cells. A command code no button has is
// ignored.
void CSeparateWnd::SetWndToolButtonImage(int index, UINT commandCode, const QImage* normal, const QImage* hot) {
    CPanelWnd* window = WindowOrPooled(index);
    if (!window) return;
    const int number = window->ButtonNumber(commandCode);
    if (number >= 0) window->SetButtonImages(number, normal, hot);
}

void CSeparateWnd::SetToolStripSlider(UINT releaseCode, UINT tipCode, int rightOffset, int topOffset,
                                      const QImage& background, const QImage& thumb, const QImage* thumbHot,
                                      const QImage* fill) {
    // Copies a picture and returns an address that stays valid. A repeated call adds new copies
    // and keeps the earlier ones, so a slider still using those is not left with dead pointers.
    auto own = [this](const QImage& picture) {
        m_ownedPictures.push_back(std::make_unique<QImage>(picture));
        return m_ownedPictures.back().get();
    };
    m_slider.releaseCode = releaseCode;
    m_slider.tipCode = tipCode;
    m_slider.rightOffset = rightOffset;
    m_slider.topOffset = topOffset;
    m_slider.background = own(background);
    m_slider.thumb = own(thumb);
    // Missing and empty optional pictures are both stored as null, so one test covers them.
    m_slider.thumbHot = thumbHot && !thumbHot->isNull() ? own(*thumbHot) : nullptr;
    m_slider.fill = fill && !fill->isNull() ? own(*fill) : nullptr;
    for (CPanelWnd* cell : m_active) {
        cell->CreateSlider();
        cell->Reflow();
    }
}

void CSeparateWnd::SetSliderName(const wchar_t* name) {
    // Stored before the loop, because NameSlider takes the name from here. A null name clears it.
    m_slider.name = name ? QString::fromWCharArray(name) : QString();
    for (CPanelWnd* cell : m_active) cell->NameSlider();
}

void CSeparateWnd::SetSliderMargin(int pixels) {
    m_slider.trackMargin = pixels;
    for (CPanelWnd* cell : m_active) cell->SetSliderMargin(pixels);
}

void CSeparateWnd::SetSliderOption(int pixels) {
    m_slider.thumbOffset = pixels;
    for (CPanelWnd* cell : m_active) cell->SetThumbOffset(pixels);
}

namespace {
// Folds a missing window and a missing slider into one null, so the slider calls below do nothing,
// or return their default, for a bad index or before a slider has been set up.
CZImgSliderCtrl* SliderOf(CPanelWnd* window) { return window ? window->Slider() : nullptr; }
}  // namespace

void CSeparateWnd::SetWndSliderRange(int index, int min, int max) {
    if (CZImgSliderCtrl* slider = SliderOf(WindowOrPooled(index))) slider->SetRange(min, max);
}

// Leaves both outputs untouched when there is no slider, so callers should initialise them.
void CSeparateWnd::GetWndSliderRange(int index, int* min, int* max) {
    if (CZImgSliderCtrl* slider = SliderOf(WindowOrPooled(index))) slider->GetRange(min, max);
}

void CSeparateWnd::SetWndSliderPos(int index, int pos) {
    if (CZImgSliderCtrl* slider = SliderOf(WindowOrPooled(index))) slider->SetPos(pos);
}

// The position is -1 when there is no slider to ask.
int CSeparateWnd::GetWndSliderPos(int index) {
    CZImgSliderCtrl* slider = SliderOf(WindowOrPooled(index));
    return slider ? slider->GetPos() : -1;
}

int CSeparateWnd::SetWndSliderStep(int index, int step) {
    CZImgSliderCtrl* slider = SliderOf(WindowOrPooled(index));
    return slider ? slider->SetPageStep(step) : 0;
}

BOOL CSeparateWnd::IsWndSliderDragging(int index) {
    CZImgSliderCtrl* slider = SliderOf(WindowOrPooled(index));
    return slider ? slider->IsDragging() : FALSE;
}

void CSeparateWnd::SetWndSliderLimit(int index, int limit) {
    if (CZImgSliderCtrl* slider = SliderOf(WindowOrPooled(index))) slider->SetAvailablePos(limit);
}

void CSeparateWnd::SetWndStatusText(int index, const char* text) {
    if (CPanelWnd* window = WindowOrPooled(index)) window->SetStatusText(text);
}

void CSeparateWnd::SetWndPromptText(int index, const char* text) {
    if (CPanelWnd* window = WindowOrPooled(index)) window->SetPromptText(text);
}

void CSeparateWnd::SetWndCaption(int index, const char* text) {
    if (CPanelWnd* window = WindowOrPooled(index)) window->SetCaption(text);
}

void CSeparateWnd::SetAspectRatio(int w, int h) {
    m_aspectW = w;
    m_aspectH = h;
    for (CPanelWnd* cell : m_active) cell->Relayout();
}

void CSeparateWnd::GetAspectRatio(int* w, int* h) {
    if (w) *w = m_aspectW;
    if (h) *h = m_aspectH;
}

void CSeparateWnd::RepaintAll() {
    if (!m_widget) return;
    m_widget->update();
    for (CPanelWnd* cell : m_active) cell->Reflow();
}

// The member pointer picks which colour of the shared set to change, so all the colour setters
// share one store-and-repaint path.
void CSeparateWnd::SetColour(COLORREF LayoutColours::*role, COLORREF colour) {
    m_colours.*role = colour;
    RepaintAll();
}

void CSeparateWnd::SetGroupFrameColor(COLORREF colour) { SetColour(&LayoutColours::frame, colour); }
void CSeparateWnd::SetSelectFrameColor(COLORREF colour) { SetColour(&LayoutColours::selection, colour); }
void CSeparateWnd::SetVideoBackColor(COLORREF colour) { SetColour(&LayoutColours::videoBack, colour); }
void CSeparateWnd::SetPromptTextColor(COLORREF colour) { SetColour(&LayoutColours::promptText, colour); }
void CSeparateWnd::SetToolStripColor(COLORREF colour) { SetColour(&LayoutColours::toolStrip, colour); }
void CSeparateWnd::SetStatusStripColor(COLORREF colour) { SetColour(&LayoutColours::statusStrip, colour); }
void CSeparateWnd::SetStatusTextColor(COLORREF colour) { SetColour(&LayoutColours::statusText, colour); }
void CSeparateWnd::SetCaptionTextColor(COLORREF colour) { SetColour(&LayoutColours::captionText, colour); }

void CSeparateWnd::SetToolStripImage(const QImage* image) {
    // Null goes back to an empty picture; otherwise an own QImage is kept, so the caller's object
    // need not live on.
    m_toolStripPicture = image ? *image : QImage();
    RepaintAll();
}

void CSeparateWnd::SetPromptMultiLine(BOOL multiLine) {
    m_promptMultiLine = multiLine != FALSE;
    RepaintAll();
}

void CSeparateWnd::EnableSplitterDrag(BOOL enable) { m_dragEnabled = enable != FALSE; }

HWND CSeparateWnd::CreateSubstituteWnd(int index) {
    CPanelWnd* window = WindowAt(index);
    if (!window || !window->Surface()) return nullptr;
    return WindowHandle(window->Surface()->CreateSubstitute());
}

void CSeparateWnd::DestroySubstituteWnd(int index) {
    CPanelWnd* window = WindowAt(index);
    if (window && window->Surface()) window->Surface()->DestroySubstitute();
}

// Takes a cell position, not a window index. No size is passed: the cell keeps kWndExtraSize
// bytes, so the record must be that long.
int CSeparateWnd::SetWndExtra(int cell, const void* record) {
    CPanelWnd* target = ActiveCell(cell);
    if (!target || !record) return 0;
    target->SetExtra(record);
    return 1;
}

int CSeparateWnd::GetWndExtra(int cell, void* record) {
    CPanelWnd* target = ActiveCell(cell);
    if (!target || !record) return 0;
    target->GetExtra(record);
    return 1;
}

int CSeparateWnd::SetWndMouseMode(int cell, int mode) {
    // Pooled cells can be given a mode in advance. DragRelease accepts drops only on windows whose
    // mode is 0.
    if (CPanelWnd* target = CellOrPooled(cell)) target->SetMouseMode(mode);
    return 1;
}

int CSeparateWnd::GetWndMouseMode(int cell) {
    CPanelWnd* target = ActiveCell(cell);
    return target ? target->MouseMode() : 0;
}

// ---- pool and swap ----

void CSeparateWnd::ReserveWindows(int count) {
    if (count <= 0 || !m_widget) return;
    // Only shrinks the list, as min keeps it from growing; added cells wait in the pool for the
    // next split. With four cells in the layout, two pooled and a count of 3, one cell moves to
    // the pool and then all three pooled cells are destroyed.
    MoveCellsToLayout(std::min(count, ActiveCount()));
    // LayOut shows the zoomed cell, so a cell that has just gone to the pool must not remain the
    // zoomed one.
    if (m_zoomed && CellIndexOf(m_zoomed) < 0) m_zoomed = nullptr;
    while (GetWindowCount(TRUE) < count) m_pool.push_back(NewPooledCell());
    while (GetWindowCount(TRUE) > count && !m_pool.empty()) DestroyCell(m_pool.back());
    LayOut();
}

void CSeparateWnd::SwapWindows(int a, int b) {
    RelayoutHold hold(m_relayout);
    // Positions cover list and pool, so a cell on show can be exchanged for a spare one.
    const int total = GetWindowCount(TRUE);
    if (!hold.Held() || a == b || a < 0 || b < 0 || a >= total || b >= total) return;
    SwapCells(a, b);
}

// Does not check its arguments: both must be valid, different positions, and the caller holds the
// relayout counter.
void CSeparateWnd::SwapCells(int a, int b) {
    const int active = ActiveCount();
    // References to the vector slots, so the assignments below work alike for cells in the layout
    // and in the pool.
    CPanelWnd*& slotA = a < active ? m_active[a] : m_pool[a - active];
    CPanelWnd*& slotB = b < active ? m_active[b] : m_pool[b - active];
    CPanelWnd* cellA = slotA;
    CPanelWnd* cellB = slotB;
    // Fractions belong to the place, not the cell. Exchanging them as well keeps every place its
    // shape, so a large first place stays large and just shows the other cell.
    std::swap(cellA->fractions, cellB->fractions);
    slotA = cellB;
    slotB = cellA;
    // The zoom stays with the place and passes to the cell that arrives there, while the selection
    // stays with the cell it was on.
    if (m_zoomed == cellA) {
        m_zoomed = cellB;
    } else if (m_zoomed == cellB) {
        m_zoomed = cellA;
    }
    for (CPanelWnd* cell : {cellA, cellB}) {
        if (CellIndexOf(cell) < 0) cell->hide();
    }
    if (m_zoomed && CellIndexOf(m_zoomed) < 0) m_zoomed = nullptr;
    LayOut();
}

// ---- frames ----

void CSeparateWnd::RepaintFrames() {
    if (!m_widget) return;
    m_widget->update();
    for (CPanelWnd* cell : m_active) {
        // Split cells and the zoomed cell lie over areas where frame lines run, so updating the
        // layout window alone would leave old lines on them.
        if (!cell->SubWindows().empty() || cell == m_zoomed) cell->update();
        if (cell == m_zoomed) {
            for (CPanelWnd* sub : cell->SubWindows()) sub->update();
        }
    }
}

// Lists the coloured lines in layout window coordinates. They are painted in order, so later ones
// cover earlier ones: the selection goes over the plain frame and the flash over both.
std::vector<CSeparateWnd::FrameSegment> CSeparateWnd::FrameSegments() const {
    std::vector<FrameSegment> segments;
    if (!m_widget) return segments;
    const int w = m_widget->width();
    const int h = m_widget->height();
    const int b = kBorderWidth;
    auto outline = [&segments](const QRect& rect, COLORREF colour) {
        const OutlineLines lines = LinesOf(rect, b);
        for (const QRect& line : {lines.top, lines.left, lines.right, lines.bottom})
            segments.push_back(FrameSegment{line, colour});
    };
    // The sides of a sub-window that lie on its cell's outline.
    auto outerSides = [&segments, this](const CPanelWnd* sub, const QRect& cellOutline, COLORREF colour) {
        const QRect r(sub->mapTo(m_widget.data(), QPoint(0, 0)), sub->size());
        const CellFractions& f = sub->fractions;
        // Each strip reaches one border width past the sub-window at both ends so that the corners
        // close. With a border of 2, a sub-window at y 100 and 50 high gets a strip from 98 that
        // is 54 high.
        const int top = r.top() - b;
        const int height = r.height() + 2 * b;
        const int left = r.left() - b;
        const int width = r.width() + 2 * b;
        if (f.leftGap) segments.push_back(FrameSegment{QRect(cellOutline.left(), top, b, height), colour});
        // QRect::right() is the last column inside, hence the + 1: an outline of columns 0 to 99
        // with a border of 2 starts its right strip at 98.
        if (f.rightGap) segments.push_back(FrameSegment{QRect(cellOutline.right() + 1 - b, top, b, height), colour});
        if (f.topGap) segments.push_back(FrameSegment{QRect(left, cellOutline.top(), width, b), colour});
        if (f.bottomGap) segments.push_back(FrameSegment{QRect(left, cellOutline.bottom() + 1 - b, width, b), colour});
    };
    const QRect whole(0, 0, w, h);
    // A zoomed cell hides the others, so only the outline of the whole window counts and the
    // function returns before the per-cell part.
    if (m_zoomed) {
        const bool gridShown = !m_zoomed->SubWindows().empty() && !m_zoomed->ShownAlone();
        if (gridShown) {
            outline(whole, m_colours.frame);
            if (m_selected && m_selected->ParentCell() == m_zoomed) outerSides(m_selected, whole, m_colours.selection);
        } else {
            outline(whole, m_colours.selection);
        }
        if (m_flasher.ShowsFlash(m_zoomed)) outline(whole, kFlashColour);
        return segments;
    }
    if (m_selected) {
        CPanelWnd* parent = m_selected->ParentCell();
        CPanelWnd* cell = parent ? parent : m_selected;
        // A selected window whose cell is in the pool has no place in the layout and gets no
        // frame.
        if (CellIndexOf(cell) >= 0) {
            const QRect cellOutline = CellOutline(cell->fractions, w, h, b);
            // A sub-window shown alone fills its cell, so it gets the full outline instead of just
            // its outer sides.
            if (!parent || parent->ShownAlone() == m_selected) {
                outline(cellOutline, m_colours.selection);
            } else {
                outerSides(m_selected, cellOutline, m_colours.selection);
            }
        }
    }
    for (CPanelWnd* cell : m_active) {
        if (m_flasher.ShowsFlash(cell) && cell->isVisible())
            outline(CellOutline(cell->fractions, w, h, b), kFlashColour);
    }
    return segments;
}

// Lets the layout window or any widget inside it draw its share of the frames. Segments are
// shifted by the widget's origin: for a widget at (200, 100), a line starting there is drawn at
// (0, 0), and what falls outside is clipped.
void CSeparateWnd::PaintFramesOver(QPainter& painter, QWidget* widget) const {
    if (!m_widget) return;
    const QPoint origin = widget == m_widget ? QPoint(0, 0) : widget->mapTo(m_widget.data(), QPoint(0, 0));
    for (const FrameSegment& segment : FrameSegments())
        painter.fillRect(segment.rect.translated(-origin), ToQColor(segment.colour));
}

void CSeparateWnd::OnPaint(QPainter& painter) {
    // Everything the cells leave free is a frame line.
    painter.fillRect(m_widget->rect(), ToQColor(m_colours.frame));
    PaintFramesOver(painter, m_widget.data());
}

void CSeparateWnd::OnResize() { LayOut(); }

// ---- flashing ----

void CSeparateWnd::FlashWindowFrame(int cell) {
    CPanelWnd* target = ActiveCell(cell);
    if (!target || !m_flasher.Request(target)) return;
    RepaintFrames();
    // Starting a running QTimer restarts its interval, so it is left alone when another cell is
    // already flashing.
    if (m_flashTimer && !m_flashTimer->isActive()) m_flashTimer->start();
}

void CSeparateWnd::StepFlashing() {
    // Cells can drop out of the flasher between two ticks, when they are destroyed, so it may
    // already be empty here.
    if (m_flasher.Empty()) {
        if (m_flashTimer) m_flashTimer->stop();
        return;
    }
    m_flasher.Tick();
    // Repaints even after the final step; otherwise the last flash outline would stay on screen.
    RepaintFrames();
    if (m_flasher.Empty() && m_flashTimer) m_flashTimer->stop();
}

bool CSeparateWnd::IsFlashTimerRunning() const { return m_flashTimer && m_flashTimer->isActive(); }

// ---- drag and drop ----

int CSeparateWnd::DragTarget(CPanelWnd* window, const QPoint& global) {
    // While the button is held, Qt keeps sending mouse events to the widget that was pressed, so
    // during a drag the target comes from the cursor position and not from the receiving window.
    if (IsDragImageActive()) {
        const POINT screen{global.x(), global.y()};
        return HitTest(&screen);
    }
    return WindowIndexOf(window);
}

void CSeparateWnd::DragPress(CPanelWnd* window) {
    const int index = WindowIndexOf(window);
    if (index < 0 || index >= ActiveCount()) return;
    // Only an answer of exactly 1 allows the drag. The press just remembers the source; the
    // picture appears with the first valid move.
    if (SendNotice(window, PWN_DRAG_QUERY) == 1) m_dragSource = index;
}

void CSeparateWnd::DragMove(CPanelWnd* window, const QPoint& global) {
    if (m_dragSource < 0) return;
    const int target = DragTarget(window, global);
    if (target < 0 || target >= ActiveCount()) return;
    SetHandCursor(true);
    // The first move creates the picture and later ones shift it, so the source is grabbed once
    // per drag.
    if (m_dragThumbnail) {
        m_dragThumbnail->MoveTo(global);
    } else {
        StartDragImage(global);
    }
}

void CSeparateWnd::DragRelease(CPanelWnd* window, const QPoint& global) {
    const int target = DragTarget(window, global);
    // Released over no valid target: picture, source and cursor are all reset and no notice is
    // sent.
    if (target < 0 || target >= ActiveCount()) {
        EndDragImage();
        m_dragSource = -1;
        SetHandCursor(false);
        return;
    }
    if (m_dragSource < 0) return;
    EndDragImage();
    // The source is copied and the drag state cleared before any notice goes out, so a handler
    // finds no drag still in progress.
    const int source = m_dragSource;
    m_dragSource = -1;
    SetHandCursor(false);
    int sourceCell = -1;
    int targetCell = -1;
    FromWindowIndex(source, &sourceCell, nullptr);
    FromWindowIndex(target, &targetCell, nullptr);
    // The zoomed cell cannot be dragged away from its place.
    if (sourceCell < 0 || targetCell < 0 || m_active[sourceCell] == m_zoomed) return;
    if (target == source) return;
    CPanelWnd* targetWindow = WindowAt(target);
    if (!targetWindow || targetWindow->MouseMode() != 0) return;
    // Any answer other than 0 refuses the drop.
    if (SendNotice(targetWindow, PWN_DROP_QUERY) != 0) return;
    // A drop between sub-windows of one cell ends after the owner has been asked, because only
    // whole cells change places.
    if (sourceCell == targetCell) return;
    // Held through the notice too, so its handler cannot relayout under the swap.
    RelayoutHold hold(m_relayout);
    if (!hold.Held()) return;
    SwapCells(targetCell, sourceCell);
    // After the swap the source place holds the former target cell, and the notice is sent for
    // that one. Dragging cell 0 onto cell 2 in an unsplit layout reports index 0 in the low half
    // and 2 in the high half.
    SendSwapNotice(m_active[sourceCell], targetCell);
}

void CSeparateWnd::StartDragImage(const QPoint& global) {
    // The source was kept as an index, so it is looked up again and may no longer exist.
    CPanelWnd* source = WindowAt(m_dragSource);
    if (!source) return;
    // Prefers the video surface alone, without the strips; a window with no surface is grabbed
    // whole.
    QWidget* surface = source->Surface() ? static_cast<QWidget*>(source->Surface()) : source;
    const QSize size = CDragThumbnail::SizeFor(surface->size());
    if (size.isEmpty()) return;
    // SizeFor has already settled the final size, so the scaling fills it exactly.
    const QImage picture = surface->grab().toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_dragThumbnail = std::make_unique<CDragThumbnail>(picture, global);
}

void CSeparateWnd::EndDragImage() { m_dragThumbnail.reset(); }

void CSeparateWnd::SetHandCursor(bool on) {
    // Qt keeps override cursors on a stack, and every set needs one restore. The flag makes sure
    // that repeated moves push a single cursor.
    if (on == m_handCursor) return;
    m_handCursor = on;
    if (on) {
        QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

// ---- going away ----

void CSeparateWnd::OnWidgetDestroyed() {
    // Also reached when the parent widget deletes the layout window, so nothing here may rely on
    // this object's own destructor having started.
    m_destroying = true;
    m_flasher.Disable();
    if (m_flashTimer) m_flashTimer->stop();
    EndDragImage();
    m_dragSource = -1;
    // The override cursor applies to the whole application and would outlast the window if a drag
    // were cut off here.
    SetHandCursor(false);
    // Comes last, once timer, drag and cursor are settled, because going cells can still send
    // notices.
    DestroyAllCells();
}
