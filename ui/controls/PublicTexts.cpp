#include "controls/PublicTexts.h"

#include "language/IZLanguage.h"

#include <memory>

std::wstring PublicText(const wchar_t* key, const wchar_t* builtIn) {
    std::unique_ptr<IZLanguage, void (*)(IZLanguage*)> language(ZevoCreateLanguage(),
                                                                [](IZLanguage* l) { l->Release(); });
    std::wstring text;
    if (language) {
        text = language->GetText(L"public", key);
    }
    return text.empty() ? std::wstring(builtIn) : text;
}
