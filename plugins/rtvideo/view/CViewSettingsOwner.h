/*
 * Lets the local settings sheet read configuration and texts, apply stream, display, idle lock and
 * alarm choices, change the password and show messages without knowing CZRTVideoView itself. The
 * view is held by reference, so an owner must not outlive it. The two interface pointers start as
 * null.
 */
#pragma once
// The local settings sheet's way into the live view and, through it, the
// client shell.
#include "plugins/rtvideo/models/ILocalSettingsOwner.h"

class CZRTVideoView;
class IZLanguage;
class IZXmlParser;

class CViewSettingsOwner : public ILocalSettingsOwner {
public:
    explicit CViewSettingsOwner(CZRTVideoView& view);
    ~CViewSettingsOwner() override;
    // Copying is off because a copy would share the raw language and parser pointers with the
    // first object.
    CViewSettingsOwner(const CViewSettingsOwner&) = delete;
    CViewSettingsOwner& operator=(const CViewSettingsOwner&) = delete;

    ICuConfig* SettingsConfig() override;
    std::wstring LanguageText(const char* section, const char* key) override;
    void ApplyStreamDefaults(int audioFilter, int transport, int streamLevel) override;
    void SetInterceptShow(int value) override;
    void SetIdleLock(int enable, int minutes) override;
    void SetAlarmReaction(bool sound, bool flicker, const std::string& soundPath, bool maximise) override;
    int ModifyUserPassword(const std::string& oldPassword, const std::string& newPassword) override;
    void HandOverPassword(const std::wstring& password) override;
    void ShowSettingsToast(const std::wstring& title, const std::wstring& text) override;
    int ShowSettingsMessage(QWidget* parent, const std::wstring& text, const std::wstring& caption, int style) override;

private:
    CZRTVideoView& m_view;
    IZLanguage* m_language = nullptr;
    IZXmlParser* m_parser = nullptr;
};
