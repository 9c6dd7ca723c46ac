/*
 * Shows a value as a thumb picture on a background picture and lets the user change it by dragging
 * the thumb or clicking the track. The numbers are held in m_track; this class feeds it the client
 * size and the thumb's rectangle, then moves the child thumb to match. Drags arrive from the thumb
 * through MoveThumb and OnThumbReleased, clicks through mousePressEvent, and the parent hears of
 * both by WM_NOTIFY. A shared background and the fill picture stay the caller's and must outlive
 * their use here.
 */
#include "controls/CZImgSliderCtrl.h"

#include "controls/CToolTipCtrl.h"
#include "controls/CZThumbButton.h"
#include "controls/SkinImage.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"

#include <QMouseEvent>
#include <QPainter>

#include <cwchar>

CZImgSliderCtrl::CZImgSliderCtrl(QWidget* parent) : QWidget(parent), m_thumb(new CZThumbButton(this)) {
    SetDlgCtrlID(m_thumb, kThumbId);
    m_thumb->setGeometry(0, 0, 0, 0);
    m_thumb->show();
    setCursor(Qt::PointingHandCursor);
}

CZImgSliderCtrl::~CZImgSliderCtrl() = default;

BOOL CZImgSliderCtrl::Create(DWORD style, const RECT& rect, QWidget* parent, UINT id) {
    // setParent hides the widget, so visibility is settled at the end of the method from
    // WS_VISIBLE.
    if (parent && parentWidget() != parent) setParent(parent);
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    SetDlgCtrlID(this, static_cast<int>(id));
    // A background set earlier overrides the rectangle's size: a 100 by 20 rectangle with a 120 by
    // 16 picture gives a slider of 120 by 16 at the same corner.
    SizeToBackground();
    UpdateAvailablePixel();
    PlaceThumb();
    setVisible((style & WS_VISIBLE) != 0);
    return TRUE;
}

const QImage* CZImgSliderCtrl::CurrentBackground() const {
    // The shared picture wins over the slider's own; each background setter clears the other's
    // picture, so at most one is set.
    if (m_sharedBk) return m_sharedBk;
    return m_ownBk.isNull() ? nullptr : &m_ownBk;
}

void CZImgSliderCtrl::SizeToBackground() {
    if (const QImage* background = CurrentBackground()) resize(background->size());
    update();
}

void CZImgSliderCtrl::SetBkImage(const char* name) {
    m_sharedBk = nullptr;
    m_ownBk = QImage();
    if (name) LoadSkinImagePremultiplied(name, m_ownBk);
    SizeToBackground();
}

void CZImgSliderCtrl::SetSharedBkImage(const QImage* picture) {
    m_ownBk = QImage();
    m_sharedBk = picture;
    SizeToBackground();
}

void CZImgSliderCtrl::SetThumbImages(const char* normal, const char* selected, int cropX, int cropY) {
    m_thumb->SetImages(normal, selected, cropX, cropY, true);
    PlaceThumb();
}

void CZImgSliderCtrl::SetSharedThumbImages(const QImage* normal, const QImage* selected, int cropX, int cropY) {
    m_thumb->SetSharedImages(normal, selected, cropX, cropY, true);
    PlaceThumb();
}

void CZImgSliderCtrl::SetThumbToolTip(CToolTipCtrl* toolTip) {
    m_thumb->SetToolTip(toolTip, nullptr);  // the text is asked for each time
}

int CZImgSliderCtrl::GetBkWidth() const {
    const QImage* background = CurrentBackground();
    return background ? background->width() : 0;
}

int CZImgSliderCtrl::GetBkHeight() const {
    const QImage* background = CurrentBackground();
    return background ? background->height() : 0;
}

void CZImgSliderCtrl::SetRange(int minimum, int maximum) {
    m_track.minimum = minimum;
    m_track.maximum = maximum;
}

void CZImgSliderCtrl::GetRange(int* minimum, int* maximum) const {
    if (minimum) *minimum = m_track.minimum;
    if (maximum) *maximum = m_track.maximum;
}

void CZImgSliderCtrl::SetPos(int position) {
    // No notification goes out, so the parent may set the position from inside its own handler
    // without starting a loop.
    m_track.SetPos(position);
    PlaceThumb();
}

int CZImgSliderCtrl::SetPageStep(int step) {
    const int previous = m_track.pageStep;
    m_track.pageStep = step;
    return previous;
}

void CZImgSliderCtrl::SetAvailablePos(int limit) {
    m_track.SetAvailable(limit);
    UpdateAvailablePixel();
}

void CZImgSliderCtrl::SetFillImage(const QImage* picture) {
    m_fill = picture;
    update();
}

void CZImgSliderCtrl::SetBkColor(COLORREF colour) {
    m_bkColour = colour;
    // A separate flag is needed because 0 is itself a colour, black.
    m_bkColourOn = true;
    update();
}

