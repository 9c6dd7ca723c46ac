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

#include "controls/CToolTipCtrl.h"
#include "language/IZLanguage.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/api/IZClientTable.h"
#include "plugins/rtvideo/tests/FakePlayWnd.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "plugins/rtvideo/view/ILiveViewHost.h"
#include "plugins/rtvideo/view/MapPreviewRequest.h"
#include "tests/support/InstallFolder.h"
#include "tests/support/PluginTestSupport.h"
#include "tests/support/TestSettings.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimTreeHandlers.h"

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

// The view over the play window `playWnd` gives, 1000 x 700 inside `parent`
// (which the caller shows when its test needs it), its windows created.
inline std::unique_ptr<CZRTVideoView> CreateLiveView(FakeViewHost& host, QWidget& parent, PlayWndFactory playWnd) {
    auto view = std::make_unique<CZRTVideoView>(host, &parent, std::move(playWnd));
    parent.resize(1000, 700);
    view->setGeometry(0, 0, 1000, 700);
    view->OnCreate();
    return view;
}

// The view's own domain ("domain-1", root area "area-1", as the tests log in)
// as the simulator's organisation: the panel's tree loads it on the session.
inline void InstallOwnDomainTree(cmssim::CmsSimulator& sim) {
    auto organisation = std::make_shared<cmssim::SimOrganisation>();
    organisation->SetOwnDomain("domain-1", "Domain", "area-1", "Root");
    cmssim::InstallTreeHandlers(sim, organisation);
}
