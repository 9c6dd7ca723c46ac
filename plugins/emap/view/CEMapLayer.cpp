/*
 * Shows a map picture with its elements and turns mouse, wheel, slider and button input into zoom
 * and scroll. Input handlers change m_zoom and m_scroll and call update(); painting then bounds
 * the scroll, works out m_offset and copies a kept frame, drawn anew only when the scene has
 * changed. LoadMap empties the layer and starts a worker, and ApplyPicture takes the result and
 * puts the elements in their places. The child controls report through WindowProc, while timers
 * drive blinking, scrolling with a held button and the queue of online states.
 */
#include "plugins/emap/view/CEMapLayer.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CWatchedWindow.h"
#include "controls/CZImgSliderCtrl.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlMessages.h"
#include "controls/SkinImage.h"
#include "controls/ZMenuEx.h"
#include "language/IZLanguage.h"
#include "palette/EMapPalette.h"
#include "platform/Clock.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/emap/models/ElementMenu.h"
#include "plugins/emap/models/MapViewMath.h"
#include "plugins/emap/view/CAlarmInEle.h"
#include "plugins/emap/view/CHotspotEle.h"
#include "plugins/emap/view/CProjectionWnd.h"
#include "plugins/emap/view/CVideoEle.h"
#include "plugins/emap/view/IEMapLayerOwner.h"

