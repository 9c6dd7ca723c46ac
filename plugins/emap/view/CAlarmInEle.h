#pragma once
// An alarm input ("AI" in its GU id) or output ("AO") on the map. An id with
// neither code is taken as an alarm output without a picture: it cannot be
// hit and never takes part in latched alarms.
#include "plugins/emap/view/CBaseEle.h"

class CAlarmInEle : public CBaseEle {
public:
    CAlarmInEle(std::string id, IClock& clock);

    const QImage* GetAlarmImage() const override { return &m_alarmPicture; }
    int32_t GetKind() const override { return m_kind; }
    const QImage* GetImage() const override { return &m_picture; }

private:
    QImage m_alarmPicture;
    int32_t m_kind = kEleAlarmOut;
};
