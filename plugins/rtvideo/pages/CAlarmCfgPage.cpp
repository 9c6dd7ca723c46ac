/*
 * Builds the alarm page's controls in code, fills them from the stored settings and hands the
 * operator's choice to ApplyAlarmSettings when the page is applied. OnInitDialog has to run first,
 * since the other methods look the controls up by id. The sound check box governs the test button
 * and the four sound buttons, and the same player serves every test sound until applying stops it.
 */
#include "plugins/rtvideo/pages/CAlarmCfgPage.h"

#include "controls/CZCheckBox.h"
#include "controls/CZRadioButton.h"
#include "controls/ControlMessages.h"
#include "pages/SettingsPageControls.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/models/CAlarmSound.h"
#include "plugins/rtvideo/models/ILocalSettingsOwner.h"

namespace {

enum : int {
    kSoundGroup = 2217,
    kSoundEnable = 2216,
    kTestButton = 2197,
    kFlashGroup = 2219,
    kFlicker = 2218,
    kMaximise = 2220,
};

// The four sound buttons in the order of their sounds.
constexpr int kSoundButtons[4] = {2118, 2119, 2121, 2120};

}  // namespace

CAlarmCfgPage::CAlarmCfgPage(ILocalSettingsOwner& owner, std::string soundFolder, QWidget* parent)
    : CZPropertyPage(kTemplateId, parent),
      m_owner(owner),
      m_soundFolder(std::move(soundFolder)),
      m_player(std::make_unique<CAlarmSound>()) {
    resize(470, 360);
}

CAlarmCfgPage::~CAlarmCfgPage() = default;

BOOL CAlarmCfgPage::OnInitDialog() {
    CZPropertyPage::OnInitDialog();
    auto text = [this](const char* key) { return m_owner.LanguageText("realtime", key); };
    AddPageGroup(this, kSoundGroup, QRect(10, 8, 450, 150));
    AddPageCheck(this, kSoundEnable, QRect(30, 24, 250, 20), text("sound_enable"));
    AddPageButton(this, kTestButton, QRect(330, 22, 80, 24), text("test"), text("test"));
    // Two columns and two rows: the fourth button, i = 3, lands at x = 50 + 180 = 230 and y = 64 +
    // 34 = 98.
    for (int i = 0; i < 4; ++i)
        AddPageRadio(this, kSoundButtons[i], QRect(50 + (i % 2) * 180, 64 + (i / 2) * 34, 160, 20),
                     text("sound") + std::to_wstring(i + 1));
    AddPageGroup(this, kFlashGroup, QRect(10, 168, 450, 90));
    AddPageCheck(this, kFlicker, QRect(30, 186, 400, 20), text("border_flicker"));
    AddPageCheck(this, kMaximise, QRect(30, 220, 400, 20), text("border_max"));

    // Kept as a member because ApplyPage passes it on beside the new choice.
    m_stored = LoadAlarmSettings(m_owner.SettingsConfig());
    static_cast<CZCheckBox*>(GetDlgItem(this, kSoundEnable))->SetCheck(m_stored.sound ? 1 : 0);
    // Sound numbers count from 1 and must lie within 1 to 4 here: sound 3 checks the button at
    // index 2.
    static_cast<CZRadioButton*>(GetDlgItem(this, kSoundButtons[m_stored.soundNumber - 1]))->SetCheck(1);
    static_cast<CZCheckBox*>(GetDlgItem(this, kFlicker))->SetCheck(m_stored.flicker ? 1 : 0);
    static_cast<CZCheckBox*>(GetDlgItem(this, kMaximise))->SetCheck(m_stored.maximise ? 1 : 0);
    // Brings the buttons in line with the state just loaded, before any click.
    EnableSoundChoice();
    return TRUE;
}

void CAlarmCfgPage::EnableSoundChoice() {
    const bool on = CheckState(this, kSoundEnable) != 0;
    GetDlgItem(this, kTestButton)->setEnabled(on);
    for (int id : kSoundButtons) GetDlgItem(this, id)->setEnabled(on);
}

// Gives the sound number from 1 to 4, or 0 when no button is checked.
int CAlarmCfgPage::CheckedSound() {
    for (int i = 0; i < 4; ++i)
        if (CheckState(this, kSoundButtons[i])) return i + 1;
    return 0;
}

bool CAlarmCfgPage::PlayTestSound() { return m_player->Play(AlarmSoundPath(m_soundFolder, CheckedSound())); }

LRESULT CAlarmCfgPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Sent for the other check boxes too; refreshing again is harmless, because the state is read
    // from the sound box itself.
    if (msg == WM_CHECKBOX_CLICKED) {
        EnableSoundChoice();
        return 0;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == kTestButton) {
        PlayTestSound();
        return 0;
    }
    return CZPropertyPage::WindowProc(msg, wParam, lParam);
}

BOOL CAlarmCfgPage::ApplyPage() {
    // Ends a test sound that is still playing before the settings are handed over.
    m_player->Stop();
    AlarmSettings chosen;
    chosen.sound = CheckState(this, kSoundEnable) != 0;
    chosen.soundNumber = CheckedSound();
    chosen.flicker = CheckState(this, kFlicker) != 0;
    chosen.maximise = CheckState(this, kMaximise) != 0;
    ApplyAlarmSettings(m_owner, m_soundFolder, m_stored, chosen);
    return TRUE;
}
