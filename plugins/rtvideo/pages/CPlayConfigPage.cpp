/*
 * Shows start-up, inactivity and play settings as check boxes, combos and one edit, and writes
 * them back as a single settings struct. OnInitDialog creates the controls first, then fills them
 * from LoadPlaySettings; ApplyPage collects the same fields and passes them to ApplyPlaySettings.
 * Both directions use the owner and the autostart entry held by the page, so the owner must
 * outlive it. The minutes edit follows the state of the idle lock box through EnableMinutes.
 */
#include "plugins/rtvideo/pages/CPlayConfigPage.h"

#include "controls/CZCheckBox.h"
#include "controls/CZEdit.h"
#include "controls/ControlMessages.h"
#include "pages/SettingsPageControls.h"
#include "platform/ui/DialogItems.h"
#include "plugins/rtvideo/models/ILocalSettingsOwner.h"
#include "plugins/rtvideo/models/PlaySettingsModel.h"

namespace {

// Control ids within this page. Creation, loading and applying all find a control by these ids,
// and the casts below rely on each id keeping its kind of control.
enum : int {
    kGeneralGroup = 2201,
    kGeneralTitle = 2187,
    kAutoRun = 2198,
    kAutoLogin = 2199,
    kAutoPlay = 2200,
    kIdleLock = 2218,
    kIdleMinutes = 2080,
    kIdleUnit = 2220,
    kPlayGroup = 2202,
    kPlayTitle = 2186,
    kTransportLabel = 2182,
    kTransport = 2184,
    kLevelLabel = 2183,
    kLevel = 2029,
    kAudioLabel = 2185,
    kAudio = 2030,
    kTransportNote = 2188,
    kLevelNote = 2189,
    kAudioNote = 2190,
    kIntercept = 2203,
};

}  // namespace

CPlayConfigPage::CPlayConfigPage(ILocalSettingsOwner& owner, AutostartEntry autostart, QWidget* parent)
    : CZPropertyPage(kTemplateId, parent), m_owner(owner), m_autostart(std::move(autostart)) {
    resize(470, 360);
}

// Looks up a text in the "realtime" section through the owner, so callers give only the key.
std::wstring CPlayConfigPage::Text(const char* key) { return m_owner.LanguageText("realtime", key); }

