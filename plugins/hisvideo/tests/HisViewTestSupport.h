#pragma once
// What the recorded-video view's tests share: the English texts of the
// installation, the shared settings bound to a file of the run's own whose
// snapshot and clip folders lie in a temporary folder, and the table made on
// a host window of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/hisvideo/CHisFrameWnd.h"
#include "plugins/hisvideo/view/CHisView.h"

#include "language/IZLanguage.h"
#include "tests/support/InstallFolder.h"
#include "tests/support/media/TestMedia.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

using HisTempFolder = TempFolder;

class HisSettings {
public:
    HisSettings() : m_media("his-media") {
        m_parser = ZevoCreateParser();
        m_config = m_parser->GetConfig();
        m_name = "hisvideo_test_" + std::to_string(::getpid()) + ".xml";
        m_config->Load(m_name.c_str());
        m_config->SetValue("realtime", "rec_path", (m_media.Path() + "/record").c_str());
        m_config->SetValue("realtime", "photo_path", (m_media.Path() + "/photo").c_str());
    }
    ~HisSettings() {
        std::remove((InstallFolder() + "tav/config/" + m_name).c_str());
        m_config->Release();
        m_parser->Release();
    }
    ICuConfig* Config() { return m_config; }
    std::string MediaFolder() const { return m_media.Path(); }

private:
    TempFolder m_media;
    IZXmlParser* m_parser;
    ICuConfig* m_config;
    std::string m_name;
};

inline HisSettings& HisTestSettings() {
    static HisSettings settings;
    return settings;
}

// A view made next takes the default download folder below its own plug-in
// folder, not the folder an earlier test's view stored in the shared
// settings (which would be made again after that test removed it).
inline void UseDefaultDownloadFolder() { HisTestSettings().Config()->SetValue("history", "download_path", ""); }

// The process's language object with the installation's English texts, held for the run.
inline void LoadHisEnglishTexts() {
    static IZLanguage* language = [] {
        IZLanguage* texts = ZevoCreateLanguage();
        texts->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE);
        return texts;
    }();
    (void)language;
}

// Keeps the user-interface thread going until the condition holds (real time, at most `seconds`).
inline bool HisDispatchFor(const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        DispatchPending();
    }
    return true;
}

// A test whose recorded-video table stands on a host window of its own, over
// the real play window. The view's message boxes are answered OK and their
// texts and types kept; the table closes when the test ends.
class HisTableTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (table) table->Close();
    }
    // Makes the table with `pluginFolder` as the plug-in's folder, 1000 pixels wide.
    void CreateTable(const std::string& pluginFolder, int height = 600) {
        table = new CHisFrameWnd([] { return ZCreatePlayWnd(); }, pluginFolder);
        EXPECT_EQ(table->GetHwnd(), nullptr);
        const RECT rect{0, 0, 1000, height};
        ASSERT_EQ(table->Create(WindowHandle(&host), &rect, 1), 0);
        view = table->View();
        ASSERT_NE(view, nullptr);
        view->SetMessageBoxHook([this](const std::wstring& text, const std::wstring&, UINT type) {
            boxes.push_back(text);
            boxTypes.push_back(type);
            return 1;
        });
    }

    QWidget host;
    CHisFrameWnd* table = nullptr;  // closes (and so deletes) itself in TearDown
    CHisView* view = nullptr;
    std::vector<std::wstring> boxes;
    std::vector<UINT> boxTypes;
};
