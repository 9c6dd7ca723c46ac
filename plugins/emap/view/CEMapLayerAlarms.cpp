// The map layer's alarms: blinking elements, latched alarm inputs, online
// states, video pop-up requests and the map preview.
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "palette/EMapPalette.h"
#include "platform/Clock.h"
#include "plugins/emap/models/MapViewMath.h"
#include "plugins/emap/view/CEMapLayer.h"
#include "plugins/emap/view/CVideoEle.h"
#include "plugins/emap/view/IEMapLayerOwner.h"

namespace {

// Used for device and element ids only; domain ids are compared with == and must match exactly,
// case included.
bool SameText(const std::string& a, const std::string& b) { return StrCompareNoCase(a, b) == 0; }

}  // namespace

// A linear scan that returns the first match in list order, or null. The pointer is borrowed from
// m_elements and ends with ClearMap, so do not keep it across a map change.
IBaseEle* CEMapLayer::FindElement(const std::string& guId, const std::string& domainId) const {
    for (const auto& element : m_elements) {
        std::string domain, path;
        element->GetDomain(domain, path);
        if (SameText(element->Id(), guId) && domain == domainId) return element.get();
    }
    return nullptr;
}

// OnAlarmNotice asks this before it adds an id, which keeps the list free of ids that differ only
// in case.
bool CEMapLayer::IsLatched(const std::string& guId) const {
    for (const std::string& latched : m_latchedAlarms)
        if (SameText(latched, guId)) return true;
    return false;
}

// m_latchedAlarms is left alone on purpose: latched ids outlive the map. Queued online states go,
// because the elements they could have reached are gone.
void CEMapLayer::ClearMap() {
    m_blinkActive = false;
    m_elements.clear();
    m_places.clear();
    m_onlineQueue.clear();
}

// The tick does nothing only while no id is latched and no blink order has come since ClearMap.
// CheckAlarm runs before the repaint is asked for, and elements without an alarm are neither
// checked nor repainted.
void CEMapLayer::BlinkTick() {
    if (m_latchedAlarms.empty() && !m_blinkActive) return;
    ++m_blinkCounter;
    for (const auto& element : m_elements) {
        if (!element->IsAlarm()) continue;
        element->CheckAlarm();
        const RECT r = ElementScreenRect(*element);
        update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top + 14));  // the name below too
    }
}

// A reset passes 1 as the last argument and raises no alarm. Otherwise the time is set before the
// alarm, since an alarm without time ends at the next blink. An off-line video gets neither, yet
// the tick is still switched on.
void CEMapLayer::ApplyBlink(IBaseEle& element, const BlinkOrder& order) {
    if (order.resetOnly) {
        element.SetAlarmTime(order.start, order.duration, 1);
    } else if (!(element.GetKind() == kEleVideo && element.GetOnline() == 0)) {
        element.SetAlarmTime(order.start, order.duration, 0);
        element.SetAlarm(1);
    }
    m_blinkActive = true;
}

// The pop-up comes last because the owner may wait inside OpenVideo, and nothing of the layer is
// touched after it returns.
void CEMapLayer::BlinkElement(const std::string& guId, const std::string& domainId, uint32_t start, uint32_t duration,
                              bool resetOnly, bool openVideo, int streamKind) {
    IBaseEle* element = FindElement(guId, domainId);
    if (!element) return;
    ApplyBlink(*element, {guId, domainId, start, duration, resetOnly, openVideo, streamKind});
    if (openVideo && element->GetKind() == kEleVideo && element->GetOnline() == 1) OpenVideoPopup(element, streamKind);
}

