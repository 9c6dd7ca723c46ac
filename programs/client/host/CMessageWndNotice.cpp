/*
 * Raises the toast window first, then gives it its colours and text; a null window makes both
 * methods do nothing.
 */
#include "client/host/CMessageWndNotice.h"

#include "messagewnd/IZMessageWnd.h"
#include "palette/Palette.h"
#include "platform/ui/WindowHandle.h"

IZMessageWnd* CMessageWndNotice::CreateWindowFor(QWidget* view) { return ZCreateMessageWnd(WindowHandle(view)); }

void CMessageWndNotice::ShowNotice(const std::wstring& title, const std::wstring& text, COLORREF textColour) {
    if (!m_window) return;
    m_window->Show(1);
    m_window->SetColors(textColour, Palette::kToastFace, 0);
    m_window->SetMessage(title.c_str(), text.c_str(), 0, L"");
}

void CMessageWndNotice::Release() {
    // The destructor calls this again, so the pointer is cleared after the first release.
    if (!m_window) return;
    m_window->Release();
    m_window = nullptr;
}
