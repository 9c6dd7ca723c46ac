#pragma once
// The client's message box: the skinned message box with the button texts of
// the language ("OK" and "CANCEL" without a language object). Types used:
// 0x10 error, 0x30 warning, 0x40 information, 0x41 question (1 means OK).
#include <functional>
#include <string>

class IZLanguage;
class QWidget;

int ShowMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, int type,
                   IZLanguage* language);

// How windows of the shell show a message box; tests put their own in its place.
using MessageBoxFn =
    std::function<int(QWidget* owner, const std::wstring& text, const std::wstring& caption, int type)>;
MessageBoxFn DefaultMessageBox(IZLanguage* language);
