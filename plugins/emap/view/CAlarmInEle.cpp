/*
 * Reads the type code in the element's id once, at construction, to choose the picture and kind
 * its getters return afterwards.
 */
#include "plugins/emap/view/CAlarmInEle.h"

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "controls/SkinImage.h"

CAlarmInEle::CAlarmInEle(std::string id, IClock& clock) : CBaseEle(std::move(id), clock) {
    const std::string code = GetGuIdField(Id(), kGuIdTypeCode);
    if (StrCompareNoCase(code, "AO") == 0) {
        LoadSkinImagePremultiplied("realtime\\cu_tree_output.png", m_picture);
        m_kind = kEleAlarmOut;
    } else if (StrCompareNoCase(code, "AI") == 0) {
        LoadSkinImagePremultiplied("realtime\\cu_tree_input.png", m_picture);
        m_kind = kEleAlarmIn;
    }
    // Loaded whatever the code; CBaseEle::Draw asks for it while an alarm shows.
    LoadSkinImagePremultiplied("realtime\\cu_tree_alarm_bell.png", m_alarmPicture);
}
