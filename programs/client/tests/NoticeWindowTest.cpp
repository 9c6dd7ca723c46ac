// The CMS's notices on the process's toast window (ZevoMessageWnd), through
// the adapter the program gives its host view, pushed by the simulated CMS.
#include <gtest/gtest.h>

#include <QWidget>

#include <sstream>

#include "client/CZNetClient.h"
#include "client/frame/CMainFrame.h"
#include "client/host/CMessageWndNotice.h"
#include "client/tests/ClientTestSupport.h"
#include "messagewnd/IZMessageWnd.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "tests/support/cms/CmsSimulator.h"

namespace {

// Passes every call on to the real toast window and notes the calls a notice makes.
class RecordingMessageWnd : public IZMessageWnd {
public:
    // The wrapper has no destructor of its own and drops its reference to the real window only
    // when Release is passed on.
    explicit RecordingMessageWnd(IZMessageWnd* real) : m_real(real) {}
    void SetOwner(HWND owner) override { m_real->SetOwner(owner); }
    int Create(int ms) override { return m_real->Create(ms); }
    void Release() override {
        // The call is noted before it is passed on, since the real window may be gone afterwards.
        calls << L"Release;";
        m_real->Release();
    }
    void Hide() override { m_real->Hide(); }
    HWND GetHwnd() override { return m_real->GetHwnd(); }
    void SetPosition(const RECT* rect, int placement, int keep) override { m_real->SetPosition(rect, placement, keep); }
    void SetWindowText(const wchar_t* text) override { m_real->SetWindowText(text); }
    void SetAnimMode(int mode) override { m_real->SetAnimMode(mode); }
    void SetColors(COLORREF text, COLORREF second, COLORREF third) override {
        calls << L"Colors " << Rgb(text) << L" " << Rgb(second) << L" " << Rgb(third) << L";";
        m_real->SetColors(text, second, third);
    }
    void SetMessage(const wchar_t* title, const wchar_t* text, int link, const wchar_t* path) override {
        // The strings go straight into a stream, so callers must pass empty strings rather than
        // null.
        calls << L"Message " << title << L"|" << text << L"|" << link << L"|" << path << L";";
        m_real->SetMessage(title, text, link, path);
    }
    int Show(int show) override {
        calls << L"Show " << show << L";";
        return m_real->Show(show);
    }
    void Restart(int ms) override { m_real->Restart(ms); }

    std::wostringstream calls;

private:
    // Writes a colour as decimal red, green and blue, for example 160,160,160.
    static std::wstring Rgb(COLORREF c) {
        return std::to_wstring(GetRValue(c)) + L"," + std::to_wstring(GetGValue(c)) + L"," +
               std::to_wstring(GetBValue(c));
    }
    IZMessageWnd* m_real;
};

}  // namespace

TEST(NoticeWindowTest, NoticeFromTheCmsShowsOnTheToastWindowUntilTheViewGoes) {
    cmssim::CmsSimulator sim;
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    IZLanguage* language = EnglishLanguage();
    CZNetClient* session = CreateNetClient();
    ASSERT_EQ(session->Connect(L"127.0.0.1", sim.Port()), 0);
    ASSERT_EQ(session->Login(L"admin", L"admin", 1), 0);

    ShellFlags flags;
    CMainFrame::Services services;
    services.flags = &flags;
    services.language = language;
    CChildView::Services view;
    view.flags = &flags;
    view.language = language;
    // This folder holds no tables, so the host view runs without any plug-in.
    view.folder = ClientTablesFolder() + "empty/";
    view.startMonitor = false;
    auto frame = std::make_unique<CMainFrame>(services, view);

    // The recorder lives on the test's stack and outlasts the frame, so its notes can still be
    // read after the view is destroyed.
    RecordingMessageWnd toast(CMessageWndNotice::CreateWindowFor(&frame->View()));
    CMessageWndNotice notice(&toast);
    frame->View().SetNoticeWindow(&notice);
    frame->View().CreateContent();
    frame->show();
    std::wstring id, domain, name, root, rootName;
    session->GetSessionStrings(id, domain, name, root, rootName);
    // The view receives the session's channel here, before the push. No event callback is set in
    // this test, so the notice does not travel by that route.
    frame->View().InitTables(session->Channel(), id, domain, name, root, rootName, "");

    cmssim::SimMessage message("NotifyMessage");
    message.Add("messageId", "0");
    message.Add("parameter1", "");
    message.Add("parameter2", "Gate camera is back");
    message.Add("parameter3", "");
    message.Add("content", "");
    ASSERT_EQ(sim.Push(message), 1);
    // The message is the last of the three calls, so once it is noted the whole sequence can be
    // compared.
    PumpUntil([&] { return toast.calls.str().find(L"Message") != std::wstring::npos; });
    // The text comes from parameter2, the title is not part of the pushed message, and the empty
    // path leaves nothing between the last bar and the semicolon.
    EXPECT_EQ(toast.calls.str(), L"Show 1;Colors 0,0,0 160,160,160 0,0,0;Message Notice|Gate camera is back|0|;");
    QWidget* window = WidgetFromHandle(toast.GetHwnd());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    // The view lets go of the toast as it goes; with that the last reference
    // is gone and the process has no toast window left.
    frame.reset();
    // "Release;" is 8 characters long, so this compares the last call noted.
    EXPECT_EQ(toast.calls.str().substr(toast.calls.str().size() - 8), L"Release;");
    IZMessageWnd* next = ZCreateMessageWnd(nullptr);
    ASSERT_NE(next, nullptr);
    // A reference still held would keep the old window alive, and its handle would show up here.
    EXPECT_EQ(next->GetHwnd(), nullptr);
    next->Release();
    const std::wstring before = toast.calls.str();
    // The adapter outlives the view, so a late notice must stop in it and not reach the released
    // window.
    notice.ShowNotice(L"Late", L"after the view", RGB(255, 0, 0));
    EXPECT_EQ(toast.calls.str(), before);

    // The session goes after the frame, whose view was given the session's channel.
    session->Release();
    language->Release();
}
