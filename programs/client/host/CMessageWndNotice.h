#pragma once
// The host's notices on the process's toast window (ZevoMessageWnd).
#include "client/host/INoticeWindow.h"

class IZMessageWnd;
class QWidget;

class CMessageWndNotice : public INoticeWindow {
public:
    // Takes one reference of the toast window; null shows nothing.
    explicit CMessageWndNotice(IZMessageWnd* window) : m_window(window) {}
    // The toast window of the message library, owned by the view's frame.
    static IZMessageWnd* CreateWindowFor(QWidget* view);
    ~CMessageWndNotice() override { Release(); }
    CMessageWndNotice(const CMessageWndNotice&) = delete;
    CMessageWndNotice& operator=(const CMessageWndNotice&) = delete;

    void ShowNotice(const std::wstring& title, const std::wstring& text, COLORREF textColour) override;
    void Release() override;

private:
    IZMessageWnd* m_window;
};
