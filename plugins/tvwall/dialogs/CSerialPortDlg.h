#pragma once
// The matrix keyboard's serial settings: the port (one the machine lists, or
// any path typed, such as a pseudo-terminal), baud rate, parity, data bits
// and stop bits; opens and closes the keyboard and stores the settings. While
// the port is open its settings show disabled; a port that does not open
// says why under the settings.
#include <string>

#include "controls/CZCustomDlg.h"
#include "platform/serial/SerialLineSettings.h"

class CImgButton;
class CWallKeyboard;
class CZCheckBox;
class CZComboBox;
class CZTransStatic;

class CSerialPortDlg : public CZCustomDlg {
public:
    static constexpr int kTemplateId = 10004;
    static constexpr int kPortId = 10013;
    static constexpr int kBaudId = 10014;
    static constexpr int kParityId = 10015;
    static constexpr int kDataBitsId = 10016;
    static constexpr int kStopBitsId = 10017;
    static constexpr int kOpenCloseId = 10018;
    static constexpr int kExitId = 10019;
    static constexpr int kSaveId = 10027;
    static constexpr int kAutoOpenId = 10028;
    static constexpr int kFailureId = 10029;

    CSerialPortDlg(CWallKeyboard& keyboard, QWidget* parent);

    bool OnInitDialog() override;
    // Disabled settings and "Close" while open; enabled and "Open" while closed.
    void ShowOpenState(bool open);
    bool ShowsOpen() const { return m_open; }
    // The button: opens with the chosen settings, or closes.
    void OnOpenClose();
    void OnAutoOpenClicked();

    // The chosen port path and settings.
    std::string ChosenPath() const;
    SerialLineSettings ChosenSettings() const;
    QString FailureText() const;
    CZComboBox* Combo(int id) const;

private:
    std::wstring Text(const char* section, const char* key) const;
    CZComboBox* AddCombo(int id, const QRect& place, const char* section, const char* key);
    // Selects the entry whose value is `value`, else the first.
    static void SelectValue(CZComboBox* combo, int value);
    void ShowSettings(const std::string& path, const SerialLineSettings& settings);

    CWallKeyboard& m_keyboard;
    CZComboBox* m_combos[5] = {};
    CImgButton* m_openClose = nullptr;
    CZCheckBox* m_save = nullptr;
    CZCheckBox* m_autoOpen = nullptr;
    CZTransStatic* m_failure = nullptr;
    bool m_open = false;
};
