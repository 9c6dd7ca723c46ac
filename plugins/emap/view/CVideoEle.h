#pragma once
// A video channel on the map: its picture follows the online state.
#include "plugins/emap/view/CBaseEle.h"

class CVideoEle : public CBaseEle {
public:
    CVideoEle(std::string id, IClock& clock);

    const QImage* GetAlarmImage() const override { return &m_alarmPicture; }
    int32_t GetKind() const override { return kEleVideo; }
    const QImage* GetImage() const override { return GetOnline() == 1 ? &m_picture : &m_offlinePicture; }

    void SetGuDomain(const std::string& domain) { m_guDomain = domain; }
    const std::string& GuDomain() const { return m_guDomain; }
    // 0 main stream, 1 first sub-stream, 2 second sub-stream, 8 adaptive.
    int StreamKind() const { return m_streamKind; }
    void SetStreamKind(int kind) { m_streamKind = kind; }

private:
    std::string m_guDomain;
    int m_streamKind = 0;
    QImage m_alarmPicture;
    QImage m_offlinePicture;
};