namespace {

constexpr int kBlinkPeriodMs = 300;
constexpr int kScrollPeriodMs = 50;
// Window pixels for each timer tick: 8 every 50 ms moves the map about 160 pixels a second while a
// button is held.
constexpr int kScrollStep = 8;

// One image button: its control id, its two pictures and the language key of its accessible name.
struct ButtonSpec {
    int id;
    const char* normal;
    const char* selected;
    const wchar_t* nameKey;
};

// The rows must follow the order of the control ids without gaps, because CreateControls stores
// the buttons in this order and they are later found by id minus kMapScrollLeft. kMapFit, for
// example, is 33515 - 33511 = 4, the fifth row.
const ButtonSpec kButtons[] = {
    {kMapScrollLeft, "realtime\\cu_map_left.png", "realtime\\cu_map_left_sel.png", L"map_left"},
    {kMapScrollUp, "realtime\\cu_map_top.png", "realtime\\cu_map_top_sel.png", L"map_up"},
    {kMapScrollRight, "realtime\\cu_map_right.png", "realtime\\cu_map_right_sel.png", L"map_right"},
    {kMapScrollDown, "realtime\\cu_map_bottom.png", "realtime\\cu_map_bottom_sel.png", L"map_down"},
    {kMapFit, "realtime\\cu_map_center.png", "realtime\\cu_map_center_sel.png", L"map_fit"},
    {kMapZoomIn, "realtime\\cu_map_zoomin.png", "realtime\\cu_map_zoomin_sel.png", L"map_zoomin"},
    {kMapZoomOut, "realtime\\cu_map_zoomout.png", "realtime\\cu_map_zoomout_sel.png", L"map_zoomout"},
    {kMapShowOverview, "realtime\\cu_map_dock_aleft.png", "realtime\\cu_map_dock_aleft_sel.png", L"map_overview_show"},
    {kMapHideOverview, "realtime\\cu_map_dock_aright.png", "realtime\\cu_map_dock_aright_sel.png",
     L"map_overview_hide"},
};

// A COLORREF keeps red in its lowest byte while a QColor built from one number expects blue there,
// so the channels are passed one by one.
QColor Colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

// The owner and the clock are kept by reference and must outlive the layer, while the account is
// copied. The language object may be null, which Text allows for.
CEMapLayer::CEMapLayer(IEMapLayerOwner& owner, const MapFtpAccount& account, IClock& clock, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_account(account), m_clock(clock), m_language(ZevoCreateLanguage()) {
    setAccessibleName(QString::fromStdWString(Text(L"map_layer")));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);  // the whole client is painted each time
    // Gives the first drag a real time to measure from when it limits how often the overview is
    // refreshed.
    m_lastProjectionUpdate = m_clock.TickMs();
    CreateControls();
    m_blinkTimer.setInterval(kBlinkPeriodMs);
    QObject::connect(&m_blinkTimer, &QTimer::timeout, this, [this] { BlinkTick(); });
    m_blinkTimer.start();
    m_scrollTimer.setInterval(kScrollPeriodMs);
    QObject::connect(&m_scrollTimer, &QTimer::timeout, this, [this] { ScrollStep(); });
    // Single shot and not started here: it has to be started again for each batch of queued
    // states.
    m_onlineTimer.setSingleShot(true);
    m_onlineTimer.setInterval(1);
    QObject::connect(&m_onlineTimer, &QTimer::timeout, this, [this] { DrainOnlineQueue(); });
}

// The timers stop before the map is cleared, so no tick can reach the elements while they go. The
// language object is given back with Release and not deleted; the controls are children and go
// with the widget.
CEMapLayer::~CEMapLayer() {
    m_blinkTimer.stop();
    m_scrollTimer.stop();
    m_onlineTimer.stop();
    ClearMap();
    if (m_language) m_language->Release();
}

// Looks the key up in the EMap section; without a language object every text is empty and the
// layer still works.
std::wstring CEMapLayer::Text(const wchar_t* key) const {
    return m_language ? m_language->GetText(L"EMap", key) : std::wstring();
}

void CEMapLayer::CreateControls() {
    for (const ButtonSpec& spec : kButtons) {
        auto* button = new CImgButton(12, this);
        SetDlgCtrlID(button, spec.id);
        button->SetImages(spec.normal, spec.selected);
        button->setAccessibleName(QString::fromStdWString(Text(spec.nameKey)));
        m_buttons.push_back(button);
    }
    // The overview starts hidden, so the button that hides it does too, leaving the one that shows
    // it.
    m_buttons[kMapHideOverview - kMapScrollLeft]->hide();
    m_slider = new CZImgSliderCtrl(this);
    SetDlgCtrlID(m_slider, kMapZoomSlider);
    m_slider->SetHorizontal(FALSE);
    m_slider->SetBkImage("realtime\\cu_map_slider.png");
    m_slider->SetThumbImages("realtime\\cu_map_thmub.png", "realtime\\cu_map_thmub_sel.png");
    m_slider->SetTrackMargin(1);
    // Zoom steps lie ten positions apart: step index 0 is at 10, index 4 at 50 and index 9 at 100.
    m_slider->SetRange(10, 100);
    m_slider->SetAvailablePos(100);
    m_slider->SetPageStep(10);
    m_slider->SetPos(m_sliderPos);
    m_slider->resize(m_slider->GetBkWidth(), m_slider->GetBkHeight());
    m_slider->setAccessibleName(QString::fromStdWString(Text(L"map_zoom")));
    // The overview reports the wanted top left corner as a positive distance into the map, while
    // m_scroll is how far the map is shifted, so the signs turn: a target of 120, 40 gives a
    // scroll of -120, -40. Bounding it is left to the next paint.
    m_projection = new CProjectionWnd(this, m_clock, [this](POINT target) {
        m_scroll = {-target.x, -target.y};
        update();
    });
    SetDlgCtrlID(m_projection, kMapOverview);
    m_projection->setAccessibleName(QString::fromStdWString(Text(L"map_overview")));
    m_projection->hide();
    m_note = new CZTransStatic(this);
    m_note->SetTextColor(EMapPalette::kElementName);
    m_note->setAttribute(Qt::WA_TransparentForMouseEvents);  // drags and tips are the map's
    m_note->hide();
}

void CEMapLayer::SetElementsLoading(bool loading) {
    m_elementsLoading = loading;
    DescribeLoading();
}

void CEMapLayer::DescribeLoading() {
    // The picture and the list of elements arrive independently, so the description stays until
    // both have finished.
    const bool loading = m_loading || m_elementsLoading;
    setAccessibleDescription(loading ? QString::fromStdWString(Text(L"map_loading")) : QString());
}

void CEMapLayer::SetNote(const QString& text) {
    m_note->SetWindowText(text);
    m_note->setAccessibleName(text);
    m_note->setVisible(!text.isEmpty());
}

// The old elements, picture and error go first, so nothing of the previous map is left while the
// new one is on its way. The return value says nothing about success; LastFetchError does, once
// the fetch has ended.
int CEMapLayer::LoadMap(const std::string& path, const std::string& host) {
    ClearMap();
    m_picture = QImage();
    m_fetchError.clear();
    m_loading = !path.empty();
    DescribeLoading();
    if (!m_loading) {
        // A fetch still under way for the previous map must not put its picture on a layer that
        // was just emptied.
        m_loader.Cancel();
    } else {
        const std::string server = host.empty() ? m_owner.CmsHost() : host;
        // The first function runs on the worker, so it captures copies of the account, server and
        // path and no pointer to the layer. The second one changes widgets and therefore belongs
        // to the user-interface thread.
        const bool started = m_loader.Load(
            [account = m_account, server, path](const std::atomic<bool>& cancel) {
                CMapPictureLoader::Loaded loaded;
                loaded.fetched = FetchMapPicture(account, server, path, loaded.picture, &cancel);
                return loaded;
            },
            [this](CMapPictureLoader::Loaded loaded) { ApplyPicture(std::move(loaded.picture), loaded.fetched); });
        // A worker that cannot start is reported through ApplyPicture as well. That already resets
        // the view, hence the early return.
        if (!started) {
            MapFetchResult failed;
            failed.error = "no thread to fetch " + path;
            ApplyPicture(QImage(), failed);
            return 1;
        }
    }
    ResetView();
    return 1;
}

// Ends a load, whether it succeeded or not. On failure the substitute picture is loaded and the
// elements are dropped, including those added while the fetch was running.
void CEMapLayer::ApplyPicture(QImage picture, const MapFetchResult& fetched) {
    m_loading = false;
    DescribeLoading();
    m_picture = std::move(picture);
    if (!fetched.ok) {
        m_fetchError = fetched.error;
        LogWrite("map picture: %s", fetched.error.c_str());
        LoadSkinImage("realtime\\cu_404_map.jpg", m_picture);
        // A map without its picture has no places for its elements.
        ClearMap();
    }
    // Elements added before the picture came were placed on an empty picture and so sit at 0, 0.
    // Their kept fractions now give the real pixels. The index pairs both lists, which must stay
    // in step.
    for (size_t i = 0; i < m_elements.size() && i < m_places.size(); ++i) {
        const POINT at = PlaceOnPicture(m_places[i].first, m_places[i].second);
        m_elements[i]->SetPosition(at.x, at.y);
    }
    ResetView();
    // The owner is told last, when the picture, elements and view are already in their final
    // state.
    if (!fetched.ok) m_owner.MapPictureFailed();
}

// Returns to zoom 1.0 at the top left corner. It has to run after m_picture has been replaced,
// because the overview is handed the picture here.
void CEMapLayer::ResetView() {
    if (m_projection) {
        m_projection->SetPicture(&m_picture);
        m_projection->SetView(true, 1.0, ClientSize(), {0, 0});
    }
    m_scroll = {0, 0};
    m_zoom = 1.0;
    // Position 50 is what the layer pairs with zoom 1.0, as the members' initial values do.
    m_sliderPos = 50;
    m_slider->SetPos(m_sliderPos);
    update();
}

// The element and its fractions are appended together, so that equal indexes in both lists mean
// the same element. Ownership passes to the layer.
void CEMapLayer::AddElement(std::unique_ptr<IBaseEle> element, double x, double y) {
    const POINT at = PlaceOnPicture(x, y);
    element->SetPosition(at.x, at.y);
    m_elements.push_back(std::move(element));
    m_places.emplace_back(x, y);
    update();
}

// Fractions of 0.25 and 0.5 on a picture of 800 by 600 give 200, 300; parts of a pixel are cut
// off. Without a picture the result is 0, 0.
POINT CEMapLayer::PlaceOnPicture(double x, double y) const {
    return {static_cast<int32_t>(m_picture.width() * x), static_cast<int32_t>(m_picture.height() * y)};
}

// What only a video element has, its GU domain, is set before the move into AddElement, which
// takes it as a plain IBaseEle.
void CEMapLayer::AddVideoElement(const std::string& id, const std::string& name, const std::string& domainId,
                                 const std::string& domainPath, const std::string& guDomain, double x, double y,
                                 int online) {
    auto element = std::make_unique<CVideoEle>(id, m_clock);
    element->SetName(QString::fromStdWString(AnsiToWide(name)));
    element->SetDomain(domainId.c_str(), domainPath.c_str());
    element->SetGuDomain(guDomain);
    element->SetOnline(online);
    AddElement(std::move(element), x, y);
}

void CEMapLayer::AddAlarmElement(const std::string& id, const std::string& name, const std::string& domainId,
                                 const std::string& domainPath, double x, double y) {
    auto element = std::make_unique<CAlarmInEle>(id, m_clock);
    element->SetName(QString::fromStdWString(AnsiToWide(name)));
    element->SetDomain(domainId.c_str(), domainPath.c_str());
    // The element is built anew each time its map is shown, so the alarm state has to come from
    // the list of latched ids, and its time starts again from now.
    if (IsLatched(id)) {  // a latched alarm input or output blinks until cleared
        element->SetAlarm(1);
        element->SetAlarmTime(m_clock.TickMs(), kAlarmUntilCleared, 0);
    }
    AddElement(std::move(element), x, y);
}

void CEMapLayer::AddHotspot(const std::string& id, const std::string& name, const std::string& domainId,
                            const std::string& domainPath, double x, double y) {
    auto element = std::make_unique<CHotspotEle>(id, m_clock);
    element->SetName(QString::fromStdWString(AnsiToWide(name)));
    element->SetDomain(domainId.c_str(), domainPath.c_str());
    AddElement(std::move(element), x, y);
    m_blinkActive = true;
}

// The only place that sets m_offset. Call it after a change of size, zoom or scroll and before
// anything reads the scroll or offset as final.
void CEMapLayer::ClampScroll() {
    const MapViewMath::View view = MapViewMath::ClampView(ClientSize(), PictureSize(), m_zoom, m_scroll);
    m_scroll = view.scroll;
    m_offset = view.offset;
}

// Draws the whole scene for one blink phase. Up to zoom 1 the elements are drawn under the
// picture's scaling and shrink with it; above 1 they are drawn after the scaling is undone and
// keep their own size while the picture grows.
void CEMapLayer::PaintScene(QPainter& painter, bool normal) {
    painter.fillRect(QRect(QPoint(0, 0), size()), Colour(EMapPalette::kLayerBackground));
    painter.save();
    // The shift comes before the scaling, so m_scroll counts window pixels and m_offset picture
    // pixels. With zoom 0.5, a scroll of -40 and no offset, picture pixel 200 lands at -40 + 100 =
    // 60.
    painter.translate(m_scroll.x, m_scroll.y);
    painter.scale(m_zoom, m_zoom);  // one picture pixel is `zoom` device pixels
    if (!m_picture.isNull()) painter.drawImage(QPoint(m_offset.x, m_offset.y), m_picture);
    // The transformation is undone first so that the text is centred in the window at normal size;
    // elements are left out, as their places are not known yet.
    if (m_loading) {
        painter.restore();
        painter.setPen(Colour(EMapPalette::kElementName));
        painter.drawText(rect(), Qt::AlignCenter, QString::fromStdWString(Text(L"map_loading")));
        return;
    }
    if (m_zoom <= 1)
        for (const auto& element : m_elements) {
            if (normal)
                element->DrawNormal(painter, m_offset);
            else
                element->Draw(painter, m_offset, true);
        }
    painter.restore();
    if (m_zoom > 1)
        for (const auto& element : m_elements) {
            // Each element needs its own origin here, since its place moves with the zoom while
            // its size does not.
            const POINT origin =
                MapViewMath::ZoomedOrigin(element->GetPosition(), m_zoom, m_scroll, ClientSize(), PictureSize());
            if (normal)
                element->DrawNormal(painter, origin);
            else
                element->Draw(painter, origin, true);
        }
}

// Anything new that PaintScene makes visible must be added to this key, or a stale frame stays on
// screen. For the same reason a name or text colour changed after an element was added does not
// show by itself.
std::vector<qint64> CEMapLayer::SceneKey() const {
    std::vector<qint64> key{m_picture.cacheKey(),
                            width(),
                            height(),
                            m_scroll.x,
                            m_scroll.y,
                            m_offset.x,
                            m_offset.y,
                            static_cast<qint64>(m_zoom * 1e6),
                            static_cast<qint64>(devicePixelRatioF() * 100),
                            m_loading};
    // An element's name and pictures are set when it is added; what changes is its place, alarm and online state.
    key.reserve(key.size() + m_elements.size() * 5);
    // Five values for each element, so adding or removing one changes the key's length as well.
    for (const auto& element : m_elements) {
        const POINT at = element->GetPosition();
        key.insert(key.end(), {reinterpret_cast<qint64>(element->GetImage()), at.x, at.y, element->IsAlarm(),
                               element->GetOnline()});
    }
    return key;
}

void CEMapLayer::paintEvent(QPaintEvent*) {
    // Comes before the key is built, because the key contains the scroll and offset set here.
    // Handlers that only change m_scroll and call update() rely on it.
    ClampScroll();
    // The two looks of a blink (every element normal; elements in alarm in
    // their alarm picture) are drawn once and kept while nothing on the map
    // changes: a blink repaints the elements' rectangles from them.
    std::vector<qint64> key = SceneKey();
    if (key != m_frameKey) {
        m_frameKey = std::move(key);
        for (QImage& frame : m_frames) frame = QImage();
    }
    // Odd counts show the normal look, frame 0, and even counts the alarm look, frame 1.
    const bool normal = (m_blinkCounter & 1) != 0;
    QImage& frame = m_frames[normal ? 0 : 1];
    // Each look is drawn when first needed, so a change of the scene costs one drawing now and the
    // other at the next blink phase.
    if (frame.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // The frame has the screen's physical pixels: at a ratio of 1.5 a width of 800 becomes
        // 1200. Setting the ratio on the image lets the scene still be drawn in window
        // coordinates.
        frame = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        QPainter scene(&frame);
        PaintScene(scene, normal);
    }
    QPainter painter(this);  // clipped to what was asked to repaint
    // The frame is opaque and covers the whole window, so its pixels are copied without blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), frame);
}

// Sets the scroll buttons as a cross around the fit button, with the zoom controls in a column
// below and the overview in the bottom right corner.
void CEMapLayer::resizeEvent(QResizeEvent*) {
    const int left = m_buttons[0]->width();
    const int top = m_buttons[1]->height();
    // With buttons of 24 by 24 the fit button is at 56, 66, the right one at x 82, the lower one
    // at y 92, zoom in at y 120 and the slider at y 146.
    const int x = left + 32;
    const int y = top + 42;
    m_buttons[kMapScrollUp - kMapScrollLeft]->move(x, 40);
    m_buttons[kMapScrollLeft - kMapScrollLeft]->move(30, y);
    m_buttons[kMapFit - kMapScrollLeft]->move(x, y);
    m_buttons[kMapScrollRight - kMapScrollLeft]->move(x + left + 2, y);
    const int down = y + top + 2;
    m_buttons[kMapScrollDown - kMapScrollLeft]->move(x, down);
    const int zoomIn = down + top + 4;
    m_buttons[kMapZoomIn - kMapScrollLeft]->move(x, zoomIn);
    m_slider->move(x, zoomIn + top + 2);
    m_buttons[kMapZoomOut - kMapScrollLeft]->move(x, m_slider->y() + m_slider->height() + 2);
    m_projection->move(width() - kProjectionWidth, height() - kProjectionHeight);
    m_note->setGeometry(8, 8, std::max(0, width() - 16), 24);  // above the scroll buttons
    CImgButton* show = m_buttons[kMapShowOverview - kMapScrollLeft];
    CImgButton* hide = m_buttons[kMapHideOverview - kMapScrollLeft];
    // Centres the button on the overview's height: if the overview were 150 high and the button
    // 30, its top would be 90 above the bottom edge, leaving 60 on either side.
    const int buttonY = height() - (kProjectionHeight - show->height()) / 2 - show->height();
    show->move(width() - show->width(), buttonY);
    hide->move(width() - hide->width() - kProjectionWidth, buttonY);
    UpdateProjection();
}

void CEMapLayer::UpdateProjection(bool full) {
    if (!m_projection) return;
    // The overview wants a positive distance, so a scroll of -120, -40 is passed as 120, 40, the
    // reverse of what its callback does.
    m_projection->SetView(full, m_zoom, ClientSize(), {std::abs(m_scroll.x), std::abs(m_scroll.y)});
    m_lastProjectionUpdate = m_clock.TickMs();
}

// The index must lie within the zoom table; callers rule out negative ones. The scroll is bounded
// before the overview is updated, so that it gets the final position.
void CEMapLayer::SetZoomIndex(int index, bool rescale) {
    const double old = m_zoom;
    m_zoom = MapViewMath::ZoomTable()[index];
    m_sliderPos = 10 * (index + 1);
    // Scaling the scroll keeps the picture point at the window's top left corner in place: going
    // from zoom 1 to 2, a scroll of -200 becomes -400. Without rescale the old scroll is kept and
    // only bounded.
    if (rescale && !m_picture.isNull())
        m_scroll = {static_cast<int32_t>(m_scroll.x * m_zoom / old), static_cast<int32_t>(m_scroll.y * m_zoom / old)};
    m_slider->SetPos(m_sliderPos);
    ClampScroll();
    update();
    UpdateProjection();
}

void CEMapLayer::ZoomToStep(int direction) {
    if (m_picture.isNull()) return;
    if (direction > 0 && m_zoom >= MapViewMath::kZoomMax) return;
    if (direction < 0 && m_zoom <= MapViewMath::kZoomMin) return;
    // The step is searched from the current zoom and not from the slider, because FitPicture takes
    // its zoom from FitZoom and not from the table. A negative index means there is no step to
    // take.
    const int index = MapViewMath::StepIndex(m_zoom, direction);
    if (index >= 0) SetZoomIndex(index, true);
}

void CEMapLayer::FitPicture() {
    if (m_picture.isNull()) return;
    const double zoom = MapViewMath::FitZoom(ClientSize(), PictureSize());
    // The same sizes give exactly the same number, so pressing the button again changes nothing.
    if (zoom == m_zoom) return;
    m_zoom = zoom;
    m_sliderPos = MapViewMath::SliderPosOfZoom(zoom);
    m_slider->SetPos(m_sliderPos);
    ClampScroll();
    update();
    UpdateProjection();
}

// Runs on each tick of the scroll timer while a button is held. Moving left or up raises the
// scroll towards 0; moving right or down lowers it towards a negative limit.
void CEMapLayer::ScrollStep() {
    if (!MapViewMath::PictureExceedsView(ClientSize(), PictureSize(), m_zoom)) return;
    const SIZE visible = MapViewMath::VisibleSize(ClientSize(), m_zoom);
    switch (m_pressedScrollButton) {
    case kMapScrollLeft:
        if (m_scroll.x < 0) m_scroll.x += kScrollStep;
        break;
    case kMapScrollUp:
        if (m_scroll.y < 0) m_scroll.y += kScrollStep;
        break;
    case kMapScrollRight:
        // The limit is the hidden part of the picture in window pixels: if 200 of 1000 picture
        // pixels are visible at zoom 2, it is (200 - 1000) * 2 = -1600.
        if (static_cast<int>((visible.cx - m_picture.width()) * m_zoom) < m_scroll.x) m_scroll.x -= kScrollStep;
        break;
    case kMapScrollDown:
        if (static_cast<int>((visible.cy - m_picture.height()) * m_zoom) < m_scroll.y) m_scroll.y -= kScrollStep;
        break;
    default:
        return;
    }
    update();
    UpdateProjection();
}

void CEMapLayer::OnCommand(int id) {
    switch (id) {
    case kMapZoomIn:
        ZoomToStep(+1);
        break;
    case kMapZoomOut:
        ZoomToStep(-1);
        break;
    case kMapFit:
        FitPicture();
        break;
    case kMapShowOverview:
    case kMapHideOverview: {
        // The two buttons take turns, so just one of them is visible and it tells whether the
        // overview is open.
        const bool show = id == kMapShowOverview;
        m_buttons[kMapShowOverview - kMapScrollLeft]->setVisible(!show);
        m_buttons[kMapHideOverview - kMapScrollLeft]->setVisible(show);
        m_projection->setVisible(show);
        UpdateProjection(true);
        break;
    }
    default:
        break;
    }
}

// Receives what the child controls send: clicks as WM_COMMAND, and presses, releases and slider
// events as WM_NOTIFY with a pointer to the notification header in lParam.
LRESULT CEMapLayer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        OnCommand(LOWORD(wParam));
        return 0;
    }
    if (msg != WM_NOTIFY || !lParam) return 0;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    const int id = static_cast<int>(header->idFrom);
    // The ids of the four scroll buttons are consecutive, so a range check picks them out. The
    // first step comes with the first tick, about 50 ms after the press.
    if (header->code == IBN_PRESSED && id >= kMapScrollLeft && id <= kMapScrollDown) {
        if (m_picture.isNull()) return 0;
        m_pressedScrollButton = id;
        m_scrollTimer.start();
        return IBN_TRACK_RELEASE;
    }
    if (header->code == IBN_RELEASED) {
        m_pressedScrollButton = 0;
        m_scrollTimer.stop();
        return 0;
    }
    if (id == kMapZoomSlider && header->code == TTN_NEEDTEXTW) {
        OnSliderTip(*reinterpret_cast<NMTTDISPINFOW*>(lParam));
        return 0;
    }
    // During a drag only the zoom follows. The slider is not set, as the user holds its thumb, and
    // m_sliderPos keeps the settled position that the release handler compares with.
    if (id == kMapZoomSlider && header->code == ISN_POSCHANGING) {
        const int index = MapViewMath::SliderDragIndex(m_slider->GetPos());
        if (index >= 0 && MapViewMath::ZoomTable()[index] != m_zoom) {
            m_zoom = MapViewMath::ZoomTable()[index];
            update();
            UpdateProjection();
        }
        return 0;
    }
    if (id == kMapZoomSlider && header->code == NM_RELEASEDCAPTURE) {
        const int index = MapViewMath::SliderClickIndex(m_slider->GetPos(), m_sliderPos);
        // After a drag the zoom may already be right, and then nothing is left to do.
        if (index >= 0 && MapViewMath::ZoomTable()[index] != m_zoom) SetZoomIndex(index, false);
        return 0;
    }
    return 0;
}

