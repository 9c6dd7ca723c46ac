/*
 * Runs one cell of a play window, and the sub windows inside a split cell with the same class. An
 * unsplit cell holds a video surface, tool buttons and an optional slider; splitting destroys
 * these and makes child cells, and undoing the split builds them again. Settings, colours,
 * selection, zoom and drag state are read from the owner, and user actions go back to it as
 * synchronous notices. Input arrives as Qt events or through WindowProc and ends in shared
 * handlers. Resizing leads through LayOutChildren to VideoRect and PlaceToolbar.
 */
#include "playwnd/layout/CPanelWnd.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

#include "controls/CImgButton.h"
#include "controls/CZImgSliderCtrl.h"
#include "controls/CZThumbButton.h"
#include "controls/SkinLook.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowTimer.h"
#include "playwnd/LayoutMessages.h"
#include "playwnd/layout/CSeparateWnd.h"
#include "playwnd/layout/CVideoWnd.h"

using namespace PlayLayout;

namespace {

constexpr UINT kBlinkTimerId = 1;
constexpr int kBlinkPeriodMs = 500;
// Cell width in pixels that PlaceToolbar takes off the slider for each tool button.
constexpr int kSliderStepPerButton = 30;
constexpr int kPromptMarginX = 12;

// Text stays inside its rectangle, as the strips' texts must not run over the buttons.
void DrawClippedText(QPainter& painter, const QRect& area, int flags, const std::wstring& text) {
    // Save and restore keep the clip from reaching later drawing; intersecting keeps any clip that
    // is already set.
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.drawText(area, flags, QString::fromStdWString(text));
    painter.restore();
}

// Null gives an empty string, so the text setters accept null to clear their text.
std::wstring FromUtf8(const char* text) { return text ? QString::fromUtf8(text).toStdWString() : std::wstring(); }

// At most 79 characters of the owner's text, always terminated.
void CopyTipText(const ZPlayWndNotice& record, wchar_t* out) {
    // `out` needs room for kNoticeTextChars characters. An owner that wrote nothing leaves the
    // zeroed record, which gives an empty string.
    int i = 0;
    for (; i < kNoticeTextChars - 1 && record.text[i] != 0; ++i) out[i] = static_cast<wchar_t>(record.text[i]);
    out[i] = L'\0';
}

}  // namespace

// `parentCell` is null for a cell of the main layout and set for a sub window. Buttons and slider
// are made from the settings the owner has by now; later ones arrive through AddToolButton and
// CreateSlider.
CPanelWnd::CPanelWnd(CSeparateWnd& owner, CPanelWnd* parentCell, QWidget* parent, int id)
    : QWidget(parent), m_owner(owner), m_parentCell(parentCell) {
    SetDlgCtrlID(this, id);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer clears the background before paintEvent, so the painting code has to fill its
    // own.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    CreateSurface();
    for (int n = 0; n < static_cast<int>(m_owner.ToolButtons().size()); ++n) AddToolButton(n);
    const SliderSettings& slider = m_owner.Slider();
    if (slider.background && slider.fill) CreateSlider();
}

// Sub windows go first, while this object is still whole, so the owner hears of each of them
// before it hears of the cell. Tool buttons and slider are Qt children and go with the QWidget
// base.
CPanelWnd::~CPanelWnd() {
    if (m_blinkRunning) KillTimer(WindowHandle(this), kBlinkTimerId);
    while (!m_subs.empty()) {
        // Taken off the list before the delete, because the sub window's destructor calls the
        // owner, which must not find a dying entry here.
        CPanelWnd* last = m_subs.back();
        m_subs.pop_back();
        delete last;
    }
    m_surface.reset();
    m_owner.OnPanelDestroyed(this);
}

// Does nothing when a surface exists, so Split can call it for a cell that was not split. Lowering
// the surface keeps the strip controls above it.
void CPanelWnd::CreateSurface() {
    if (m_surface) return;
    m_surface = std::make_unique<CVideoWnd>(*this, true, kSurfaceId);
    m_surface->lower();
}

// `sub` must be one of m_subs, as LayOutChildren uses it unchecked; null brings all sub windows
// back. The selection is left to the caller.
void CPanelWnd::SetShownAlone(CPanelWnd* sub) {
    m_shownAlone = sub;
    LayOutChildren(false);
    update();
}

