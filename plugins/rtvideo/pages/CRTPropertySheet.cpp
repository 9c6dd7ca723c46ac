/*
 * Assembles the local settings sheet from five pages, giving each the owner and, where needed, a
 * path from the places struct. Construction order, tab order and destruction order are three
 * separate sequences here; OK and Apply come from the base sheet.
 */
#include "plugins/rtvideo/pages/CRTPropertySheet.h"

#include "plugins/rtvideo/models/ILocalSettingsOwner.h"
#include "plugins/rtvideo/pages/CAlarmCfgPage.h"
#include "plugins/rtvideo/pages/CLocalSettingPage.h"
#include "plugins/rtvideo/pages/CModifyPwdPage.h"
#include "plugins/rtvideo/pages/CPlayConfigPage.h"
#include "plugins/rtvideo/pages/CVersionInfoPage.h"

CRTPropertySheet::CRTPropertySheet(ILocalSettingsOwner& owner, const LocalSettingsPlaces& places, QWidget* parent)
    : CParamSheet(owner.LanguageText("realtime", "system_cfg"), owner.LanguageText("realtime", "system_cfg"), parent,
                  owner.LanguageText("realtime", "page_list")) {
    // Made in this order, shown with the play page first.
    m_file = std::make_unique<CLocalSettingPage>(owner);
    m_version = std::make_unique<CVersionInfoPage>(owner);
    m_play = std::make_unique<CPlayConfigPage>(owner, AutostartEntry(places.autostart, places.program));
    m_alarm = std::make_unique<CAlarmCfgPage>(owner, places.soundFolder);
    m_password = std::make_unique<CModifyPwdPage>(owner);
    m_play->SetTitle(owner.LanguageText("realtime", "local_cfg"));
    m_file->SetTitle(owner.LanguageText("realtime", "file_cfg"));
    m_alarm->SetTitle(owner.LanguageText("realtime", "alarm_cfg"));
    m_password->SetTitle(owner.LanguageText("realtime", "modify_pwd"));
    m_version->SetTitle(owner.LanguageText("realtime", "version_info"));
    // These calls set the tab order: play, file, alarm, password, version. Raw pointers are
    // passed, so the unique_ptr members keep ownership.
    AddPage(m_play.get());
    AddPage(m_file.get());
    AddPage(m_alarm.get());
    AddPage(m_password.get());
    AddPage(m_version.get());
}

// A Qt child deleted first leaves its parent's child list. Without these resets the pages would
// still go before the base's destructor, but in member order.
CRTPropertySheet::~CRTPropertySheet() {
    // The pages are children of the sheet once shown: they go here, before the sheet's widgets.
    m_password.reset();
    m_alarm.reset();
    m_play.reset();
    m_version.reset();
    m_file.reset();
}
