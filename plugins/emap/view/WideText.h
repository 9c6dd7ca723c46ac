#pragma once
// A window text from the wide texts of the language files.
#include <QString>
#include <string>

inline QString WideText(const std::wstring& text) { return QString::fromStdWString(text); }