// The index replaces one FindElement scan per order: 200 orders on 500 elements cost 500 inserts
// and 200 lookups instead of up to 100,000 comparisons. Pop-ups are returned, not opened, so the
// caller can wait for each without the layer's pointers in use.
std::vector<MapVideoRequest> CEMapLayer::BlinkElements(const std::vector<BlinkOrder>& orders) {
    // Ids compare without case, as FindElement does; the first of equal elements wins.
    auto key = [](const std::string& guId, const std::string& domainId) {
        std::string text = guId;
        // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
        // above 127 are where char is signed.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The line break keeps the two ids apart. "AB1" in domain "D2" gives "ab1", a break and
        // "D2"; without it "ab" with "1D2" would give the same key.
        return text + '\n' + domainId;
    };
    std::unordered_map<std::string, IBaseEle*> index;
    index.reserve(m_elements.size());
    for (const auto& element : m_elements) {
        std::string domain, path;
        element->GetDomain(domain, path);
        index.emplace(key(element->Id(), domain), element.get());
    }
    std::vector<std::pair<IBaseEle*, int>> popups;  // element and stream, in the order first asked
    for (const BlinkOrder& order : orders) {
        const auto found = index.find(key(order.guId, order.domainId));
        if (found == index.end()) continue;
        ApplyBlink(*found->second, order);
        if (!order.openVideo) continue;
        // An element asked for twice gets one pop-up, in the place of its first order and with the
        // stream of its last. Orders A/0, B/1, A/1 give A with stream 1, then B with stream 1.
        const auto asked = std::find_if(popups.begin(), popups.end(),
                                        [&](const std::pair<IBaseEle*, int>& p) { return p.first == found->second; });
        if (asked == popups.end())
            popups.emplace_back(found->second, order.streamKind);
        else
            asked->second = order.streamKind;
    }
    std::vector<MapVideoRequest> requests;
    for (const auto& [element, streamKind] : popups) {
        MapVideoRequest request;
        if (VideoRequest(element, streamKind, request)) requests.push_back(std::move(request));
    }
    return requests;
}

// Scrolling is needed only when the zoomed picture is larger than the widget in width or height.
// When it fits and no pop-up is asked, the search is skipped too.
void CEMapLayer::LocateElement(const std::string& guId, const std::string& domainId, int streamKind, bool openVideo) {
    if (m_picture.isNull()) return;
    const bool fits = width() >= static_cast<int>(m_picture.width() * m_zoom) &&
                      height() >= static_cast<int>(m_picture.height() * m_zoom);
    if (fits && !openVideo) return;
    IBaseEle* element = FindElement(guId, domainId);
    if (!element) return;
    if (!fits) {
        const RECT r = ElementScreenRect(*element);
        // The scroll moves by the distance from the element's centre to the view's centre. With
        // height 600 and an element from 700 to 740 it changes by 300 - 720 = -420; ClampScroll
        // then limits the result.
        m_scroll.y += height() / 2 - (r.top + r.bottom) / 2;
        m_scroll.x += width() / 2 - (r.left + r.right) / 2;
        ClampScroll();
        update();
        if (TickDiff(m_clock.TickMs(), m_lastProjectionUpdate) > 49) UpdateProjection();
    }
    if (openVideo && element->GetKind() == kEleVideo && element->GetOnline() == 1) OpenVideoPopup(element, streamKind);
}

// The start is kept, so a running blink changes its length without starting over. With an old
// major time of 30 and new times 60 and 10, a duration of 30 becomes 60 and one of 15 becomes 10.
void CEMapLayer::ApplyBlinkSettings(uint32_t oldMajor, uint32_t newMajor, uint32_t newMinor, bool blinkOff) {
    for (const auto& element : m_elements) {
        uint32_t start = 0, duration = 0;
        element->GetAlarmTime(start, duration);
        if (blinkOff)
            element->SetAlarmTime(start, duration, 1);
        else
            element->SetAlarmTime(start, duration == oldMajor ? newMajor : newMinor, 0);
    }
}

void CEMapLayer::OnAlarmNotice(const std::string& guId) {
    // Host alarms of alarm outputs latch; like every latched alarm they are
    // restored after a map change and released by "clear_blink" (ClearBlink).
    if (!SameText(GetGuIdField(guId, kGuIdTypeCode), "AO") || IsLatched(guId)) return;
    const std::string login = m_owner.LoginDomainId();
    for (const auto& element : m_elements) {
        std::string domain, path;
        element->GetDomain(domain, path);
        if (domain == login && SameText(element->Id(), guId)) {
            // Until cleared, as a latched element added later: an alarm without time ends at the next blink.
            element->SetAlarmTime(m_clock.TickMs(), kAlarmUntilCleared, 0);
            element->SetAlarm(1);
            break;
        }
    }
    // The id latches even if the map shown has no such element. The non-empty list also keeps
    // BlinkTick running, as m_blinkActive is not set here.
    m_latchedAlarms.push_back(guId);
}

void CEMapLayer::ClearBlink(IBaseEle* element) {
    if (!element || element->GetKind() == kEleHotspot) return;
    element->SetAlarmTime(m_clock.TickMs(), kAlarmUntilCleared, 1);
    std::string domain, path;
    element->GetDomain(domain, path);
    // Latched ids carry no domain, so an element of another domain stops here; otherwise its id
    // could release an alarm of the login domain.
    if (domain != m_owner.LoginDomainId()) return;
    if (element->GetKind() == kEleAlarmIn || element->GetKind() == kEleAlarmOut) {
        for (auto it = m_latchedAlarms.begin(); it != m_latchedAlarms.end();) {
            it = SameText(*it, element->Id()) ? m_latchedAlarms.erase(it) : it + 1;
        }
    }
    m_owner.ClearAlarm(element->Id());
}

