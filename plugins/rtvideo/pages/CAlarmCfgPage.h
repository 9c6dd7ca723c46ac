#pragma once
// The alarm reaction tab of the local settings sheet: the alarm sound (one
// of four under tav/sound/, with a test button), frame flashing and
// maximising the alarm's window.
#include <memory>
#include <string>

#include "controls/CZPropertyPage.h"
#include "plugins/rtvideo/models/AlarmSettingsModel.h"

class CAlarmSound;
class ILocalSettingsOwner;

class CAlarmCfgPage : public CZPropertyPage {
public:
    static constexpr int kTemplateId = 2041;
    // `soundFolder`: the installation's tav/sound/ with its trailing slash.
    CAlarmCfgPage(ILocalSettingsOwner& owner, std::string soundFolder, QWidget* parent = nullptr);
    ~CAlarmCfgPage() override;

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The sound of the checked button, played as the test button does; false when it cannot play.
    bool PlayTestSound();

private:
    void EnableSoundChoice();
    int CheckedSound();

    ILocalSettingsOwner& m_owner;
    std::string m_soundFolder;
    AlarmSettings m_stored;
    std::unique_ptr<CAlarmSound> m_player;
};