// A split cell carries neither surface nor strip controls.
void CPanelWnd::DestroyContent() {
    m_surface.reset();
    // The buttons go before m_statePictures is cleared, since BlinkTick gives them pointers into
    // that map.
    for (CImgButton* button : m_tools) delete button;
    m_tools.clear();
    m_base.clear();
    delete m_slider;
    m_slider = nullptr;
    m_statePictures.clear();
    m_alternateHot.clear();
    m_blinkPhase.clear();
    // With the state pictures gone this stops the blink timer.
    UpdateBlinkTimer();
}

// Changes the grid while keeping what can stay: going from 2x2 to 3x3 keeps four sub windows and
// adds five, and going back deletes the last five. One cell or fewer ends the split and restores
// surface, buttons and slider.
void CPanelWnd::Split(int rows, int cols) {
    const int n = rows * cols;
    if (n <= 1) {
        m_shownAlone = nullptr;
        // The sub windows must be gone before the controls come back, because AddToolButton and
        // CreateSlider pass the call on to them while the cell is split.
        while (!m_subs.empty()) {
            CPanelWnd* last = m_subs.back();
            m_subs.pop_back();
            delete last;
        }
        CreateSurface();
        // Starts at the number of buttons already there, so an unsplit cell only gets the missing
        // ones.
        for (int k = static_cast<int>(m_tools.size()); k < static_cast<int>(m_owner.ToolButtons().size()); ++k)
            AddToolButton(k);
        const SliderSettings& slider = m_owner.Slider();
        if (!m_slider && slider.background && slider.fill) CreateSlider();
    } else {
        DestroyContent();
        while (static_cast<int>(m_subs.size()) < n) {
            auto* sub = new CPanelWnd(m_owner, this, this, kFirstButtonId + static_cast<int>(m_subs.size()) + 1);
            m_subs.push_back(sub);  // owned as a child widget, deleted with the split or the cell
            sub->show();
        }
        while (static_cast<int>(m_subs.size()) > n) {
            CPanelWnd* last = m_subs.back();
            m_subs.pop_back();
            // Cleared before the delete, or LayOutChildren would use a dead pointer.
            if (m_shownAlone == last) m_shownAlone = nullptr;
            delete last;
        }
        // The kept sub windows need new fractions too, since their place depends on the whole
        // grid.
        for (int k = 0; k < n; ++k) m_subs[k]->fractions = SubWindowFractions(rows, cols, k, kBorderWidth);
    }
    LayOutChildren(false);
    update();
}

// `number` indexes the owner's button list and must be the next one for this cell: the button is
// appended, and Button() later finds it by position.
void CPanelWnd::AddToolButton(int number) {
    if (IsSplit()) {
        for (CPanelWnd* sub : m_subs) sub->AddToolButton(number);
        return;
    }
    const ToolButtonInfo& info = m_owner.ToolButtons()[number];
    auto* button = new CImgButton(12, this);  // a child: deleted with the cell or its split
    // Hidden until PlaceToolbar has given it a place.
    button->hide();
    SetDlgCtrlID(button, kFirstButtonId + number);
    button->SetToolTip(m_owner.ToolTip(), nullptr);
    button->SetSharedImages(info.normal, info.hot, 0, 0, true);
    // Presses on the button also reach the cell as kLButtonDown, so using a button selects its
    // cell.
    button->SetForwardPresses(true);
    m_tools.push_back(button);
    // Kept so that BlinkTick and SetButtonState can return to the ordinary pictures.
    m_base.emplace_back(info.normal, info.hot);
    NameToolButton(number);
}

// Asks the owner for the button's text by its tipCode and returns the owner's result. `text` may
// be null when only the accessible name is wanted; otherwise it needs room for kNoticeTextChars.
// The cell may have fewer buttons than the owner's list, hence the check before naming.
int CPanelWnd::NameToolButton(int number, wchar_t* text) {
    ZPlayWndNotice record{};
    record.code = m_owner.ToolButtons()[number].tipCode;
    const int handled = m_owner.SendNotice(this, record);
    wchar_t tip[kNoticeTextChars];
    CopyTipText(record, text ? text : tip);
    // The button shows only a picture: its tooltip names it for assistive tools.
    if (number < static_cast<int>(m_tools.size()))
        m_tools[number]->setAccessibleName(QString::fromWCharArray(text ? text : tip));
    return handled;
}

