/*
 * Looks a text up in the language's "public" section and falls back to the caller's own text.
 */
#include "controls/PublicTexts.h"

#include "common/ReleasePtr.h"
#include "language/IZLanguage.h"

std::wstring PublicText(const wchar_t* key, const wchar_t* builtIn) {
    const ReleasePtr<IZLanguage> language(ZevoCreateLanguage());
    std::wstring text;
    if (language) {
        text = language->GetText(L"public", key);
    }
    // An empty translation counts as missing.
    return text.empty() ? std::wstring(builtIn) : text;
}
