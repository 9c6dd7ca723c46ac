#pragma once
// One thing placed on a map picture: a video channel, an alarm input or
// output, or a hot spot leading to another map. Positions are picture pixels;
// rectangles are in the units of the last drawing. User-interface thread.
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/WinTypes.h"

class QPainter;

enum MapElementKindCode : int32_t {
    kEleVideo = 0,
    kEleAlarmOut = 1,
    kEleAlarmIn = 2,
    kEleHotspot = 3,
};

// An alarm duration that lasts until it is cleared.
constexpr uint32_t kAlarmUntilCleared = 0xFFFFFFFFu;

class IBaseEle {
public:
    virtual int SetPosition(int x, int y) = 0;
    virtual const QImage* GetAlarmImage() const = 0;
    // The alarm picture when allowed and in alarm, else the normal one; then the name.
    virtual int Draw(QPainter& painter, POINT origin, bool allowAlarm) = 0;
    virtual int DrawNormal(QPainter& painter, POINT origin) = 0;
    virtual bool HitTest(POINT point) const = 0;
    virtual QString GetName() const = 0;
    virtual void SetName(const QString& name) = 0;
    virtual void SetTextColor(COLORREF colour) = 0;
    virtual int32_t GetKind() const = 0;
    virtual void SetAlarm(int flag) = 0;
    // Copies at most min(size - 1, id length) bytes and a terminator; returns
    // the id's whole length.
    virtual int32_t GetId(char* buffer, size_t size) const = 0;
    virtual const std::string& Id() const = 0;
    virtual RECT GetRect() const = 0;
    virtual POINT GetPosition() const = 0;
    virtual int IsAlarm() const = 0;
    // reset 0 merges (the later start, the longer duration); otherwise, when
    // `duration` is at least the element's, both become 0.
    virtual void SetAlarmTime(uint32_t start, uint32_t duration, int reset) = 0;
    virtual void GetAlarmTime(uint32_t& start, uint32_t& duration) const = 0;
    // 1 while the alarm time runs; otherwise ends the alarm and returns 0.
    virtual int CheckAlarm() = 0;
    virtual const QImage* GetImage() const = 0;
    virtual int SetOnline(int state) = 0;
    virtual int GetOnline() const = 0;
    virtual void SetDomain(const char* domainId, const char* domainPath) = 0;
    virtual void GetDomain(std::string& domainId, std::string& domainPath) const = 0;
    virtual ~IBaseEle() = default;
};
