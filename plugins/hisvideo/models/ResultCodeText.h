#pragma once
// The operator's text for a failed request's result code: section "Zerrcode",
// key "Z" followed by the code without its sign; a code the language file
// does not name gets its "ZUnknown" text with the code.
#include <string>

class IZLanguage;

std::wstring ResultCodeText(IZLanguage* language, int code);
