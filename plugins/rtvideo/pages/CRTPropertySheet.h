#pragma once
// The local settings sheet of the live video (bottom-bar button 3328): play,
// file, alarm reaction, password and version pages. OK applies the active
// page and closes when it agrees; Apply applies the active page and stays;
// Cancel closes without applying. Only the active page is applied.
#include <memory>
#include <string>

#include "pages/CParamSheet.h"

class CAlarmCfgPage;
class CLocalSettingPage;
class CModifyPwdPage;
class CPlayConfigPage;
class CVersionInfoPage;
class ILocalSettingsOwner;

struct LocalSettingsPlaces {
    std::string program;      // what the autostart entry starts
    std::string autostart;    // the autostart entry's path
    std::string soundFolder;  // tav/sound/ of the installation, with its slash
};

class CRTPropertySheet : public CParamSheet {
public:
    CRTPropertySheet(ILocalSettingsOwner& owner, const LocalSettingsPlaces& places, QWidget* parent);
    ~CRTPropertySheet() override;

private:
    std::unique_ptr<CLocalSettingPage> m_file;
    std::unique_ptr<CVersionInfoPage> m_version;
    std::unique_ptr<CPlayConfigPage> m_play;
    std::unique_ptr<CAlarmCfgPage> m_alarm;
    std::unique_ptr<CModifyPwdPage> m_password;
};
