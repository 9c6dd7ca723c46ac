/*
 * Replaces the native look and mouse handling of a QScrollBar with pictures and a hand-kept track.
 * RefreshState copies lengths and the zero-based value into m_track, whose hit test, drag and
 * thumb position the mouse and paint methods then use. A press merely records the piece and arms
 * the timer; steps come from the repeat timer and from the release, through Step. Step moves the
 * bar's own value when it has an owner list, and otherwise leaves the scrolling to the parent's
 * message handler.
 */
#include "controls/CZSkinScrollBar.h"

#include "controls/SkinImage.h"
#include "palette/Palette.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kRepeatDelayMs = 250;
constexpr int kRepeatMs = 50;
constexpr int kDefaultThickness = 16;
}  // namespace

CZSkinScrollBar::CZSkinScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    if (orientation == Qt::Horizontal)
        SetImages("realtime\\cu_hscroll_channel.png", "realtime\\cu_hscroll_left.png", "realtime\\cu_hscroll_thumb.png",
                  "realtime\\cu_hscroll_right.png");
    else
        SetImages("realtime\\cu_vscroll_channel.png", "realtime\\cu_vscroll_up.png", "realtime\\cu_vscroll_thumb.png",
                  "realtime\\cu_vscroll_down.png");
    m_repeatDelay.setTimerType(Qt::PreciseTimer);
    m_repeat.setTimerType(Qt::PreciseTimer);
    m_repeatDelay.setSingleShot(true);
    m_repeatDelay.setInterval(kRepeatDelayMs);
    m_repeat.setInterval(kRepeatMs);
    connect(&m_repeatDelay, &QTimer::timeout, this, [this] { OnRepeatDelay(); });
    connect(&m_repeat, &QTimer::timeout, this, [this] { OnRepeat(); });
}

CZSkinScrollBar::~CZSkinScrollBar() = default;

// The list itself is not called from here: a non-null owner makes Step act on the bar's own value
// instead of messaging the parent.
void CZSkinScrollBar::SetOwnerList(CZListCtrl* list) {
    m_owner = list;
    UpdateThumb();
}

void CZSkinScrollBar::SetImages(const std::string& channel, const std::string& firstArrow, const std::string& thumb,
                                const std::string& secondArrow) {
    LoadSkinImage(channel, m_channel);
    LoadSkinImage(firstArrow, m_firstArrow);
    LoadSkinImage(thumb, m_thumb);
    LoadSkinImage(secondArrow, m_secondArrow);
    updateGeometry();
    UpdateThumb();
}

int CZSkinScrollBar::Thickness() const {
    int thickness = 0;
    for (const QImage* picture : {&m_channel, &m_firstArrow, &m_thumb, &m_secondArrow})
        thickness = std::max(thickness, orientation() == Qt::Horizontal ? picture->height() : picture->width());
    // A null QImage measures 0, so the default counts when no picture has loaded.
    return thickness > 0 ? thickness : kDefaultThickness;
}

QSize CZSkinScrollBar::sizeHint() const {
    const int along = 100;
    return orientation() == Qt::Horizontal ? QSize(along, Thickness()) : QSize(Thickness(), along);
}