BOOL CPlayConfigPage::OnInitDialog() {
    CZPropertyPage::OnInitDialog();
    AddPageGroup(this, kGeneralGroup, QRect(10, 8, 450, 150));
    AddPageLabel(this, kGeneralTitle, QRect(20, 14, 300, 18), Text("general_cfg"));
    AddPageCheck(this, kAutoRun, QRect(30, 40, 200, 20), Text("auto_run"));
    AddPageCheck(this, kAutoLogin, QRect(240, 40, 200, 20), Text("auto_login"));
    AddPageCheck(this, kAutoPlay, QRect(30, 70, 410, 20), Text("auto_play"));
    AddPageCheck(this, kIdleLock, QRect(30, 100, 200, 20), Text("non_action"));
    // The same language text serves as the edit's name and, in the next line, as the visible label
    // beside it.
    AddPageEdit(this, kIdleMinutes, QRect(240, 100, 40, 22), Text("nonaction_lock"), 2, true);
    AddPageLabel(this, kIdleUnit, QRect(288, 103, 165, 18), Text("nonaction_lock"));

    AddPageGroup(this, kPlayGroup, QRect(10, 168, 450, 180));
    AddPageLabel(this, kPlayTitle, QRect(20, 174, 300, 18), Text("play_config"));
    AddPageLabel(this, kTransportLabel, QRect(30, 203, 110, 18), Text("stream_protocol"));
    AddPageCombo(this, kTransport, QRect(145, 200, 130, 22), Text("stream_protocol"), {{L"TCP", 0}, {L"UDP", 1}});
    AddPageLabel(this, kTransportNote, QRect(285, 203, 170, 18), Text("setting_desc"));
    AddPageLabel(this, kLevelLabel, QRect(30, 233, 110, 18), Text("defaul_codec_level"));
    // The last entry has value 8, not 3. Loading and applying go by the value rather than the
    // position, so entries can be moved without changing the stored meaning.
    AddPageCombo(this, kLevel, QRect(145, 230, 130, 22), Text("defaul_codec_level"),
                 {{Text("stream_main"), 0},
                  {Text("stream_subfirst"), 1},
                  {Text("stream_subsecond"), 2},
                  {Text("stream_adaptive"), 8}});
    AddPageLabel(this, kLevelNote, QRect(285, 233, 170, 18), Text("setting_desc"));
    AddPageLabel(this, kAudioLabel, QRect(30, 263, 110, 18), Text("audio_set"));
    AddPageCombo(this, kAudio, QRect(145, 260, 130, 22), Text("audio_set"),
                 {{Text("receive"), 0}, {Text("filter"), 1}});
    AddPageLabel(this, kAudioNote, QRect(285, 263, 170, 18), Text("setting_desc"));
    AddPageCheck(this, kIntercept, QRect(30, 300, 400, 20), Text("intercept_show"));

    // Read only after every control exists, since the calls below look each one up by id without
    // checking for null.
    const PlayConfigSettings settings = LoadPlaySettings(m_owner.SettingsConfig(), m_autostart);
    SelectComboValue(this, kTransport, settings.transport);
    SelectComboValue(this, kLevel, settings.codecLevel);
    SelectComboValue(this, kAudio, settings.audioFilter);
    auto check = [this](int id, bool on) { static_cast<CZCheckBox*>(GetDlgItem(this, id))->SetCheck(on ? 1 : 0); };
    check(kAutoRun, settings.autoRun);
    check(kAutoLogin, settings.autoLogin);
    check(kAutoPlay, settings.autoPlay);
    check(kIntercept, settings.interceptShow);
    check(kIdleLock, settings.idleLock);
    static_cast<CZEdit*>(GetDlgItem(this, kIdleMinutes))->setText(QString::fromStdString(settings.idleMinutes));
    // Comes after the idle lock box is set, because it reads that box. It makes the edit match the
    // loaded setting before the operator has clicked anything.
    EnableMinutes();
    return TRUE;
}

// Changes only whether the edit can be used. Its text stays, so switching the lock off and on
// again brings back the minutes typed before.
void CPlayConfigPage::EnableMinutes() { GetDlgItem(this, kIdleMinutes)->setEnabled(CheckState(this, kIdleLock) != 0); }

LRESULT CPlayConfigPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The message is not checked for which box was clicked. The edit's state is worked out afresh
    // from the idle lock box, so a click on another box leaves it as it was.
    if (msg == WM_CHECKBOX_CLICKED) {
        EnableMinutes();
        return 0;
    }
    return CZPropertyPage::WindowProc(msg, wParam, lParam);
}

// Starts from a new struct and fills it from the controls, without comparing with what was loaded.
// The return is TRUE in every case, so OK on this page closes the sheet.
BOOL CPlayConfigPage::ApplyPage() {
    PlayConfigSettings settings;
    settings.transport = ComboValue(this, kTransport);
    settings.codecLevel = ComboValue(this, kLevel);
    settings.audioFilter = ComboValue(this, kAudio);
    settings.autoRun = CheckState(this, kAutoRun) != 0;
    settings.autoLogin = CheckState(this, kAutoLogin) != 0;
    settings.autoPlay = CheckState(this, kAutoPlay) != 0;
    settings.interceptShow = CheckState(this, kIntercept) != 0;
    settings.idleLock = CheckState(this, kIdleLock) != 0;
    // Taken as text, and also when the lock is off and the edit disabled, so the minutes are
    // passed on along with the unset lock.
    settings.idleMinutes = EditTextUtf8(this, kIdleMinutes);
    ApplyPlaySettings(m_owner, m_autostart, settings);
    return TRUE;
}
