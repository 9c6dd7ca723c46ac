/*
 * Stands in for the live view behind the settings pages: calls are stored in public fields that a
 * test reads back, while settings go to a real configuration object. The constructor deletes any
 * old file before loading, so a test starts from the defaults. Most calls keep just their latest
 * arguments; password changes, toasts and messages are collected in order.
 */
#pragma once
// A settings owner that records what the pages hand to the live view, over
// a private settings file in the test's installation folder.
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/rtvideo/models/ILocalSettingsOwner.h"
#include "tests/support/InstallFolder.h"
#include "xml/IZXmlParser.h"

class RecordingSettingsOwner : public ILocalSettingsOwner {
public:
    // A fresh settings file tav/config/<name>.
    explicit RecordingSettingsOwner(const std::string& name) {
        // A file left by an earlier run would otherwise supply values where a test expects
        // defaults.
        std::remove((InstallFolder() + "tav/config/" + name).c_str());
        parser = ZevoCreateParser();
        config = parser->CreateConfig();
        config->Load(name.c_str());
    }
    // The configuration was created by the parser, so it is released first.
    ~RecordingSettingsOwner() override {
        config->Release();
        parser->Release();
    }
    // A copy would release the same two objects a second time.
    RecordingSettingsOwner(const RecordingSettingsOwner&) = delete;
    RecordingSettingsOwner& operator=(const RecordingSettingsOwner&) = delete;

    // An absent key reads as "(none)", which keeps it apart from a key stored with an empty text.
    std::string Value(const char* key) {
        const char* value = config->GetValue("realtime", key);
        return value ? value : "(none)";
    }

    ICuConfig* SettingsConfig() override { return config; }
    // Returns the section and key joined by a slash, so a test can see which text was asked for
    // without a language file.
    std::wstring LanguageText(const char* section, const char* key) override {
        return std::wstring(section, section + std::char_traits<char>::length(section)) + L"/" +
               std::wstring(key, key + std::char_traits<char>::length(key));
    }
    void ApplyStreamDefaults(int audioFilter, int transport, int streamLevel) override {
        streamDefaults = {audioFilter, transport, streamLevel};
    }
    void SetInterceptShow(int value) override { intercept = value; }
    void SetIdleLock(int enable, int minutes) override { idleLock = {enable, minutes}; }
    void SetAlarmReaction(bool sound, bool flicker, const std::string& path, bool maximise) override {
        ++alarmReactions;
        alarmPath = path;
        alarmFlags = {sound, flicker, maximise};
    }
    // A test sets modifyResult beforehand to choose the outcome.
    int ModifyUserPassword(const std::string& oldPassword, const std::string& newPassword) override {
        sent.push_back(oldPassword + "->" + newPassword);
        return modifyResult;
    }
    void HandOverPassword(const std::wstring& password) override { handedOver.push_back(password); }
    void ShowSettingsToast(const std::wstring& title, const std::wstring& text) override {
        toasts.push_back(title + L"|" + text);
    }
    int ShowSettingsMessage(QWidget*, const std::wstring& text, const std::wstring&, int) override {
        messages.push_back(text);
        return 1;
    }

    IZXmlParser* parser = nullptr;
    ICuConfig* config = nullptr;
    std::vector<int> streamDefaults;
    // -1 means that no call has arrived yet.
    int intercept = -1;
    std::vector<int> idleLock;
    int alarmReactions = 0;
    std::string alarmPath;
    std::vector<bool> alarmFlags;
    int modifyResult = 0;
    std::vector<std::string> sent;
    std::vector<std::wstring> handedOver, toasts, messages;
};
