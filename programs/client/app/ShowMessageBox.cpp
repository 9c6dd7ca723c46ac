/*
 * Shows the skinned message box modally and returns its result, either directly or through a
 * function object bound to one language.
 */
#include "client/app/ShowMessageBox.h"

#include "controls/CMessageBoxDlg.h"
#include "controls/CWatchedWindow.h"
#include "language/IZLanguage.h"

int ShowMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, int type,
                   IZLanguage* language) {
    CWatchedWindow<CMessageBoxDlg> box(owner);
    if (language) {
        box->SetButtonTexts(QString::fromStdWString(language->GetText(L"public", L"p_OK")),
                            QString::fromStdWString(language->GetText(L"public", L"p_cancel")));
    } else {
        box->SetButtonTexts(QStringLiteral("OK"), QStringLiteral("CANCEL"));
    }
    box->SetMessage(QString::fromStdWString(text), QString::fromStdWString(caption), type);
    return box->DoModal();
}

// The returned function keeps the raw pointer, so a language object passed here must live as long
// as the function is called; null is accepted and gives the fixed button texts.
MessageBoxFn DefaultMessageBox(IZLanguage* language) {
    return [language](QWidget* owner, const std::wstring& text, const std::wstring& caption, int type) {
        return ShowMessageBox(owner, text, caption, type, language);
    };
}
