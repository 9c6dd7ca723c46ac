#pragma once
// The device-parameter pages against the simulated CMS: a context that adds
// the capability record, login language and CMS version type to the page
// context, the simulator's default device configuration, and the settings
// the simulator holds flattened to "path = text" rows, so a test can say
// "this one field changed, every other is as it was".
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <QDir>
#include <QWidget>

#include "pages/IDevParamContext.h"
#include "pages/tests/PageTestSupport.h"
#include "tests/support/cms/SimDeviceDefaults.h"

class SimDevParamContext : public IDevParamContext {
public:
    explicit SimDevParamContext(SimPageContext& base) : m_base(base) {}
    IZLanguage* Language() override { return m_base.Language(); }
    IDeviceConfig* DeviceConfig() override { return m_base.DeviceConfig(); }
    IZevoCommand* Command() override { return m_base.Command(); }
    std::string SessionId() override { return m_base.SessionId(); }
    std::string LoginDomainId() override { return m_base.LoginDomainId(); }
    int ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, UINT flags) override {
        ++asked;
        m_base.ShowMessageBox(parent, text, caption, flags);
        return answer;
    }
    bool GetDeviceAbility(const PageTarget&, DeviceAbilityRecord* out) override {
        if (!ability) return false;
        *out = *ability;
        return true;
    }
    int LoginLanguage() override { return loginLanguage; }
    int CmsVersionType() override { return cmsVersionType; }

    std::optional<DeviceAbilityRecord> ability;
    int loginLanguage = 0;
    int cmsVersionType = 0;
    int answer = 1;  // IDOK
    int asked = 0;

private:
    SimPageContext& m_base;
};

using FlatSetting = std::map<std::string, std::string>;

// A private debug-copy folder for the CMS messages sent while it lives
// (through XDG_STATE_HOME), and what those copies hold.
class DebugCopyFolder {
public:
    DebugCopyFolder()
        : m_root(std::filesystem::temp_directory_path() / ("zevo-page-copies-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(Folder());
        std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all);
        if (const char* before = std::getenv("XDG_STATE_HOME")) m_saved = before;
        m_hadState = std::getenv("XDG_STATE_HOME") != nullptr;
        setenv("XDG_STATE_HOME", m_root.c_str(), 1);
    }
    ~DebugCopyFolder() {
        if (m_hadState)
            setenv("XDG_STATE_HOME", m_saved.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
        std::filesystem::remove_all(m_root);
    }
    DebugCopyFolder(const DebugCopyFolder&) = delete;
    DebugCopyFolder& operator=(const DebugCopyFolder&) = delete;

    // The text of every copy written so far.
    std::vector<std::string> Copies() const {
        std::vector<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            copies.push_back(text.str());
        }
        return copies;
    }

private:
    std::filesystem::path Folder() const { return m_root / "zevo" / "test_status"; }

    std::filesystem::path m_root;
    std::string m_saved;
    bool m_hadState = false;
};

// No copy holds any of the secrets, and the Get and Set requests with their
// answers were copied at all.
inline void ExpectCopiesHoldNoSecret(const std::vector<std::string>& copies,
                                     std::initializer_list<const char*> secrets) {
    for (const std::string& copy : copies)
        for (const char* secret : secrets) EXPECT_EQ(copy.find(secret), std::string::npos) << "a copy holds " << secret;
    EXPECT_GE(copies.size(), 4u) << "the Get and Set requests and their answers were copied";
}

// Children with children become "name[type].child" rows.
inline void Flatten(const cmssim::SimElement& element, const std::string& prefix, FlatSetting& rows) {
    for (const cmssim::SimElement& child : element.Children()) {
        if (child.Children().empty()) {
            rows[prefix + child.Name()] = child.Text();
            continue;
        }
        Flatten(child, prefix + child.Name() + "[" + child.Attribute("type").value_or("") + "].", rows);
    }
}
inline FlatSetting Flat(const std::optional<cmssim::SimElement>& element) {
    FlatSetting rows;
    if (element) Flatten(*element, "", rows);
    return rows;
}

class DevParamPageTest : public SimPageTest {
protected:
    static constexpr const char* kDomain = "1000";
    void SetUp() override {
        SimPageTest::SetUp();
        cmssim::StoreDeviceDefaults(*state, kPu, 1);
    }
    PageTarget Target() const { return PageTarget{kPu, kDomain, "1000"}; }
    // The page, opened in `sheet`, as a picture in the test artifacts.
    void SaveShot(QWidget& page, const char* name) {
        sheet.resize(page.size());
        page.show();
        QDir().mkpath(ZEVO_ARTIFACT_DIR);
        EXPECT_TRUE(sheet.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/" + name + ".png")) << name;
    }

    // The device's records as the simulator starts them, no request and no message yet.
    void ResetDevice() {
        cmssim::StoreDeviceDefaults(*state, kPu, 1);
        sim.ClearRequests();
        context.messages.clear();
    }
    // What `setting` of `target` holds now, with `field` at `value`.
    FlatSetting StoredWith(const char* setting, const std::string& target, const char* field,
                           const std::string& value) const {
        FlatSetting expected = Flat(state->Stored(setting, target));
        EXPECT_TRUE(expected.count(field)) << "no field " << field;
        expected[field] = value;
        return expected;
    }
    // OK on the edited page sends `setting` once and no other record (`sets`
    // counts the Set requests of every page under test), the device then holds
    // `expected`, and a second OK sends nothing.
    void ExpectSentOnce(CParamPage& page, const char* setting, const std::string& target, const FlatSetting& expected,
                        const std::function<size_t()>& sets) {
        EXPECT_EQ(page.ApplyPage(), TRUE);
        EXPECT_TRUE(context.messages.empty());
        EXPECT_EQ(Count(std::string("Set") + setting), 1u);
        EXPECT_EQ(sets(), 1u) << "only the record that changed is sent";
        EXPECT_EQ(Flat(state->Stored(setting, target)), expected);
        EXPECT_EQ(page.ApplyPage(), TRUE);
        EXPECT_EQ(sets(), 1u) << "a second OK sends nothing";
    }
    // OK on the edited page is refused with `message` alone, and nothing is sent.
    void ExpectRefused(CParamPage& page, const wchar_t* message, const std::function<size_t()>& sets) {
        EXPECT_EQ(page.ApplyPage(), FALSE);
        ASSERT_EQ(context.messages.size(), 1u);
        EXPECT_EQ(context.messages[0].text, message);
        EXPECT_EQ(sets(), 0u);
    }

    SimDevParamContext devContext{context};
    QWidget sheet;
};
