/*
 * Fills templates in one pass from left to right, with separate counters for text and number
 * values. The UTF-8 form converts to wide text, runs the same pass and converts back. Inserted
 * values are not scanned again, so a "%d" inside one stays.
 */
#include "language/TextTemplate.h"

#include <vector>

#include "common/StringUtil.h"

namespace {

bool IsFlagOrWidth(wchar_t c) { return c == L'-' || c == L'+' || c == L' ' || (c >= L'0' && c <= L'9'); }
bool IsNumberType(wchar_t c) { return c == L'd' || c == L'i' || c == L'u'; }

}  // namespace

std::wstring FillTemplate(const std::wstring& text, const std::vector<std::wstring>& texts,
                          const std::vector<long long>& numbers) {
    size_t nextText = 0;
    size_t nextNumber = 0;
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        if (text[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        if (text[i + 1] == L's' && nextText < texts.size()) {
            out += texts[nextText++];
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && IsFlagOrWidth(text[end])) ++end;
        if (end < text.size() && IsNumberType(text[end]) && nextNumber < numbers.size()) {
            out += std::to_wstring(numbers[nextNumber++]);
            // For "%3d" at 0, end is 2 and the loop goes on at 3.
            i = end;
            continue;
        }
        // Only the percent sign is copied; what follows goes through the loop as ordinary text, so
        // "%5x" comes out whole.
        out += text[i];
    }
    return out;
}

std::string FillTemplate(const std::string& text, const std::vector<std::string>& texts,
                         const std::vector<long long>& numbers) {
    std::vector<std::wstring> wide;
    for (const std::string& value : texts) wide.push_back(Utf8ToWide(value));
    return WideToUtf8(FillTemplate(Utf8ToWide(text), wide, numbers));
}