// Replaces any existing slider, so a second call applies changed settings. Without a background
// picture the cell ends up with no slider.
void CPanelWnd::CreateSlider() {
    if (IsSplit()) {
        for (CPanelWnd* sub : m_subs) sub->CreateSlider();
        return;
    }
    delete m_slider;
    m_slider = nullptr;
    const SliderSettings& settings = m_owner.Slider();
    if (!settings.background) return;
    m_slider = new CZImgSliderCtrl(this);  // a child of the cell
    m_slider->SetSharedBkImage(settings.background);
    m_slider->SetFillImage(settings.fill);
    m_slider->SetSharedThumbImages(settings.thumb, settings.thumbHot, 0, 0);
    m_slider->SetTrackMargin(settings.trackMargin);
    m_slider->SetThumbOffset(settings.thumbOffset);
    // Made with an empty rectangle; PlaceToolbar sets the real one.
    m_slider->Create(WS_CHILD, RECT{0, 0, 0, 0}, this, kSliderId);
    m_slider->SetThumbToolTip(m_owner.ToolTip());
    NameSlider();
}

void CPanelWnd::NameSlider() {
    for (CPanelWnd* sub : m_subs) sub->NameSlider();
    if (!m_slider) return;
    // The thumb shows only a picture and its tooltip is the moving time.
    m_slider->setAccessibleName(m_owner.Slider().name);
    m_slider->GetThumb()->setAccessibleName(m_owner.Slider().name);
}

void CPanelWnd::SetSliderMargin(int pixels) {
    for (CPanelWnd* sub : m_subs) sub->SetSliderMargin(pixels);
    if (m_slider) m_slider->SetTrackMargin(pixels);
}

void CPanelWnd::SetThumbOffset(int pixels) {
    for (CPanelWnd* sub : m_subs) sub->SetThumbOffset(pixels);
    if (m_slider) m_slider->SetThumbOffset(pixels);
}

// Places the contents of unsplit cells anew under the relayout rules of VideoRect and
// PlaceToolbar. The sub windows keep their rectangles; Reflow is the pass that moves them.
void CPanelWnd::Relayout() {
    if (IsSplit()) {
        for (CPanelWnd* sub : m_subs) sub->Relayout();
        return;
    }
    if (m_surface) {
        const QRect video = VideoRect(true);
        m_surface->setGeometry(video);
        if (CVideoWnd* substitute = m_surface->Substitute()) substitute->setGeometry(video);
    }
    PlaceToolbar(true);
    update();
}

// Gathers the owner's settings for VideoArea. `relayout` changes two rules: the inset then also
// applies when just one cell is active, not only when zoomed, and the bottom is always lowered.
QRect CPanelWnd::VideoRect(bool relayout) const {
    VideoAreaRules rules;
    rules.cx = width();
    rules.cy = height();
    rules.toolStrip = m_owner.ToolStripShown();
    const QImage* picture = m_owner.ToolStripPicture();
    rules.toolPictureHeight = picture ? picture->height() : 0;
    rules.statusStrip = m_owner.StatusStripShown();
    rules.aspectW = m_owner.AspectW();
    rules.aspectH = m_owner.AspectH();
    const bool zoomed = m_owner.ZoomedCell() != nullptr;
    rules.inset = relayout ? (zoomed || m_owner.ActiveCount() == 1) : zoomed;
    rules.alwaysLowerBottom = relayout;
    return VideoArea(rules);
}

void CPanelWnd::resizeEvent(QResizeEvent*) { LayOutChildren(false); }

void CPanelWnd::Reflow() {
    LayOutChildren(false);
    // Explicit, because a sub window whose size stays the same gets no resizeEvent, yet strips or
    // aspect may have changed.
    for (CPanelWnd* sub : m_subs) sub->Reflow();
    update();
}

// Places the sub windows, then the surface and strip controls. A sub window that changes size lays
// out its own children through its resizeEvent, so there is no recursion here.
void CPanelWnd::LayOutChildren(bool relayout) {
    const int cx = width();
    const int cy = height();
    if (m_shownAlone) {
        for (CPanelWnd* sub : m_subs) {
            if (sub != m_shownAlone) sub->hide();
        }
        m_shownAlone->setGeometry(0, 0, cx, cy);
        m_shownAlone->show();
    } else {
        for (CPanelWnd* sub : m_subs) {
            // Places come from stored fractions rather than the last rectangle, so repeated
            // resizing adds up no rounding errors.
            sub->setGeometry(PlaceSubWindow(sub->fractions, cx, cy, kBorderWidth));
            sub->show();
        }
    }
    // A split cell has no surface and no strip controls, so it is done here.
    if (!m_surface) return;
    const QRect video = VideoRect(relayout);
    m_surface->setGeometry(video);
    if (CVideoWnd* substitute = m_surface->Substitute()) substitute->setGeometry(video);
    PlaceToolbar(relayout);
}

