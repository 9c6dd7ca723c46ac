/*
 * Answers the dialogs' questions about texts, settings and rights from real language and
 * configuration objects, and keeps what they ask to have shown in `messages` and `treePopups`. A
 * test sets the public fields, such as the rights or the version type, before the dialog reads
 * them, lets the dialog act and then reads the two lists. Playing and downloading do nothing and
 * report 0, and there is no command, record player or play window, so code that needs one of those
 * cannot be driven through this view.
 */
#pragma once
// A playback view for the search panel, the device tree window and the
// settings sheet: the English texts and the settings file as they ship (in the
// test's installation), the rights it is given, and a record of the message
// boxes and tree-window requests it received instead of showing them.
#include <cstdio>
#include <string>
#include <vector>

#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "plugins/hisvideo/dialogs/IHisView.h"
#include "plugins/hisvideo/models/DownloadSettings.h"
#include "tests/support/InstallFolder.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

// The texts are copies, but the owner is a bare pointer, good for comparing and not for use once
// that window may be gone.
struct ShownMessage {
    QWidget* owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
};

class SearchViewFake : public IHisView {
public:
    // `configName`: a fresh settings file tav/config/<name> of the installation.
    explicit SearchViewFake(const std::string& configName = "cu_config.xml") {
        language = ZevoCreateLanguage();
        language->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE);
        configPath = InstallFolder() + "tav/config/" + configName;
        // Removed before Load, so settings written by an earlier test cannot leak into this one.
        // The result is ignored because the file may not exist yet.
        std::remove(configPath.c_str());
        parser = ZevoCreateParser();
        config = parser->CreateConfig();
        config->Load(configName.c_str());
    }
    ~SearchViewFake() override {
        // Reverse order of creation: the configuration came from the parser and goes before it.
        config->Release();
        parser->Release();
        language->Release();
    }
    // A copy would hold the same three pointers and release them a second time.
    SearchViewFake(const SearchViewFake&) = delete;
    SearchViewFake& operator=(const SearchViewFake&) = delete;

    // A missing key reads as "(none)", so a test can tell it from a key with an empty value.
    std::string Value(const char* key) {
        const char* value = config->GetValue("history", key);
        return value ? value : "(none)";
    }
    std::wstring Text(const char* section, const char* key) {
        return language->GetText(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str());
    }

    int ShowMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, UINT type) override {
        messages.push_back({owner, text, caption, type});
        return 1;
    }
    // With the rights "0;2;", asking for "2" gives 1, while "1" gives 0. A refusal also adds an
    // entry without an owner to `messages`, which counts in tests that check their number.
    int CheckRight(const char* right) override {
        std::string list = rights;
        if (IsInSemicolonList(list, right)) return 1;
        ShowMessageBox(nullptr, Text("public", "p_right_control"), Text("public", "p_prompt"), 0x30);
        return 0;
    }
    void ShowToast(const std::wstring&, const std::wstring&, int, const std::wstring&) override {}
    int StartPlay(const char*, int, const ZPlayChannelInfo&, int) override { return 0; }
    int StartDownload(const std::wstring&, const ZPlayChannelInfo&) override { return 0; }
    void CloseCodecAsync(int, int, const std::wstring&) override {}
    void ShowDeviceTreePopup(bool show) override { treePopups.push_back(show); }
    bool IsListMaximised() const override { return false; }
    void HideMaximisedList() override {}
    ICuConfig* Config() override { return config; }
    IZLanguage* Language() override { return language; }
    IZevoCommand* Command() override { return nullptr; }
    std::string SessionId() const override { return "0"; }
    bool IsInitialised() const override { return initialised; }
    int CmsVersionType() const override { return cmsVersionType; }
    int LanguageSetting() const override { return loginLanguage; }
    // Handed out by reference, so changes a dialog makes stay here for the test to read.
    DownloadSettings& Downloads() override { return downloads; }
    CRecordPlay* RecordPlay() override { return nullptr; }
    IVideoPlayWnd* PlayWnd() override { return nullptr; }

    IZLanguage* language = nullptr;
    IZXmlParser* parser = nullptr;
    ICuConfig* config = nullptr;
    std::string configPath;
    std::string rights = "0;2;";
    bool initialised = false;
    int cmsVersionType = 1;
    int loginLanguage = 0;
    DownloadSettings downloads{};
    std::vector<ShownMessage> messages;
    std::vector<bool> treePopups;
};
