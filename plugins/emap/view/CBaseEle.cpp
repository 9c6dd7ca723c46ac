/*
 * Draws a map element with its name and keeps its position, alarm times and domain. Each draw
 * stores the origin it was given, and GetRect and HitTest work from that origin, so a hit matches
 * the last drawing. Times raised by SetAlarmTime hold until CheckAlarm finds the duration over, or
 * until a reset or SetOnline clears them.
 */
#include "plugins/emap/view/CBaseEle.h"

#include <QPainter>

#include <cstring>

#include "palette/EMapPalette.h"
#include "platform/Clock.h"

CBaseEle::CBaseEle(std::string id, IClock& clock)
    : m_clock(clock), m_id(std::move(id)), m_textColour(EMapPalette::kElementName) {
    m_font.setPixelSize(12);
    m_font.setStyleHint(QFont::SansSerif);
}

int CBaseEle::SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
    return 0;
}

void CBaseEle::DrawPicture(QPainter& painter, POINT origin, const QImage* picture) {
    m_drawn = origin;
    const int left = m_x + origin.x;
    const int top = m_y + origin.y;
    if (picture && !picture->isNull()) painter.drawImage(QPoint(left, top), *picture);
    if (m_name.isEmpty()) return;
    painter.save();
    painter.setFont(m_font);
    painter.setPen(QColor(GetRValue(m_textColour), GetGValue(m_textColour), GetBValue(m_textColour)));
    const QFontMetrics metrics(m_font);
    // Placed by the height of the normal picture even when the alarm picture is drawn, so the name
    // does not jump.
    painter.drawText(QPoint(left, top + m_picture.height() + metrics.ascent()), m_name);
    painter.restore();
}

int CBaseEle::Draw(QPainter& painter, POINT origin, bool allowAlarm) {
    DrawPicture(painter, origin, allowAlarm && m_alarm ? GetAlarmImage() : GetImage());
    return 0;
}

int CBaseEle::DrawNormal(QPainter& painter, POINT origin) {
    DrawPicture(painter, origin, GetImage());
    return 0;
}

RECT CBaseEle::GetRect() const {
    const int left = m_drawn.x + m_x;
    const int top = m_drawn.y + m_y;
    return {left, top, left + m_picture.width(), top + m_picture.height()};
}

bool CBaseEle::HitTest(POINT point) const {
    const RECT r = GetRect();
    return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

// Returns the full length even when the copy is cut: "AB123" into 4 bytes gives "AB1" and returns
// 5.
int32_t CBaseEle::GetId(char* buffer, size_t size) const {
    if (buffer && size > 0) {
        const size_t count = m_id.size() < size - 1 ? m_id.size() : size - 1;
        std::memcpy(buffer, m_id.data(), count);
        buffer[count] = '\0';
    }
    return static_cast<int32_t>(m_id.size());
}

// Without reset both values can only grow. A reset shorter than the stored duration is ignored:
// with 30 stored, 10 changes nothing.
void CBaseEle::SetAlarmTime(uint32_t start, uint32_t duration, int reset) {
    if (!reset) {
        if (start > m_alarmStart) m_alarmStart = start;
        if (duration > m_alarmDuration) m_alarmDuration = duration;
        return;
    }
    if (duration >= m_alarmDuration) m_alarmStart = m_alarmDuration = 0;
}

void CBaseEle::GetAlarmTime(uint32_t& start, uint32_t& duration) const {
    start = m_alarmStart;
    duration = m_alarmDuration;
}

int CBaseEle::CheckAlarm() {
    // The start is in milliseconds, the duration in seconds: with a duration of 5, the alarm holds
    // at 4999 ms and ends at 5000.
    if ((m_clock.TickMs() - m_alarmStart) / 1000 < m_alarmDuration) return 1;
    m_alarm = 0;
    m_alarmStart = 0;
    m_alarmDuration = 0;
    return 0;
}

// Leaves m_alarm set; the next CheckAlarm clears it, as the duration is then 0.
int CBaseEle::SetOnline(int state) {
    m_online = state;
    m_alarmStart = 0;
    m_alarmDuration = 0;
    return 0;
}

void CBaseEle::SetDomain(const char* domainId, const char* domainPath) {
    m_domainId = domainId ? domainId : "";
    m_domainPath = domainPath ? domainPath : "";
}

void CBaseEle::GetDomain(std::string& domainId, std::string& domainPath) const {
    domainId = m_domainId;
    domainPath = m_domainPath;
}