// Places buttons and slider and shows or hides them with the tool strip. A hidden control keeps
// its old place until the strip is shown again.
void CPanelWnd::PlaceToolbar(bool relayout) {
    const bool shown = m_owner.ToolStripShown();
    const int cx = width();
    const int cy = height();
    const SliderSettings& settings = m_owner.Slider();
    const int backgroundWidth = settings.background ? settings.background->width() : 0;
    // Slider width: a cell 400 wide with 4 buttons gives 400 - 4 * 30 = 280. In a narrow cell it
    // stays at a fifth of the background width or more: 200 wide with 6 buttons gives 20, which a
    // background of 500 raises to 100.
    int s = cx - kSliderStepPerButton * static_cast<int>(m_tools.size());
    s = std::max(s, backgroundWidth / 5);
    const QImage* picture = m_owner.ToolStripPicture();
    const std::vector<ToolButtonInfo>& infos = m_owner.ToolButtons();
    for (size_t i = 0; i < m_tools.size() && i < infos.size(); ++i) {
        CImgButton* button = m_tools[i];
        const ToolButtonInfo& info = infos[i];
        if (shown) {
            const int bw = button->width();
            const int bh = button->height();
            int x = 0;
            int y = 0;
            if (picture) {
                // Measured from the cell's bottom edge, where the strip picture lies: info.y of -5
                // leaves 5 pixels below the button.
                y = cy + info.y - bh;
                x = info.x > 0 ? info.x : cx - info.rightOffset;
                // Align 1 sets the button's right edge against the slider's left end. With cx 400
                // and s 280 the slider starts at 60, so info.x of -4 ends the button at 56.
                if (m_slider && info.align == 1) x = (cx - s) / 2 + info.x - bw;
                if (m_slider && info.align == 2) x = (cx - s) / 2 + (relayout ? backgroundWidth : s) + info.x;
            } else {
                y = info.y;
                x = cx - info.rightOffset;
            }
            button->move(x, y);
            // The furthest right edge of the buttons not tied to the slider; PaintContent starts
            // the caption after it. Buttons ending at 40 and 72 give 72.
            if (info.align == 0 && !relayout) m_captionLeftLimit = std::max(m_captionLeftLimit, x + bw);
        }
        // A cell made before the owner knew it could not ask its buttons' names then.
        if (shown && button->accessibleName().isEmpty()) NameToolButton(static_cast<int>(i));
        button->setVisible(shown);
    }
    if (!m_slider) return;
    if (shown) {
        const int h = settings.background ? settings.background->height() : m_slider->height();
        if (picture) {
            // Centred in the cell, with topOffset counted from the upper edge of the strip
            // picture.
            m_slider->setGeometry((cx - s) / 2, settings.topOffset + cy - picture->height(), s, h);
        } else {
            m_slider->setGeometry(cx - s / 2, settings.topOffset, s, h);
        }
    }
    m_slider->setVisible(shown);
}

// The text is kept even while the strip is hidden and appears once the strip is painted. Only the
// strip's band is repainted.
void CPanelWnd::SetStatusText(const char* utf8) {
    m_status = FromUtf8(utf8);
    if (m_owner.StatusStripShown()) update(0, height() - kStatusStripHeight, width(), kStatusStripHeight);
}

void CPanelWnd::SetPromptText(const char* utf8) {
    m_prompt = FromUtf8(utf8);
    update();
}

void CPanelWnd::SetCaption(const char* utf8) {
    m_caption = FromUtf8(utf8);
    update();
}

// Gives the first button with this command code, or -1, which Button() turns into null.
int CPanelWnd::ButtonNumber(UINT commandCode) const {
    const std::vector<ToolButtonInfo>& infos = m_owner.ToolButtons();
    for (size_t i = 0; i < infos.size(); ++i) {
        if (infos[i].commandCode == commandCode) return static_cast<int>(i);
    }
    return -1;
}

// Checks against this cell's own buttons. A split cell has none, so the setters below do nothing
// there.
CImgButton* CPanelWnd::Button(int number) const {
    return number >= 0 && number < static_cast<int>(m_tools.size()) ? m_tools[number] : nullptr;
}

// m_base keeps the pointers and not copies, so both pictures must outlive their use here. While a
// state blinks, the next ticks go on with the new pair.
void CPanelWnd::SetButtonImages(int number, const QImage* normal, const QImage* hot) {
    CImgButton* button = Button(number);
    if (!button) return;
    m_base[number] = {normal, hot};
    button->SetSharedImages(normal, hot, 0, 0, true);
}

