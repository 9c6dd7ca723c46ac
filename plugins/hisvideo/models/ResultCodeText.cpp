/*
 * Looks up the operator's text for a result code and falls back to a general text containing the
 * code.
 */
#include "plugins/hisvideo/models/ResultCodeText.h"

#include <cstdlib>

#include "language/IZLanguage.h"
#include "language/TextTemplate.h"

std::wstring ResultCodeText(IZLanguage* language, int code) {
    if (!language) return std::wstring();
    // Widened first because the smallest int has no positive counterpart; -8001 gives key "Z8001".
    const long long magnitude = std::llabs(static_cast<long long>(code));
    const std::wstring key = L"Z" + std::to_wstring(magnitude);
    std::wstring text = language->GetText(L"Zerrcode", key.c_str());
    // The fallback shows the code with its sign.
    if (text.empty()) text = FillTemplate(language->GetText(L"Zerrcode", L"ZUnknown"), {}, {code});
    return text;
}
