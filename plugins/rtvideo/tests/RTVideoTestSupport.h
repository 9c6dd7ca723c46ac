#pragma once
// What the live-video plug-in's tests share: the English texts of the build, a
// settings file of the test's own, a host window that records its messages,
// and a view over a fake play window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "client/api/IZClientTable.h"
#include "controls/CToolTipCtrl.h"
#include "language/IZLanguage.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/rtvideo/tests/FakePlayWnd.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "plugins/rtvideo/view/ILiveViewHost.h"
#include "plugins/rtvideo/view/MapPreviewRequest.h"
#include "tests/support/InstallFolder.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

// Binds the process's shared settings to a file of this test binary's own
// (beside the build's cu_config.xml), so tests never change the real one.
class TestSettings {
public:
    TestSettings() {
        m_parser = ZevoCreateParser();
        m_config = m_parser->GetConfig();
        m_name = "rtvideo_test_" + std::to_string(::getpid()) + ".xml";
        m_config->Load(m_name.c_str());
        // Recordings and snapshots go to a folder of the run's own.
        char media[] = "/tmp/zevo-rtvideo-media-XXXXXX";
        if (mkdtemp(media) != nullptr) m_media = media;
        m_config->SetValue("realtime", "rec_path", (m_media + "/record").c_str());
        m_config->SetValue("realtime", "photo_path", (m_media + "/photo").c_str());
    }
    ~TestSettings() {
        if (!m_media.empty()) std::filesystem::remove_all(m_media);
        std::remove((InstallFolder() + "tav/config/" + m_name).c_str());
        m_config->Release();
        m_parser->Release();
    }
    ICuConfig* Config() { return m_config; }
    const std::string& MediaFolder() const { return m_media; }

private:
    IZXmlParser* m_parser;
    ICuConfig* m_config;
    std::string m_name;
    std::string m_media;
};

inline TestSettings& SharedTestSettings() {
    static TestSettings settings;
    return settings;
}

// The process's language object with the English texts, held for the whole
// run as the client shell holds it.
inline void LoadEnglishTexts() {
    static IZLanguage* language = [] {
        IZLanguage* texts = ZevoCreateLanguage();
        texts->Load((std::string(ZEVO_BIN_DIR) + "/tav/language/culanguage_en.xml").c_str(), TRUE);
        return texts;
    }();
    (void)language;
}

// The host's window: records every HostViewMessage; fills the e-map's names
// into a map preview request as the e-map table does.
class RecordingHostWindow : public QWidget, public IMessageHandler {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_HOSTVIEW_MESSAGE) return 0;
        requests.push_back(static_cast<int>(wParam));
        values.push_back(lParam);
        if (wParam == 101) {
            auto* request = reinterpret_cast<MapPreviewRequest*>(lParam);
            lastPreview = *request;
            snprintf(request->mapName, sizeof(request->mapName), "%s", mapName.c_str());
            snprintf(request->areaName, sizeof(request->areaName), "%s", areaName.c_str());
        }
        return 0;
    }
    std::vector<int> requests;
    std::vector<LPARAM> values;
    MapPreviewRequest lastPreview{};
    std::string mapName, areaName;
};

// Keeps the user-interface thread going until the condition holds (real time, at most `seconds`).
inline bool DispatchFor(const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        DispatchPending();
    }
    return true;
}

class FakeViewHost : public ILiveViewHost {
public:
    HWND HostWindow() const override { return WindowHandle(const_cast<RecordingHostWindow*>(&window)); }
    CToolTipCtrl* Tooltips() override { return &tooltips; }
    int HandOverMapLocation(const std::wstring& text, const GuMapLocation&) override {
        handOvers.push_back(text);
        return handOverResult;
    }
    RecordingHostWindow window;
    CToolTipCtrl tooltips;
    std::vector<std::wstring> handOvers;
    int handOverResult = 1;
};