// Starts or replaces a blinking state, or ends it when `image` is null. The picture is copied, so
// the caller may drop its own. Phase 0 makes the next tick show it, up to 500 ms later.
void CPanelWnd::SetButtonState(int number, const QImage* image, bool alternateHot) {
    CImgButton* button = Button(number);
    if (!button) return;
    if (image) {
        m_statePictures[number] = *image;
        m_alternateHot[number] = alternateHot;
        m_blinkPhase[number] = 0;
    } else {
        // The ordinary pictures go back before the entry is erased, because BlinkTick gave the
        // button a pointer to the picture inside the map.
        button->SetSharedImages(m_base[number].first, m_base[number].second, 0, 0, true);
        m_statePictures.erase(number);
        m_alternateHot.erase(number);
        m_blinkPhase.erase(number);
    }
    UpdateBlinkTimer();
}

// One timer serves all blinking buttons of the cell and runs just while there is a state picture.
// The flag prevents a second SetTimer or KillTimer.
void CPanelWnd::UpdateBlinkTimer() {
    const bool wanted = !m_statePictures.empty();
    if (wanted == m_blinkRunning) return;
    if (wanted) {
        SetTimer(WindowHandle(this), kBlinkTimerId, kBlinkPeriodMs);
    } else {
        KillTimer(WindowHandle(this), kBlinkTimerId);
    }
    m_blinkRunning = wanted;
}

// A state picture blinks against the button's normal (or hot) picture.
void CPanelWnd::BlinkTick() {
    if (!m_owner.ToolStripShown()) return;
    for (auto& [number, picture] : m_statePictures) {
        CImgButton* button = Button(number);
        if (!button) continue;
        const auto& [normal, hot] = m_base[number];
        int& phase = m_blinkPhase[number];
        // Each tick flips the phase, so a full blink takes two ticks, one second.
        if (phase == 0) {
            button->SetSharedImages(&picture, hot, 0, 0, true);
            phase = 1;
        } else {
            // Without a hot picture the normal one is used, even when alternateHot is set.
            const QImage* shown = m_alternateHot[number] && hot ? hot : normal;
            button->SetSharedImages(shown, hot, 0, 0, true);
            phase = 0;
        }
    }
}

// Copies exactly m_extra.size() bytes without looking at them; `record` must be at least that
// long, here and in GetExtra.
void CPanelWnd::SetExtra(const void* record) { std::memcpy(m_extra.data(), record, m_extra.size()); }

void CPanelWnd::GetExtra(void* record) const { std::memcpy(record, m_extra.data(), m_extra.size()); }

// A split cell has no surface: it reports mode 0, and SetMouseMode drops the value.
int CPanelWnd::MouseMode() const { return m_surface ? m_surface->MouseMode() : 0; }

void CPanelWnd::SetMouseMode(int mode) {
    if (m_surface) m_surface->SetMouseMode(mode);
}

// ---- painting ----

void CPanelWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (IsSplit()) {
        // A sub window shown alone covers the whole cell, so no lines are left to draw.
        if (!m_shownAlone) PaintSplitLines(painter);
    } else {
        PaintContent(painter);
    }
    CPanelWnd* zoomed = m_owner.ZoomedCell();
    // Comes last so that the owner's frames lie on top of the content of the zoomed cell and its
    // sub windows.
    if (zoomed && (zoomed == this || m_parentCell == zoomed)) m_owner.PaintFramesOver(painter, this);
}

// Fills the whole cell with the frame colour; the sub windows cover all but the gaps, which remain
// as lines. The gaps around the selected sub window are then recoloured, except on sides whose gap
// flag is set.
void CPanelWnd::PaintSplitLines(QPainter& painter) {
    const LayoutColours& colours = m_owner.Colours();
    painter.fillRect(rect(), ToQColor(colours.frame));
    CPanelWnd* selected = m_owner.SelectedWindow();
    if (!selected || selected->m_parentCell != this) return;
    const QRect r = selected->geometry();
    const int b = kBorderWidth;
    const QColor colour = ToQColor(colours.selection);
    const CellFractions& f = selected->fractions;
    if (!f.leftGap) painter.fillRect(QRect(r.left() - b, r.top() - b, b, r.height() + 2 * b), colour);
    // Lengthened by the border width at both ends so that the bars meet at the corners.
    if (!f.topGap) painter.fillRect(QRect(r.left() - b, r.top() - b, r.width() + 2 * b, b), colour);
    // QRect::right() is the last pixel inside: a window at x 100 and 50 wide gives 149, so the bar
    // starts at 150.
    if (!f.rightGap) painter.fillRect(QRect(r.right() + 1, r.top() - b, b, r.height() + 2 * b), colour);
    if (!f.bottomGap) painter.fillRect(QRect(r.left() - b, r.bottom() + 1, r.width() + 2 * b, b), colour);
}

