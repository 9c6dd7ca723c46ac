#pragma once
// What the recorded-video view's tests share: the English texts of the
// installation, the shared settings bound to a file of the run's own whose
// snapshot and clip folders lie in a temporary folder, and the table made on
// a host window of the test's own.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/hisvideo/CHisFrameWnd.h"
#include "plugins/hisvideo/view/CHisView.h"
#include "tests/support/PluginTestSupport.h"
#include "tests/support/TestSettings.h"
#include "tests/support/media/TestMedia.h"

using HisTempFolder = TempFolder;

// A view made next takes the default download folder below its own plug-in
// folder, not the folder an earlier test's view stored in the shared
// settings (which would be made again after that test removed it).
inline void UseDefaultDownloadFolder() { SharedTestSettings().Config()->SetValue("history", "download_path", ""); }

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