void CEMapLayer::OnSliderTip(NMTTDISPINFOW& info) const {
    // The size is given in characters and not in bytes. A zoom of 1/3 reads 0.3, followed by the
    // translated suffix.
    std::swprintf(info.szText, sizeof info.szText / sizeof info.szText[0], L"%.1f%ls", m_zoom,
                  Text(L"multiple").c_str());
    // The text lies inside the structure itself, so it lasts only as long as that does.
    info.lpszText = info.szText;
}

void CEMapLayer::contextMenuEvent(QContextMenuEvent* event) {
    IBaseEle* element = ElementAt({event->pos().x(), event->pos().y()});
    if (!element) return;
    const auto* video = dynamic_cast<const CVideoEle*>(element);
    // Stream kind -1 stands for an element that is not a video channel.
    const std::vector<ElementMenuItem> items =
        ElementMenu(element->GetKind(), element->IsAlarm() != 0, video ? video->StreamKind() : -1);
    if (items.empty()) return;
    CWatchedWindow<ZMenuEx> menu(this);
    for (const ElementMenuItem& item : items) {
        // An item with id 0 is a separator and carries no text.
        if (item.id == 0) {
            menu->AppendMenu(MF_SEPARATOR);
            continue;
        }
        const std::wstring text =
            m_language ? m_language->GetText(Utf8ToWide(item.section).c_str(), Utf8ToWide(item.key).c_str())
                       : std::wstring();
        menu->AppendMenu(MF_STRING | (item.grayed ? MF_GRAYED : 0) | (item.checked ? MF_CHECKED : 0), item.id, text);
    }
    std::string domainId, domainPath;
    element->GetDomain(domainId, domainPath);
    const std::string id = element->Id();
    const QPoint at = event->globalPos();
    const QPointer<CEMapLayer> self(this);
    const int chosen = menu->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x(), at.y(), WindowHandle(this));
    // The menu's loop runs other events: the layer may be gone, and the element
    // (a map change, a lost link) with it; a new one may even sit at its address.
    if (!self || chosen <= 0) return;
    // The element is searched again by the id and domain copied before the menu opened;
    // OnMenuCommand ignores a null result.
    OnMenuCommand(FindElement(id, domainId), static_cast<unsigned>(chosen));
}