int CZSkinScrollBar::Along(const QPoint& point) const {
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

void CZSkinScrollBar::RefreshState() {
    const bool horizontal = orientation() == Qt::Horizontal;
    auto length = [horizontal](const QImage& picture) { return horizontal ? picture.width() : picture.height(); };
    m_track.barLength = horizontal ? width() : height();
    m_track.firstArrowLength = length(m_firstArrow);
    m_track.thumbLength = length(m_thumb);
    m_track.secondArrowLength = length(m_secondArrow);
    // The track counts from zero: a range of 10 to 50 with value 25 gives position 15 and limit
    // 40.
    m_track.position = value() - minimum();
    m_track.limit = maximum() - minimum();
}

void CZSkinScrollBar::UpdateThumb() {
    RefreshState();
    m_track.UpdateThumb();
    update();
}

void CZSkinScrollBar::Step(WPARAM code) {
    if (m_owner) {
        static const SliderAction actions[] = {SliderSingleStepSub, SliderSingleStepAdd, SliderPageStepSub,
                                               SliderPageStepAdd};
        // The code is the array index, so the order has to match the Win32 values SB_LINEUP 0,
        // SB_LINEDOWN 1, SB_PAGEUP 2 and SB_PAGEDOWN 3; other codes are outside the array.
        triggerAction(actions[code]);
    } else if (QWidget* parent = parentWidget()) {
        SendMessage(WindowHandle(parent), orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL, code, 0);
    }
    // Needed after the message too, as the parent's handler may have changed the value or range.
    UpdateThumb();
}

void CZSkinScrollBar::OnRepeatDelay() {
    // Starting the timer gives no step yet. Held from 0 ms, an arrow steps at about 300, 350 and
    // 400 ms; let go over it at 420 ms, it adds one more, four in all.
    if (m_firstPressed || m_secondPressed) m_repeat.start();
}

void CZSkinScrollBar::OnRepeat() {
    if (m_firstPressed)
        Step(SB_LINEUP);
    else if (m_secondPressed)
        Step(SB_LINEDOWN);
    else
        m_repeat.stop();
}

void CZSkinScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    RefreshState();
    switch (m_track.HitTest(Along(event->position().toPoint()))) {
    case SkinScrollTrack::Piece::FirstArrow:
        m_firstPressed = true;
        m_repeatDelay.start();
        break;
    case SkinScrollTrack::Piece::SecondArrow:
        m_secondPressed = true;
        m_repeatDelay.start();
        break;
    case SkinScrollTrack::Piece::Thumb:
        m_thumbPressed = true;
        setSliderDown(true);
        break;
    case SkinScrollTrack::Piece::Channel:
        break;
    }
    event->accept();
}

void CZSkinScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_thumbPressed) {
        RefreshState();
        const int wanted = m_track.DragTo(Along(event->position().toPoint()));
        // setValue runs listeners that may resize the bar and so reach UpdateThumb, which does not
        // look at m_thumbPressed; the dragged position is kept here and put back afterwards.
        const int thumbPos = m_track.thumbPos;
        if (wanted != m_track.position) setValue(minimum() + wanted);
        // The thumb stays under the pointer while it is held.
        m_track.thumbPos = thumbPos;
        update();
    }
    event->accept();
}

void CZSkinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Remembered because UpdateThumb below puts the thumb back at the place of its value, which
    // can leave the pointer over bare channel; without the flag the end of a drag could add a page
    // step.
    const bool thumbWasPressed = m_thumbPressed;
    m_thumbPressed = false;
    setSliderDown(false);
    UpdateThumb();
    m_repeatDelay.stop();
    m_repeat.stop();
    const int along = Along(event->position().toPoint());
    const bool inside = rect().contains(event->position().toPoint());
    // A release outside counts as Channel, and the test of inside below then rules out a page
    // step. With the thumb at 40, a release on the channel at 90 pages down and one at 25 pages
    // up.
    const SkinScrollTrack::Piece piece = inside ? m_track.HitTest(along) : SkinScrollTrack::Piece::Channel;
    m_firstPressed = false;
    m_secondPressed = false;
    if (piece == SkinScrollTrack::Piece::FirstArrow)
        Step(SB_LINEUP);
    else if (piece == SkinScrollTrack::Piece::SecondArrow)
        Step(SB_LINEDOWN);
    else if (piece == SkinScrollTrack::Piece::Channel && !thumbWasPressed && inside)
        Step(along > m_track.thumbPos ? SB_PAGEDOWN : SB_PAGEUP);
    event->accept();
}

void CZSkinScrollBar::resizeEvent(QResizeEvent* event) {
    QScrollBar::resizeEvent(event);
    UpdateThumb();
}

void CZSkinScrollBar::sliderChange(SliderChange change) {
    QScrollBar::sliderChange(change);
    // Scrolling the list does by itself (keys, wheel) moves the thumb too;
    // a held thumb stays under the pointer.
    if (!m_thumbPressed) UpdateThumb();
}

void CZSkinScrollBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Palette::kTrackFace));
    if (!m_channel.isNull()) painter.drawImage(rect(), m_channel);
    const bool horizontal = orientation() == Qt::Horizontal;
    auto at = [horizontal](int along) { return horizontal ? QPoint(along, 0) : QPoint(0, along); };
    painter.drawImage(at(0), m_firstArrow);
    const int secondLength = horizontal ? m_secondArrow.width() : m_secondArrow.height();
    // Ends flush with the bar: a 17 pixel arrow in a bar of 200 starts at 183.
    painter.drawImage(at(m_track.barLength - secondLength), m_secondArrow);
    if (m_track.ThumbShown()) painter.drawImage(at(m_track.thumbPos), m_thumb);
}
