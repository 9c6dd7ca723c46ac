#pragma once
// The texts of section "public" of the language file that the shared windows
// show on their buttons, with a built-in text when the language has none
// (no language file loaded, or the key missing).
#include <string>

// The language's text for the key, else the built-in text.
std::wstring PublicText(const wchar_t* key, const wchar_t* builtIn);
