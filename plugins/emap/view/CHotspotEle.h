#pragma once
// A hot spot leading to another map; it blinks for as long as the map shows.
#include "plugins/emap/view/CBaseEle.h"

class CHotspotEle : public CBaseEle {
public:
    CHotspotEle(std::string id, IClock& clock);

    const QImage* GetAlarmImage() const override { return &m_alarmPicture; }
    int32_t GetKind() const override { return kEleHotspot; }
    const QImage* GetImage() const override { return &m_picture; }

private:
    QImage m_alarmPicture;
};