void CPanelWnd::PaintContent(QPainter& painter) {
    const LayoutColours& colours = m_owner.Colours();
    const int cx = width();
    const int cy = height();
    const QImage* picture = m_owner.ToolStripPicture();
    // Shrinks as each strip is painted; what remains gets the video background and the prompt.
    // With a cell 200 high and a strip picture of 30, the bottom goes from 199 to 169.
    QRect video(0, 0, cx, cy);
    if (m_owner.ToolStripShown()) {
        if (picture) {
            const int ph = picture->height();
            TileAcross(painter, *picture, cy - ph, 0, cx);
            if (!m_caption.empty()) {
                painter.setFont(m_owner.StatusFont());
                painter.setPen(ToQColor(colours.captionText));
                // A QRect made from two points includes both corners, hence the -1 on the right
                // and bottom.
                const QRect band(QPoint(m_captionLeftLimit + 1, cy - ph), QPoint(cx - 1, cy - 1));
                DrawClippedText(painter, band, Qt::AlignCenter | Qt::TextSingleLine, m_caption);
            }
            video.setBottom(video.bottom() - ph);
        } else {
            painter.fillRect(QRect(0, 0, cx, kToolStripHeight), ToQColor(colours.toolStrip));
            video.setTop(kToolStripHeight);
        }
    }
    if (m_owner.StatusStripShown()) {
        const QRect strip(0, cy - kStatusStripHeight, cx, kStatusStripHeight);
        painter.fillRect(strip, ToQColor(colours.statusStrip));
        if (!m_status.empty()) {
            painter.setFont(m_owner.StatusFont());
            painter.setPen(ToQColor(colours.statusText));
            DrawClippedText(painter, strip.adjusted(0, 1, 0, 0), Qt::AlignCenter | Qt::TextSingleLine, m_status);
        }
        video.setBottom(video.bottom() - kStatusStripHeight);
    }
    painter.fillRect(video, ToQColor(colours.videoBack));
    if (m_prompt.empty()) return;
    painter.setFont(m_owner.PromptFont());
    painter.setPen(ToQColor(colours.promptText));
    if (!m_owner.PromptMultiLine()) {
        const QString text = QString::fromStdWString(m_prompt);
        const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
        // Measured first, because the wrapped text has to be centred as a block: 40 pixels of text
        // in an area of 200 start 80 down.
        const QRect needed = painter.boundingRect(video, flags, text);
        QRect target(video.left(), video.top() + (video.height() - needed.height()) / 2, video.width(),
                     needed.height());
        painter.drawText(target, flags, text);
        return;
    }
    // Parts split at "#": the first one line down, each further one an empty line below the last.
    const int lineHeight = painter.fontMetrics().height();
    int top = video.top() + lineHeight;
    const QStringList parts = QString::fromStdWString(m_prompt).split('#');
    for (const QString& part : parts) {
        const QRect area(video.left() + kPromptMarginX, top, std::max(1, video.width() - kPromptMarginX),
                         video.height());
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        const QRect used = painter.boundingRect(area, flags, part);
        painter.drawText(area, flags, part);
        top = used.bottom() + 1 + lineHeight;
    }
}

// ---- mouse and keys ----

bool CPanelWnd::InDragArea(const QPoint& point) const {
    // The cell without its tool strip; the status strip still counts as inside. With a strip
    // picture of 30 in a cell 240 high, y from 0 to 209 qualifies.
    QRect area = rect();
    if (m_owner.ToolStripShown()) {
        const QImage* picture = m_owner.ToolStripPicture();
        area.setBottom(area.bottom() - (picture ? picture->height() : kToolStripHeight));
    }
    return area.contains(point);
}

void CPanelWnd::SelectHere() {
    if (m_owner.SelectedWindow() != this) {
        m_owner.Select(this);
    } else {
        // The selection is unchanged, so the frames are repainted without another Select.
        m_owner.RepaintFrames();
    }
    // The cell needs the focus for Escape to reach keyPressEvent.
    setFocus();
}