void CEMapLayer::OnMenuCommand(IBaseEle* element, unsigned id) {
    if (!element) return;
    if (id == kMenuClearBlink) {
        ClearBlink(element);
        return;
    }
    // Commands that choose no stream give a negative kind. The cast leaves elements other than
    // video untouched.
    const int kind = StreamKindOfCommand(id);
    if (auto* video = dynamic_cast<CVideoEle*>(element); video && kind >= 0) video->SetStreamKind(kind);
}

// Each event moves one step, however large its delta, and a purely horizontal one moves none.
void CEMapLayer::wheelEvent(QWheelEvent* event) {
    setFocus();
    if (event->angleDelta().y() < 0) ZoomToStep(-1);
    if (event->angleDelta().y() > 0) ZoomToStep(+1);
    event->accept();
}

void CEMapLayer::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (event->button() != Qt::LeftButton || m_dragging || m_picture.isNull()) return;
    // A picture that fits the window has nothing to scroll, so no drag begins.
    if (!MapViewMath::PictureExceedsView(ClientSize(), PictureSize(), m_zoom)) return;
    m_dragging = true;
    m_drag = {event->position().toPoint().x(), event->position().toPoint().y()};
    setCursor(Qt::PointingHandCursor);
}

void CEMapLayer::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (!m_dragging) return;
    // Adds the way since the last event; m_drag then moves along so that no distance counts twice.
    // From 100 to 110 a scroll of -50 becomes -40.
    m_scroll = {m_scroll.x + p.x() - m_drag.x, m_scroll.y + p.y() - m_drag.y};
    m_drag = {p.x(), p.y()};
    update();
    // Limits the overview to about 20 refreshes a second during a drag; the release brings it up
    // to date.
    if (TickDiff(m_clock.TickMs(), m_lastProjectionUpdate) > 49) UpdateProjection();
}

