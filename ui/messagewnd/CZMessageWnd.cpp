/*
 * Runs one shared, reference-counted notice window that appears, stays for its display time and
 * goes away again. Acquire finds or creates the object and Create makes its window and starts the
 * timer. ShowNow sets a direction and marks an animation as running; OnTick then takes one step
 * per tick and starts the hiding when the countdown has run out. Mouse events from the widget stop
 * the countdown or start it afresh. Window work is done on the user-interface thread: other
 * threads either have it run there and use the result, or post it and go on.
 */
#include "messagewnd/CZMessageWnd.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>

#include <mutex>

#include "common/StringUtil.h"
#include "controls/SkinImage.h"
#include "messagewnd/FolderOpener.h"
#include "platform/Clock.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/WindowHandle.h"

namespace {

// Guards g_instance and the changes to its reference count, which Acquire and Release may make
// from different threads.
std::mutex g_instanceMutex;
CZMessageWnd* g_instance = nullptr;

// RECT's right and bottom lie just outside the area, so the plain differences are width and
// height: {0, 0, 300, 200} gives 300 x 200.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window: paints through its object and passes the mouse on. It is never
// activated, and a show or hide from the system counts only while the notice
// is meant to be shown.
class CMessageWndWidget : public QWidget {
public:
    CMessageWndWidget(CZMessageWnd& owner, QWidget* parent)
        : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint),
          m_owner(owner) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        // Without tracking, moves would arrive only with a button held, and the close picture and
        // link could not react to the pointer.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The mask depends on the size. It is built at the first paint and again after each
        // resize, which clears the flag.
        if (!m_regionSet) {
            // Rounded corners, as an ellipse of 10 x 6 at each.
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 5, 3);
            setMask(QRegion(path.toFillPolygon().toPolygon()));
            m_regionSet = true;
        }
        QPainter painter(this);
        m_owner.Paint(painter);
    }
    void mouseMoveEvent(QMouseEvent* event) override { m_owner.OnMouseMove(event->position().toPoint()); }
    void enterEvent(QEnterEvent*) override { m_owner.OnHover(); }
    void leaveEvent(QEvent*) override { m_owner.OnLeave(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_owner.OnButtonUp(event->position().toPoint());
    }
    void resizeEvent(QResizeEvent*) override { m_regionSet = false; }

private:
    CZMessageWnd& m_owner;
    bool m_regionSet = false;
};

}  // namespace

// Only loads the pictures and sets up the timer. It does not tick until Create has made a window.
CZMessageWnd::CZMessageWnd(IClock& clock) : m_clock(clock) {
    LoadSkinImage("realtime\\cu_message_wnd.png", m_background);
    LoadSkinImage("realtime\\cu_title_close.jpg", m_close);
    LoadSkinImage("realtime\\cu_sel_title_close.jpg", m_closeHot);
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTick(); });
}

CZMessageWnd::~CZMessageWnd() {
    m_timer.stop();
    delete m_window.data();
}

// Takes no reference, so the pointer is good only while some holder has not yet called Release.
CZMessageWnd* CZMessageWnd::Instance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_instance;
}

// Returns the one instance with a reference for the caller, to be given back with Release. If it
// already exists, owner and clock are ignored.
IZMessageWnd* CZMessageWnd::Acquire(HWND owner, IClock& clock) {
    {
        // The block gives the lock up before the call below. Waiting for the user-interface thread
        // with the lock held would deadlock, as that thread takes the same mutex.
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        if (g_instance) {
            ++g_instance->m_refCount;
            return g_instance;
        }
    }
    return RunOnUiThread([&]() -> IZMessageWnd* {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        // Asked again, because another thread may have created the instance after the first check
        // gave up the lock.
        if (g_instance) {
            ++g_instance->m_refCount;
            return g_instance;
        }
        auto* created = new (std::nothrow) CZMessageWnd(clock);  // deleted by its last Release
        if (!created) return nullptr;
        g_instance = created;
        // With an owner the notice is set up ready to show; without one the caller makes these
        // calls. The mutex is still held here and is not recursive, so none of them may lock it.
        if (owner) {
            created->SetOwner(owner);
            created->SetAnimMode(1);
            created->Create(3000);
            // SetPosition uses the background picture's width and height instead of these when
            // that picture was loaded.
            const RECT standard{0, 0, 300, 200};
            created->SetPosition(&standard, 9, 0);
        }
        return created;
    });
}

