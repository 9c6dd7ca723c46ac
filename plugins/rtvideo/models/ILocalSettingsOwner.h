#pragma once
// What the local settings pages ask of the live view that opened the sheet.
#include <string>

class ICuConfig;
class QWidget;

class ILocalSettingsOwner {
public:
    virtual ~ILocalSettingsOwner() = default;
    virtual ICuConfig* SettingsConfig() = 0;
    virtual std::wstring LanguageText(const char* section, const char* key) = 0;
    // The play defaults for the channels played next.
    virtual void ApplyStreamDefaults(int audioFilter, int transport, int streamLevel) = 0;
    // Stores intercept_show and applies it to the play windows.
    virtual void SetInterceptShow(int value) = 0;
    // Stores nonaction_lock and nonaction_minute and tells the shell's inactivity lock.
    virtual void SetIdleLock(int enable, int minutes) = 0;
    // The reaction to the next alarms; the path is UTF-8.
    virtual void SetAlarmReaction(bool sound, bool flicker, const std::string& soundPath, bool maximise) = 0;
    // Sends CuModifyUserPwd: 0, the CMS result code, or a channel error code.
    virtual int ModifyUserPassword(const std::string& oldPassword, const std::string& newPassword) = 0;
    // Hands the new password to the shell, which keeps it for re-logins and the screen lock.
    virtual void HandOverPassword(const std::wstring& password) = 0;
    virtual void ShowSettingsToast(const std::wstring& title, const std::wstring& text) = 0;
    virtual int ShowSettingsMessage(QWidget* parent, const std::wstring& text, const std::wstring& caption,
                                    int style) = 0;
};