void CEMapLayer::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    const QPoint p = event->position().toPoint();
    m_scroll = {m_scroll.x + p.x() - m_drag.x, m_scroll.y + p.y() - m_drag.y};
    m_dragging = false;
    unsetCursor();
    update();
    // The overview is updated right after this, before the repaint, so the scroll has to be
    // bounded here already.
    ClampScroll();
    UpdateProjection();
}

void CEMapLayer::mouseDoubleClickEvent(QMouseEvent* event) {
    IBaseEle* element = ElementAt({event->position().toPoint().x(), event->position().toPoint().y()});
    if (!element) return;
    // A video pop-up waits for its media address, and the wait may free the
    // element: what follows is read before.
    if (element->GetKind() == kEleVideo) {
        if (element->GetOnline() == 1) OpenVideoPopup(element, -1);
        return;
    }
    if (element->GetKind() == kEleHotspot) {
        std::string domainId, domainPath;
        element->GetDomain(domainId, domainPath);
        // A hot spot's id is the number of the map it leads to. The element is not used after the
        // call, since changing the map may remove it.
        m_owner.GotoMap(StrToInt(element->Id()), domainId);
    }
}

bool CEMapLayer::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        IBaseEle* element = ElementAt({help->pos().x(), help->pos().y()});
        if (element) {
            const RECT r = ElementScreenRect(*element);
            // The name is cut to 79 characters. The rectangle makes the tip vanish once the cursor
            // leaves the element.
            QToolTip::showText(help->globalPos(), element->GetName().left(79), this,
                               QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

// Turns the window position into the coordinates the elements were drawn in. Where elements
// overlap, the one added first is returned. The pointer belongs to the layer and must not be kept
// beyond a change of map.
IBaseEle* CEMapLayer::ElementAt(POINT client) const {
    const POINT point = MapViewMath::CursorToDrawing(client, m_zoom, m_scroll);
    for (const auto& element : m_elements)
        if (element->HitTest(point)) return element.get();
    return nullptr;
}

// Holds only for the current zoom and scroll, so ask again after either has changed.
RECT CEMapLayer::ElementScreenRect(const IBaseEle& element) const {
    return MapViewMath::ScreenRect(element.GetRect(), m_zoom, m_scroll);
}