// ---------------------------------------------------------------- interface

void CZMessageWnd::SetOwner(HWND owner) { m_owner = owner; }

// Returns 1 when it made the window and 0 when there already was one, which then keeps its display
// time. The time is ms plus 2000, with 0 read as 3000: Create(0) gives 5000 and Create(1000) gives
// 3000.
int CZMessageWnd::Create(int ms) {
    return RunOnUiThread([&]() -> int {
        if (m_window) return 0;
        QWidget* owner = WidgetFromHandle(m_owner);
        m_window = new CMessageWndWidget(*this, owner ? owner->window() : nullptr);  // deleted with this object
        // Zero size marks a window that has not been placed yet; HideAtOnce returns early for it.
        m_window->setGeometry(0, 0, 0, 0);
        // Kept separately so that Show can test for a window from a worker thread without waiting.
        m_handle = WindowHandle(m_window.data());
        m_displayTime = (ms == 0 ? 3000 : ms) + 2000;
        m_timer.start();
        PremultiplyAlpha(m_background);
        return 1;
    });
}

// Can be called from any thread. Each call hides the notice, even when other holders remain; the
// last one also deletes the object, so the caller must not use its pointer afterwards.
void CZMessageWnd::Release() {
    // On the user-interface thread, in order with every call posted before it.
    auto release = [this] {
        HideAtOnce();
        bool last = false;
        {
            // The count and g_instance change under one lock, so Acquire cannot hand out an object
            // that is about to go. The deletion waits until the lock has been released.
            std::lock_guard<std::mutex> lock(g_instanceMutex);
            last = --m_refCount == 0;
            if (last && g_instance == this) g_instance = nullptr;
        }
        if (last) delete this;
    };
    if (IsUiThread()) {
        release();
    } else {
        PostToUiThread(release);
    }
}

void CZMessageWnd::Hide() {
    RunOnUiThread([&] { HideAtOnce(); });
}

HWND CZMessageWnd::GetHwnd() {
    return RunOnUiThread([&]() -> HWND { return WindowHandle(m_window.data()); });
}

RECT CZMessageWnd::CurrentWorkArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Built from left plus width because QRect's right() is one less than that. Without a screen
    // the area is empty.
    return RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

bool CZMessageWnd::WorkAreaChanged() const { return !SameRect(CurrentWorkArea(), m_workArea); }

// With keep 0 the placement code and rectangle are also stored, for ApplyStoredPosition to use
// when the work area changes. A null rectangle changes nothing.
void CZMessageWnd::SetPosition(const RECT* rect, int placement, int keep) {
    RunOnUiThread([&] {
        if (!rect) return;
        m_workArea = CurrentWorkArea();
        const int width = m_background.isNull() ? rect->right - rect->left : m_background.width();
        const int height = m_background.isNull() ? rect->bottom - rect->top : m_background.height();
        MessagePlacement computed{};
        // If no placement can be computed the previous one stays in force, though the request is
        // still stored below.
        if (ComputeMessagePlacement(m_workArea, *rect, width, height, placement, computed)) {
            m_placement = computed;
            // Placements 0 and 1 turn sliding into mode 2. SetAnimMode does not leave mode 2, so
            // this lasts for the life of the object.
            if ((placement == 0 || placement == 1) && m_animMode == 1) m_animMode = 2;
        }
        if (keep == 0) {
            m_placementCode = placement;
            m_callerRect = *rect;
        }
    });
}

