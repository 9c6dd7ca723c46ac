/*
 * Loads a hot spot's normal and alarm pictures and puts it in alarm from construction on, with no
 * alarm record needed.
 */
#include "plugins/emap/view/CHotspotEle.h"

#include "controls/SkinImage.h"
#include "platform/Clock.h"

CHotspotEle::CHotspotEle(std::string id, IClock& clock) : CBaseEle(std::move(id), clock) {
    LoadSkinImagePremultiplied("realtime\\cu_hotspot.png", m_picture);
    LoadSkinImagePremultiplied("realtime\\cu_sel_hotspot.png", m_alarmPicture);
    SetAlarm(1);
    SetAlarmTime(m_clock.TickMs(), kAlarmUntilCleared, 0);
}
