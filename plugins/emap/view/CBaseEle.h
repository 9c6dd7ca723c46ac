/*
 * Holds the state common to map elements behind the IBaseEle interface, so that a layer can place,
 * draw and hit-test them without knowing their kind. The inline setters only store a value and ask
 * for no repaint, so whoever changes an element that is on screen has to request one.
 */
#pragma once
// What every map element shares: position, drawing of its picture and name,
// hit test, alarm flag and time, online state and domain.
#include <QFont>

#include "plugins/emap/view/IBaseEle.h"

class IClock;

class CBaseEle : public IBaseEle {
public:
    CBaseEle(std::string id, IClock& clock);

    int SetPosition(int x, int y) override;
    int Draw(QPainter& painter, POINT origin, bool allowAlarm) override;
    // The layer calls this for one phase of a blink and Draw with allowAlarm true for the other.
    int DrawNormal(QPainter& painter, POINT origin) override;
    bool HitTest(POINT point) const override;
    QString GetName() const override { return m_name; }
    void SetName(const QString& name) override { m_name = name; }
    void SetTextColor(COLORREF colour) override { m_textColour = colour; }
    void SetAlarm(int flag) override { m_alarm = flag; }
    int32_t GetId(char* buffer, size_t size) const override;
    const std::string& Id() const override { return m_id; }
    RECT GetRect() const override;
    POINT GetPosition() const override { return {m_x, m_y}; }
    int IsAlarm() const override { return m_alarm; }
    void SetAlarmTime(uint32_t start, uint32_t duration, int reset) override;
    void GetAlarmTime(uint32_t& start, uint32_t& duration) const override;
    int CheckAlarm() override;
    int SetOnline(int state) override;
    int GetOnline() const override { return m_online; }
    void SetDomain(const char* domainId, const char* domainPath) override;
    void GetDomain(std::string& domainId, std::string& domainPath) const override;

protected:
    void DrawPicture(QPainter& painter, POINT origin, const QImage* picture);

    QImage m_picture;  // its size is the element's size, whatever picture is drawn
    // Held by reference and not owned, so the clock must outlive the element.
    IClock& m_clock;

private:
    int m_alarm = 0;
    std::string m_id;
    int32_t m_x = 0;
    int32_t m_y = 0;
    POINT m_drawn{0, 0};
    QFont m_font;
    QString m_name;
    COLORREF m_textColour;
    uint32_t m_alarmStart = 0;
    uint32_t m_alarmDuration = 0;
    // Defaults to 1, the value CEMapLayer requires before a double click opens a video element's
    // pop-up.
    int m_online = 1;
    std::string m_domainId;
    std::string m_domainPath;
};