// The click notice goes last, so an owner that asks for the selected window while handling it
// already gets this one.
void CPanelWnd::OnLButtonDown(const QPoint& point, bool fromToolButton) {
    if (!fromToolButton && InDragArea(point) && m_owner.DragEnabled()) m_owner.DragPress(this);
    SelectHere();
    m_owner.SendNotice(this, PWN_CLICK);
}

void CPanelWnd::OnRButtonDown() {
    SelectHere();
    // In any other mouse mode a right press selects the cell but sends no context notice.
    if (MouseMode() == 0) m_owner.SendNotice(this, PWN_CONTEXT);
}

// A cell of the main layout toggles its zoom. In a split cell, repeated double clicks go through
// four steps: the sub window alone in its cell, that cell zoomed, all its sub windows again while
// still zoomed, and zoom off. The notice follows the change, so the owner sees the new state.
void CPanelWnd::OnLButtonDblClk() {
    CPanelWnd* zoomed = m_owner.ZoomedCell();
    if (!m_parentCell) {
        if (!zoomed) {
            // With a single active cell there is nothing to return to, so the zoom stays.
            m_owner.Zoom(this, this);
        } else if (m_owner.ActiveCount() > 1) {
            m_owner.Zoom(nullptr, nullptr);
        }
    } else {
        CPanelWnd* cell = m_parentCell;
        if (!zoomed && !cell->ShownAlone()) {
            cell->SetShownAlone(this);
            m_owner.Select(this);
        } else if (!zoomed) {
            m_owner.Zoom(cell, this);
        } else if (cell->ShownAlone()) {
            cell->SetShownAlone(nullptr);
            m_owner.Select(this);
        } else {
            m_owner.Zoom(nullptr, nullptr);
        }
    }
    m_owner.SendNotice(this, PWN_DBLCLICK);
}

// `global` is in screen coordinates. Over the picture, with a mouse mode set, the owner gets the
// raw wheel input; otherwise it gets a plain forward or backward notice.
void CPanelWnd::OnWheel(int delta, const QPoint& global, uint32_t keys) {
    const QPoint point = mapFromGlobal(global);
    if (!InDragArea(point) || MouseMode() == 0) {
        m_owner.SendNotice(this, delta > 0 ? PWN_WHEEL_FORWARD : PWN_WHEEL_BACKWARD);
        return;
    }
    // Raw wheel input goes out only with no button or modifier key held, so the key half of wParam
    // below is zero.
    if (keys != 0) return;
    ZPlayWndNotice record{};
    record.code = PWN_MOUSE;
    record.message = kMouseWheel;
    // The step sits in the high word as in a Windows wheel message: 120 gives 0x00780000 and -120
    // gives 0xFF880000. Casting to 16 bits first keeps the sign bits out of the rest.
    record.wParam = static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16;
    record.lParam =
        (static_cast<uint32_t>(static_cast<uint16_t>(global.y())) << 16) | static_cast<uint16_t>(global.x());
    m_owner.SendNotice(this, record);
}

void CPanelWnd::mousePressEvent(QMouseEvent* event) {
    // Accepted even when nothing is done, because Qt would pass an ignored event on to the parent,
    // which for a sub window is the split cell.
    event->accept();
    if (IsSplit()) return;
    if (event->button() == Qt::LeftButton) OnLButtonDown(event->position().toPoint(), false);
    if (event->button() == Qt::RightButton) OnRButtonDown();
}

void CPanelWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (IsSplit()) return;
    if (event->button() == Qt::LeftButton) OnLButtonDblClk();
    // Qt sends a double click in place of the second press, so a quick second right click is
    // handled here as another press.
    if (event->button() == Qt::RightButton) OnRButtonDown();
}

void CPanelWnd::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Mouse tracking is on, so this also runs for moves with no button held.
    if (!IsSplit() && m_owner.DragEnabled()) m_owner.DragMove(this, event->globalPosition().toPoint());
}

void CPanelWnd::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Qt sends the release to the widget that was pressed, so `this` is where the drag began and
    // the global position tells where it ended.
    if (!IsSplit() && event->button() == Qt::LeftButton && m_owner.DragEnabled())
        m_owner.DragRelease(this, event->globalPosition().toPoint());
}

void CPanelWnd::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (IsSplit()) return;
    OnWheel(event->angleDelta().y(), event->globalPosition().toPoint(),
            MouseKeyFlags(event->buttons(), event->modifiers()));
}