// The timer is started only when idle: starting a running one would begin its interval again, and
// a steady stream of records could hold the queue back.
void CEMapLayer::QueueOnlineState(const PuOnlineState& record) {
    m_onlineQueue.push_back(record);
    if (!m_onlineTimer.isActive()) m_onlineTimer.start();
}

// Records are applied in order of arrival, so the last state of a device wins. A record names a
// device, not a channel, so the inner loop has no break: each video of that device on the map
// takes the state.
void CEMapLayer::DrainOnlineQueue() {
    while (!m_onlineQueue.empty()) {
        const PuOnlineState record = m_onlineQueue.front();
        m_onlineQueue.pop_front();
        const std::string puId = TextFromField(record.puid, sizeof record.puid);
        const std::string domainId = TextFromField(record.domainId, sizeof record.domainId);
        for (const auto& element : m_elements) {
            if (element->GetKind() != kEleVideo) continue;
            std::string domain, path;
            element->GetDomain(domain, path);
            if (domain != domainId || !SameText(GetGuIdField(element->Id(), kGuIdDeviceId), puId)) continue;
            element->SetOnline(record.puState);
            const RECT r = ElementScreenRect(*element);
            update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
        }
    }
}

// The request is filled with copies and stays valid after the element is gone. A streamKind of -1
// takes the element's own stream. The stream enters playKey but not popupKey, so two streams of
// one channel share a pop-up key.
bool CEMapLayer::VideoRequest(IBaseEle* element, int streamKind, MapVideoRequest& request) const {
    auto* video = dynamic_cast<CVideoEle*>(element);
    if (!video || video->GetOnline() != 1) return false;
    request.guId = video->Id();
    request.name = video->GetName().toStdString();
    video->GetDomain(request.domainId, request.domainPath);
    request.playKey = MapViewMath::PlayKey(request.guId, streamKind == -1 ? video->StreamKind() : streamKind);
    request.popupKey = request.guId + request.domainId;
    return true;
}

void CEMapLayer::OpenVideoPopup(IBaseEle* element, int streamKind) {
    MapVideoRequest request;
    if (VideoRequest(element, streamKind, request)) m_owner.OpenVideo(request);
}

// The preview is cut from the picture at its original size; the layer's zoom and scroll play no
// part. Each false return comes before painting, so the target is then unchanged.
bool CEMapLayer::DrawMapPreview(QImage& target, const std::string& guId, const std::string& domainId) const {
    if (target.isNull() || guId.empty() || m_picture.isNull()) return false;
    const IBaseEle* found = FindElement(guId, domainId);
    if (!found || !found->GetImage()) return false;
    // An element without an image gets an empty rectangle. Its intersection below is empty as
    // well, which keeps the loop from dereferencing a null image.
    auto pictureRect = [](const IBaseEle& element) {
        const POINT p = element.GetPosition();
        const QImage* image = element.GetImage();
        return QRect(p.x, p.y, image ? image->width() : 0, image ? image->height() : 0);
    };
    const QRect element = pictureRect(*found);
    // PreviewSpan answers a range, not a point: x is its start and y its end, hence the width
    // across.y - across.x below.
    const POINT across =
        MapViewMath::PreviewSpan(element.left(), element.left() + element.width(), target.width(), m_picture.width());
    const POINT down =
        MapViewMath::PreviewSpan(element.top(), element.top() + element.height(), target.height(), m_picture.height());
    const QRect window(across.x, down.x, across.y - across.x, down.y - down.x);
    QPainter painter(&target);
    painter.drawImage(QPoint(0, 0), m_picture, window);
    QFont font;
    font.setPixelSize(12);
    painter.setFont(font);
    const COLORREF name = EMapPalette::kElementName;
    painter.setPen(QColor(GetRValue(name), GetGValue(name), GetBValue(name)));
    for (const auto& each : m_elements) {
        const QRect r = pictureRect(*each);
        const QRect shown = r.intersected(window);
        if (shown.isEmpty()) continue;
        // Only the visible part is copied. With the window at (100, 50) and a 32 by 32 element at
        // (90, 60), 22 columns are drawn at (0, 10), read from column 10 of the element's image.
        painter.drawImage(shown.topLeft() - window.topLeft(), *each->GetImage(), shown.translated(-r.topLeft()));
        painter.drawText(QPoint(shown.left() - window.left(), r.height() + shown.top() - window.top() + 12),
                         each->GetName());
    }
    return true;
}