void CZMessageWnd::ApplyStoredPosition() {
    // Keep is 1, so the stored request survives and can be applied again after the next change of
    // the work area.
    const RECT stored = m_callerRect;
    SetPosition(&stored, m_placementCode, 1);
}

void CZMessageWnd::SetWindowText(const wchar_t* text) {
    const QString title = QString::fromWCharArray(text ? text : L"");
    RunOnUiThread([&] {
        if (m_window) m_window->setWindowTitle(title);
    });
}

void CZMessageWnd::SetAnimMode(int mode) {
    RunOnUiThread([&] {
        if (m_animMode != 2) m_animMode = mode;
    });
}

void CZMessageWnd::SetColors(COLORREF text, COLORREF second, COLORREF third) {
    auto apply = [this, text, second, third] {
        m_textColour = text;
        m_colour2 = second;
        m_colour3 = third;
    };
    if (IsUiThread()) {
        apply();
    } else {
        m_ui.Post(apply);  // no answer is read: the worker goes on at once
    }
}

void CZMessageWnd::SetMessage(const wchar_t* title, const wchar_t* text, int link, const wchar_t* path) {
    // The strings are copied into the function, as a posted call may run after the caller's
    // buffers are gone. Null becomes an empty string.
    auto apply = [this, title = std::wstring(title ? title : L""), text = std::wstring(text ? text : L""), link,
                  path = WideToUtf8(path ? path : L"")] {
        m_title = title;
        m_text = text;
        m_isLink = link != 0;
        m_linkPath = path;
        if (m_window) {
            // Assistive tools read the notice by its title and text.
            m_window->setAccessibleName(QString::fromStdWString(title));
            m_window->setAccessibleDescription(QString::fromStdWString(text));
            m_window->update();
            // Makes the next slide-in step repaint at once, so the new text moves in with the
            // window.
            m_redrawPending = true;
        }
    };
    if (IsUiThread()) {
        apply();
    } else {
        m_ui.Post(apply);
    }
}

int CZMessageWnd::Show(int show) {
    if (IsUiThread()) {
        ShowNow(show);
        return m_window ? 1 : 0;
    }
    // From a worker: the window is changed on its own thread; the answer is
    // whether there is a window, which needs no waiting.
    const int exists = IsWindow(m_handle.load()) ? 1 : 0;
    m_ui.Post([this, show] { ShowNow(show); });
    return exists;
}

// Counts ms from now, for this showing. With 5000 stored, Restart(8000) counts 8000; the next
// ShowNow that shows the notice puts 5000 back.
void CZMessageWnd::Restart(int ms) {
    RunOnUiThread([&] {
        m_savedDisplayTime = m_displayTime;
        m_displayTime = ms;
        m_remaining = ms;
        m_startTick = m_clock.TickMs();
        m_restartPending = true;
    });
}

// ---------------------------------------------------------------- showing and hiding

bool CZMessageWnd::OwnerMinimised() const {
    QWidget* owner = WidgetFromHandle(m_owner);
    return owner && owner->window()->isMinimized();
}

void CZMessageWnd::MoveTo(const RECT& rect) {
    if (m_window) m_window->setGeometry(ToQRect(rect));
}

// Ends both animations and disarms the countdown, so the timer finds nothing to do until the next
// show. Calling it twice does no more than calling it once.
void CZMessageWnd::HideAtOnce() {
    if (!m_window || m_window->width() <= 0 || m_window->height() <= 0) return;
    m_slideState = kIdle;
    m_delayState = kIdle;
    m_countdownArmed = false;
    MoveTo(m_placement.hidden);
    m_window->hide();
    m_shown = false;
}

