/*
 * Runs the real record list panel against a simulated CMS and a fake view, so tests drive the
 * panel and read back what it asked for. The fixture starts the simulator, connects a command,
 * loads the texts and hands both to the view; a test then calls MakeDialog, which ties panel and
 * view to each other. Panel requests land in the view's vectors. Download events travel the other
 * way, from the play registry through the static Notice into the panel's PostDownloadNotice.
 * Posted work becomes visible only after the event loop has run, which is what Settle waits for.
 */
#pragma once
// What the record list panel's tests share: a view that stands in for the
// recorded-video view (it hands downloads to a real play registry and reports
// their events back as the view does), a play window that keeps its prompt
// texts, and a panel bound to the CMS simulator.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/ZMenuEx.h"
#include "language/IZLanguage.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/hisvideo/dialogs/CHisLogDlg.h"
#include "plugins/hisvideo/dialogs/IHisView.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/engine/RecordNotice.h"
#include "plugins/hisvideo/models/DownloadSettings.h"
#include "plugins/hisvideo/tests/StoreLogSearch.h"
#include "plugins/rtvideo/tests/FakePlayWnd.h"
#include "tests/support/InstallFolder.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/cms/SimDeviceState.h"

// A play window whose prompt texts and selection the tests read.
class PromptPlayWnd : public FakePlayWnd {
public:
    // A null text is kept as an empty string, so a cleared prompt and one never set both read as
    // empty.
    void SetWndPromptText(int index, const char* text) override { prompts[index] = text ? text : ""; }
    int GetSelectedWindow() override { return selected; }
    void SelectWindow(int index) override { selectedByList = index; }
    int GetWindowCount(BOOL) override { return 4; }
    std::map<int, std::string> prompts;
    int selected = 0;
    int selectedByList = -1;
};

struct Toast {
    std::wstring title, text;
    int kind;
    std::wstring extra;
};

// The view as the panel sees it.
class FakeHisView : public IHisView {
public:
    int ShowMessageBox(QWidget*, const std::wstring& text, const std::wstring&, UINT) override {
        messages.push_back(text);
        return IDOK;
    }
    int CheckRight(const char*) override { return rightGranted; }
    void ShowToast(const std::wstring& title, const std::wstring& text, int kind, const std::wstring& extra) override {
        // Toasts() takes the same lock and returns a copy, so a test can walk the result while
        // further toasts arrive. The other vectors have no such guard.
        std::lock_guard<std::mutex> lock(mutex);
        toasts.push_back({title, text, kind, extra});
    }
    int StartPlay(const char* key, int window, const ZPlayChannelInfo& channel, int recordIndex) override {
        // The request is recorded before the result is returned, so a test that sets
        // startPlayResult to a failure still sees what was asked.
        played.push_back({key, window, channel, recordIndex});
        return startPlayResult;
    }
    // As the view does: the registry runs the download, its events come back as notices.
    int StartDownload(const std::wstring& path, const ZPlayChannelInfo& channel) override {
        downloads.push_back(WideToUtf8(path));
        // With no registry the path is recorded and 0 is returned; no id is used up and no notice
        // follows.
        if (!registry) return 0;
        // Ids are counted up before use, so the first download gets 1. They are 16 bits wide
        // because a notice carries the id in the low half of its value.
        return registry->StartDownload(channel, ++lastId, WideToUtf8(path), &FakeHisView::Notice, this);
    }
    void CloseCodecAsync(int kind, int index, const std::wstring&) override {
        closed.push_back(index);
        if (registry && kind == kModeDownload) registry->StopDownload(static_cast<uint16_t>(index));
    }
    void ShowDeviceTreePopup(bool) override {}
    bool IsListMaximised() const override { return maximised; }
    void HideMaximisedList() override { maximised = false; }
    void MaximiseHiddenList() override { maximised = true; }
    ICuConfig* Config() override { return nullptr; }
    IZLanguage* Language() override { return language; }
    IZevoCommand* Command() override { return command; }
    std::string SessionId() const override { return "1"; }
    bool IsInitialised() const override { return true; }
    int CmsVersionType() const override { return cmsVersionType; }
    int LanguageSetting() const override { return 0; }
    DownloadSettings& Downloads() override { return settings; }
    CRecordPlay* RecordPlay() override { return registry; }
    IVideoPlayWnd* PlayWnd() override { return &play; }

    std::vector<Toast> Toasts() {
        std::lock_guard<std::mutex> lock(mutex);
        return toasts;
    }