void CZImgSliderCtrl::SetHorizontal(BOOL horizontal) { m_track.horizontal = horizontal != FALSE; }

void CZImgSliderCtrl::SetTrackMargin(int pixels) {
    m_track.margin = pixels;
    PlaceThumb();
}

void CZImgSliderCtrl::SetThumbOffset(int pixels) {
    m_track.offset = pixels;
    PlaceThumb();
}

void CZImgSliderCtrl::EnableSlider(BOOL show) {
    m_thumb->setVisible(show != FALSE);
    setEnabled(show != FALSE);
}

ImgSliderTrack::Box CZImgSliderCtrl::ClientBox() const { return ImgSliderTrack::Box{0, 0, width(), height()}; }

RECT CZImgSliderCtrl::ThumbRect() const {
    const QRect g = m_thumb->geometry();
    // The right and bottom edges are exclusive, unlike QRect's: left 10 and width 12 give right
    // 22, where QRect::right() is 21.
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CZImgSliderCtrl::PlaceThumb() {
    const RECT r = m_track.ThumbRect(ClientBox(), m_thumb->width(), m_thumb->height());
    m_thumb->move(r.left, r.top);
    m_thumb->update();
}

void CZImgSliderCtrl::UpdateAvailablePixel() {
    m_track.UpdateAvailablePixel(ClientBox());
    update();
}

void CZImgSliderCtrl::Notify(UINT code) {
    QWidget* parent = parentWidget();
    if (!parent) return;
    const uintptr_t id = static_cast<uintptr_t>(GetDlgCtrlID(this));
    // The header lives on the stack, so the parent must not keep its address after the message.
    NMHDR header{WindowHandle(this), id, code};
    SendMessage(WindowHandle(parent), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
}

void CZImgSliderCtrl::MoveThumb(POINT from, POINT to, BOOL notify) {
    // Just the difference along the track's axis counts, so screen coordinates will do: x 100 to
    // 107 is a delta of 7 on a horizontal slider.
    const int delta = m_track.horizontal ? to.x - from.x : to.y - from.y;
    const RECT r = m_track.Drag(ClientBox(), ThumbRect(), delta);
    m_thumb->move(r.left, r.top);
    if (notify) Notify(ISN_POSCHANGING);
}

void CZImgSliderCtrl::OnThumbReleased(POINT from, POINT to) {
    // The last stretch is applied without ISN_POSCHANGING; the release notice alone tells the
    // parent to read the final position.
    MoveThumb(from, to, FALSE);
    Notify(NM_RELEASEDCAPTURE);
}

LRESULT CZImgSliderCtrl::WindowProc(UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_NOTIFY || !lParam) return 0;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code != TTN_NEEDTEXTW || header->idFrom != static_cast<uintptr_t>(kThumbId)) return 0;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    const uintptr_t id = static_cast<uintptr_t>(GetDlgCtrlID(this));
    // The parent must see the slider as the sender, under the slider's own id rather than the
    // thumb's 100.
    info->hdr.hwndFrom = WindowHandle(this);
    info->hdr.idFrom = id;
    if (QWidget* parent = parentWidget()) SendMessage(WindowHandle(parent), WM_NOTIFY, id, lParam);
    // lpszText counts when it points away from the built-in buffer; otherwise szText does. An
    // empty answer falls back to the position, so 35 shows as "35".
    const bool filled =
        info->lpszText && info->lpszText != info->szText ? info->lpszText[0] != L'\0' : info->szText[0] != L'\0';
    if (!filled) {
        std::swprintf(info->szText, 80, L"%d", m_track.position);
        info->lpszText = info->szText;
    }
    return 0;
}

void CZImgSliderCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_bkColourOn) painter.fillRect(rect(), ToQColor(m_bkColour));
    if (const QImage* background = CurrentBackground()) painter.drawImage(rect(), *background);
    const int pixel = m_track.availablePixel;
    if (pixel != 0 && m_fill && !m_fill->isNull()) {
        // The fill is stretched along the track to the limit and keeps its own thickness: a limit
        // at pixel 60 and a 1 by 4 picture cover 60 by 4.
        const QRect target =
            m_track.horizontal ? QRect(0, 0, pixel, m_fill->height()) : QRect(0, 0, m_fill->width(), pixel);
        painter.drawImage(target, *m_fill);
    }
}

void CZImgSliderCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        if (m_track.TrackClick(ClientBox(), ThumbRect(), POINT{p.x(), p.y()})) {
            PlaceThumb();
            Notify(NM_RELEASEDCAPTURE);
        }
        return;  // taken: the slider's window never moves with it
    }
    QWidget::mousePressEvent(event);
}

void CZImgSliderCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateAvailablePixel();
    PlaceThumb();
}