// Showing or hiding happens at once in mode 0. In the other modes this sets direction, step and
// state, and OnTick does the rest.
void CZMessageWnd::ShowNow(int show) {
    if (!m_window) return;
    if (!show) {
        switch (m_animMode) {
        case 0:
            HideAtOnce();
            break;
        case 1:
            m_direction = 0;
            m_opacity = 255;
            // A slide that is still running turns round where it is: hidden at step 4, it goes on
            // with 3, 2, 1, 0. Only an idle one starts from the full position.
            if (m_slideState == kIdle) m_step = kSteps;
            m_slideState = kRunning;
            break;
        default:
            m_direction = 0;
            m_opacity = 255;
            m_step = kSteps;
            m_delayState = kRunning;
            break;
        }
        return;
    }
    if (WorkAreaChanged()) ApplyStoredPosition();
    m_shown = true;
    if (!OwnerMinimised()) m_window->show();
    const uint32_t now = m_clock.TickMs();
    // Comes before the countdown is set, so that m_remaining below gets the restored time.
    if (m_restartPending) {
        m_restartPending = false;
        m_startTick = now;
        m_displayTime = m_savedDisplayTime;
    }
    // While the mouse is on the notice the countdown stays stopped, even if it is shown again.
    if (!m_tracking) {
        m_startTick = now;
        m_remaining = m_displayTime;
    }
    if (!m_countdownArmed) {
        m_overClose = false;
        m_countdownArmed = true;
    }
    switch (m_animMode) {
    case 0:
        MoveTo(m_placement.target);
        m_window->show();
        break;
    case 1:
        m_direction = 1;
        m_opacity = 255;
        // Placed at the start only when idle; otherwise the notice would jump back while it is
        // already sliding.
        if (m_slideState == kIdle) {
            m_step = 0;
            MoveTo(SlideRect(m_workArea, m_placement.target, m_placementCode, 0, kSteps));
        }
        m_slideState = kRunning;
        break;
    default:
        m_direction = 1;
        m_opacity = 0;
        m_step = 0;
        MoveTo(m_placement.target);
        m_window->show();
        m_delayState = kRunning;
        break;
    }
}

void CZMessageWnd::OnTick() {
    if (!m_window) return;
    const uint32_t now = m_clock.TickMs();
    // A negative m_remaining means that no countdown is running, and it must be ruled out before
    // the cast, which would make it a huge number. Started at tick 1000 with 5000 left, the notice
    // begins to go at tick 6000. Setting -1 then keeps this from firing on each later tick.
    if (m_countdownArmed && m_remaining >= 0 && TickDiff(now, m_startTick) >= static_cast<uint32_t>(m_remaining)) {
        m_startTick = now;
        m_remaining = -1;
        ShowNow(0);
    }
    if (m_slideState != kRunning && m_delayState != kRunning) return;
    // The work area may change in the middle of a slide, so the target is computed again before
    // the step is taken.
    if (WorkAreaChanged()) ApplyStoredPosition();
    if (m_slideState == kRunning) {
        if (m_direction == 1) {
            if (m_step < kSteps) ++m_step;
            MoveTo(SlideRect(m_workArea, m_placement.target, m_placementCode, m_step, kSteps));
            if (m_redrawPending) {
                m_window->repaint();
                m_redrawPending = false;
            }
            if (m_step == kSteps) {
                // The last step ends on the exact target, whatever SlideRect gives for it.
                MoveTo(m_placement.target);
                m_slideState = kFinished;
            }
        } else {
            if (m_step > 0) --m_step;
            MoveTo(SlideRect(m_workArea, m_placement.target, m_placementCode, m_step, kSteps));
            if (m_step == 0) HideAtOnce();
        }
    } else if (m_delayState == kRunning) {
        if (m_direction == 1) {
            if (m_step < kSteps) ++m_step;
            // Multiplied first: the integer division m_step / kSteps alone would give 0 up to the
            // last step.
            m_opacity = m_step * 255 / kSteps;
            if (m_step == kSteps) {
                m_opacity = 255;
                m_delayState = kFinished;
            }
        } else {
            if (m_step > 0) --m_step;
            m_opacity = m_step * 255 / kSteps;
            if (m_step == 0) {
                MoveTo(m_placement.hidden);
                m_window->hide();
                m_shown = false;
                m_slideState = m_delayState = kIdle;
                m_countdownArmed = false;
            }
        }
    }
}