    // Static because the registry takes a plain callback; user is the view that StartDownload
    // passed as this. Events of other modes, and those arriving before a panel is set, go no
    // further.
    static void Notice(HWND, int mode, int kind, int value, void* data, void* user) {
        auto* self = static_cast<FakeHisView*>(user);
        if (mode != kModeDownload || !self->list) return;
        // The code sits above bit 15 and the download id below it: 0x00030005 gives code 3 and id
        // 5. Only the accepted branch strips the code; the others forward value as it came.
        const int code = value >> 16;
        if (kind == kNoticeDownload && code == kDownloadAccepted) {
            auto* info = static_cast<DownloadAcceptInfo*>(data);
            self->list->PostDownloadNotice(info->record, value & 0xFFFF, Utf8ToWide(*info->targetPath), 0, 0, code);
            // The accept notice hands over both the info and its path string, so they are freed
            // here, after the path has been converted and posted. The record it points to is not
            // freed.
            delete info->targetPath;
            delete info;
        } else if (kind == kNoticeDownload && code == kDownloadRemoved) {
            self->list->PostDownloadNotice(nullptr, value, L"", 1, 0, code);
        } else if (kind == kNoticeDownload) {
            // Only a partial download's data is read as text. Other codes may carry something
            // else, such as a channel record, which must not be cast to a string.
            const char* text = code == kDownloadPartial && data ? static_cast<const char*>(data) : "";
            self->list->PostDownloadNotice(nullptr, value, Utf8ToWide(text), 2, 4, code);
        } else if (kind == kNoticeError) {
            self->list->PostDownloadNotice(nullptr, value, L"", 2, 2, code);
        }
    }

    struct Played {
        std::string key;
        int window;
        ZPlayChannelInfo channel;
        int recordIndex;
    };
    std::mutex mutex;
    std::vector<Toast> toasts;
    std::vector<std::wstring> messages;
    std::vector<Played> played;
    std::vector<std::string> downloads;
    std::vector<int> closed;
    int rightGranted = 1;
    int startPlayResult = 0;
    int cmsVersionType = 0;
    bool maximised = false;
    uint16_t lastId = 0;
    IZLanguage* language = nullptr;
    IZevoCommand* command = nullptr;
    DownloadSettings settings{};
    CRecordPlay* registry = nullptr;
    IHisRecordList* list = nullptr;
    PromptPlayWnd play;
};

// The panel with the modal parts answered by the test.
class TestHisLogDlg : public CHisLogDlg {
public:
    using CHisLogDlg::CHisLogDlg;
    struct MenuItem {
        std::string text;
        bool enabled;
        bool separator;
    };
    std::vector<MenuItem> lastMenu;
    UINT menuChoice = 0;
    // Clearing is declined unless a test sets another answer.
    int clearAnswer = IDCANCEL;
    std::vector<std::string> opened, playerStarted;

protected:
    UINT TrackMenu(ZMenuEx& menu) override {
        lastMenu.clear();
        // Texts and states are copied out, so lastMenu can be checked after the menu itself is
        // gone.
        for (QAction* action : menu.actions())
            lastMenu.push_back({action->text().toStdString(), action->isEnabled(), action->isSeparator()});
        return menuChoice;
    }
    int AskClearDownloads() override { return clearAnswer; }
    void OpenWithDesktop(const std::string& path) override { opened.push_back(path); }
    void StartLocalPlayer(const std::string& path) override { playerStarted.push_back(path); }
};

// The simulator with a store log and media URLs, the installed English texts, the panel.
class HisLogTest : public ::testing::Test {
protected:
    // A derived fixture that changes settings does so before calling this, since the handlers are
    // installed from them here. The panel is not created yet.
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        InstallHandlers();
        command = ZevoCreateCommand();
        ASSERT_NE(command, nullptr);
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 2000), 0);
        language = ZevoCreateLanguage();
        ASSERT_GE(language->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE), 0);
        view.language = language;
        view.command = command;
        channel = SimRecordedChannel();
    }
    // The panel goes first because it works with the view's language and command, which are
    // released next. The null checks matter because TearDown also runs after SetUp stopped at a
    // failed assertion.
    void TearDown() override {
        dialog.reset();
        if (language) language->Release();
        if (command) command->Release();
        sim.Stop();
    }
    void InstallHandlers() { cmssim::InstallDeviceHandlers(sim, settings); }
    void MakeDialog() {
        dialog = std::make_unique<TestHisLogDlg>(&view, nullptr);
        // Set before any download starts, as Notice drops events while list is null.
        view.list = dialog.get();
        dialog->resize(900, 300);
        dialog->show();
        dialog->SetSession(command, "1");
    }
    ZStoreLogQuery Search(int storeType) {
        ZStoreLogQuery query = StoreLogSearch(storeType, "2026-01-02 00:00:00");
        std::strcpy(query.puName, "Gate");
        std::strcpy(query.guName, "Camera 1");
        return query;
    }
    // Posted updates reach the lists on the user-interface thread: wait until they are there.
    void Settle() {
        bool drained = false;
        // Serves as an end marker: once it has run, updates posted before it have been handled.
        // The wait gives up after five seconds and fails the test.
        PostToUiThread([&] { drained = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return drained; }, 5000));
    }
    std::wstring Text(const wchar_t* key, const wchar_t* section = L"history") {
        return language->GetText(section, key);
    }

    cmssim::CmsSimulator sim;
    // Built from sim, so it must stay declared after it. Likewise dialog comes after view, so that
    // it is destroyed first.
    cmssim::SimDeviceState state{sim};
    cmssim::SimDeviceSettings settings;
    IZevoCommand* command = nullptr;
    IZLanguage* language = nullptr;
    FakeHisView view;
    ZPlayChannelInfo channel{};
    std::unique_ptr<TestHisLogDlg> dialog;
};