void CPanelWnd::keyPressEvent(QKeyEvent* event) {
    if (!IsSplit() && event->key() == Qt::Key_Escape) {
        m_owner.SendNotice(this, PWN_ESCAPE);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Takes the messages of the surface, the buttons, the slider and the blink timer. Button and move
// messages carry cell coordinates in lParam, wheel messages screen coordinates, which is why only
// the moves and releases are mapped to global.
LRESULT CPanelWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const QPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (msg) {
    case kLButtonDown:
        // A tool button passes its press on with the button flag set: a
        // press on the tool strip selects but never starts a drag.
        if (!IsSplit()) OnLButtonDown(point, (wParam & kMkLButton) != 0);
        return 0;
    case kRButtonDown:
        if (!IsSplit()) OnRButtonDown();
        return 0;
    case kLButtonDblClk:
        if (!IsSplit()) OnLButtonDblClk();
        return 0;
    case kMouseMove:
        if (!IsSplit() && m_owner.DragEnabled()) m_owner.DragMove(this, mapToGlobal(point));
        return 0;
    case kLButtonUp:
        if (!IsSplit() && m_owner.DragEnabled()) m_owner.DragRelease(this, mapToGlobal(point));
        return 0;
    case kMouseWheel:
        // The cast to int16_t brings the sign back: a high word of 0xFF88 becomes -120.
        if (!IsSplit()) OnWheel(static_cast<int16_t>(HIWORD(wParam)), point, static_cast<uint32_t>(LOWORD(wParam)));
        return 0;
    case WM_VIDEOWND_MOUSE: {
        const auto* mouse = reinterpret_cast<const VideoMouseRecord*>(lParam);
        if (!mouse) return 0;
        if (mouse->message == kLButtonDown || mouse->message == kRButtonDown || mouse->message == kMButtonDown) {
            // A press in the picture selects the cell before the owner gets the raw input, so the
            // owner already sees the new selection.
            if (m_owner.SelectedWindow() != this) m_owner.Select(this);
        }
        ZPlayWndNotice record{};
        record.code = PWN_MOUSE;
        record.message = mouse->message;
        record.wParam = mouse->wParam;
        record.lParam = mouse->lParam;
        // The owner's answer goes back to the sender.
        return m_owner.SendNotice(this, record);
    }
    case WM_VIDEOWND_DRAGEND:
        if (m_owner.IsDragImageActive()) m_owner.EndDragImage();
        return 0;
    case kTimer:
        if (wParam == kBlinkTimerId) BlinkTick();
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return OnNotify(wParam, lParam);
    default:
        return 0;
    }
}

// Reverses the ids given in AddToolButton: kFirstButtonId + 2 is button 2. Ids outside the range
// or past the owner's list are ignored.
void CPanelWnd::OnCommand(int id) {
    if (id < kFirstButtonId || id > kLastButtonId) return;
    const int number = id - kFirstButtonId;
    const std::vector<ToolButtonInfo>& infos = m_owner.ToolButtons();
    if (number >= static_cast<int>(infos.size())) return;
    m_owner.SendNotice(this, infos[number].commandCode);
    // Takes the focus back from the button so that Escape works again.
    setFocus();
}

// Answers tooltip text requests and reports the end of a slider drag. The text is asked from the
// owner each time, so it can follow a changing state or the time under the thumb.
LRESULT CPanelWnd::OnNotify(WPARAM, LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) return 0;
    const int id = static_cast<int>(header->idFrom);
    if (header->code == TTN_NEEDTEXTW) {
        // The display record begins with the NMHDR, so this cast holds only for the tooltip code
        // just checked.
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        ZPlayWndNotice record{};
        if (id == kSliderId) {
            record.code = m_owner.Slider().tipCode;
            m_owner.SendNotice(this, record);
            CopyTipText(record, info->szText);
            // Points at the buffer inside the caller's record, so the text stays valid after this
            // returns.
            info->lpszText = info->szText;
            return 0;
        }
        const int number = id - kFirstButtonId;
        if (id < kFirstButtonId || id > kLastButtonId || number >= static_cast<int>(m_owner.ToolButtons().size()))
            return 0;
        const int handled = NameToolButton(number, info->szText);
        info->lpszText = info->szText;
        return handled;
    }
    // The user let go of the slider: the owner gets its release code, and the cell takes the focus
    // back.
    if (header->code == NM_RELEASEDCAPTURE && id == kSliderId) {
        m_owner.SendNotice(this, m_owner.Slider().releaseCode);
        setFocus();
    }
    return 0;
}