// ---------------------------------------------------------------- painting and mouse

QRect CZMessageWnd::CloseRect() const {
    const int width = m_window ? m_window->width() : 0;
    // Ten pixels from the right edge and 3 from the top: in a window 300 wide, a picture of 22
    // begins at x = 268. Painting and clicks both use this rectangle.
    return QRect(width - m_close.width() - 10, 3, m_close.width(), m_close.height());
}

QRect CZMessageWnd::TextRect() const {
    const QRect client = m_window ? m_window->rect() : QRect();
    // For a window of 300 x 200 this is 250 x 80 pixels starting at (25, 100). It is also the area
    // in which a link reacts to the mouse.
    return client.adjusted(25, 100, -25, -20);
}

void CZMessageWnd::Paint(QPainter& painter) {
    if (!m_window) return;
    // The notice is put together in a picture that starts out transparent and is then drawn in one
    // go.
    QImage picture(m_window->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter compose(&picture);
        if (!m_background.isNull()) compose.drawImage(0, 0, m_background);
        const QImage& close = m_overClose && !m_closeHot.isNull() ? m_closeHot : m_close;
        if (!close.isNull()) compose.drawImage(CloseRect().topLeft(), close);
        // The title is drawn only together with a text; a title alone leaves the background bare.
        if (!m_text.empty()) {
            if (!m_title.empty()) {
                QFont titleFont("宋体");
                titleFont.setPixelSize(18);
                titleFont.setBold(true);
                compose.setFont(titleFont);
                compose.setPen(ToQColor(m_titleColour));
                // A QRect made from two points includes both of them, so this one is 181 x 19
                // pixels. Longer titles run on past it, as clipping is off.
                compose.drawText(QRect(QPoint(60, 52), QPoint(240, 70)), Qt::TextWordWrap | Qt::TextDontClip,
                                 QString::fromStdWString(m_title));
            }
            QFont textFont("宋体");
            textFont.setPixelSize(12);
            textFont.setUnderline(m_isLink);
            compose.setFont(textFont);
            compose.setPen(ToQColor(m_isLink && m_overText ? m_linkColour : m_textColour));
            compose.drawText(TextRect(), Qt::TextWordWrap | Qt::TextDontClip, QString::fromStdWString(m_text));
        }
    }
    painter.drawImage(0, 0, picture);
}

void CZMessageWnd::OnMouseMove(const QPoint& pos) {
    const bool overClose = CloseRect().contains(pos);
    // Repaints only when the pointer crosses the edge, not on each move.
    if (overClose != m_overClose) {
        m_overClose = overClose;
        if (m_window) m_window->repaint(CloseRect());
    }
    const bool overText = TextRect().contains(pos);
    if (overText != m_overText) {
        m_overText = overText;
        if (m_isLink && m_window) m_window->repaint(TextRect());
    }
    // A move without an enter event before it also counts as the mouse resting on the notice.
    if (!m_tracking) OnHover();
    if (m_window) m_window->setCursor(m_isLink && m_overText ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CZMessageWnd::OnHover() {
    // The notice stays while the mouse rests on it; a slide-out turns back.
    m_tracking = true;
    m_startTick = m_clock.TickMs();
    m_remaining = -1;
    // OnTick then counts upwards again: a slide-out that had reached step 3 goes on with 4.
    m_direction = 1;
}

void CZMessageWnd::OnLeave() {
    m_tracking = false;
    m_overText = false;
    m_startTick = m_clock.TickMs();
    // The full display time starts again, not what was left when the mouse came.
    m_remaining = m_displayTime;
}

void CZMessageWnd::OnButtonUp(const QPoint& pos) {
    // Checked before the link, so a click on the close picture does not open a folder as well.
    if (CloseRect().contains(pos)) {
        HideAtOnce();
        return;
    }
    if (m_isLink && TextRect().contains(pos) && !m_linkPath.empty()) OpenFolderOfPath(m_linkPath);
}
