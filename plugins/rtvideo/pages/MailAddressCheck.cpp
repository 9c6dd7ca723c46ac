#include "plugins/rtvideo/pages/MailAddressCheck.h"

namespace {

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// What the name part (before the at sign) may hold besides letters and digits.
bool IsNameMark(char c) { return c == '.' || c == '_' || c == '-' || c == '+'; }

// Dot-separated words that neither start nor end with a dot and hold no
// empty word: "first.last", not ".a", "a." or "a..b".
bool IsDottedWords(const std::string& text) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    return text.find("..") == std::string::npos;
}

// Each label of the domain: letters, digits and inner hyphens, 1-63 long.
bool IsDomain(const std::string& domain) {
    if (!IsDottedWords(domain) || domain.find('.') == std::string::npos) return false;
    size_t start = 0;
    while (start <= domain.size()) {
        size_t end = domain.find('.', start);
        if (end == std::string::npos) end = domain.size();
        const std::string label = domain.substr(start, end - start);
        if (label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

const wchar_t* MailAddressFault(const std::string& address, bool emptyAllowed) {
    if (address.empty()) return emptyAllowed ? nullptr : L"ZNull";
    const size_t at = address.find('@');
    for (size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        if (IsAsciiAlnum(c) || c == '.') continue;
        if (c == '@' && i == at) continue;
        if (c == '-' || (i < at && IsNameMark(c))) continue;
        return L"Zillgal";
    }
    if (at == std::string::npos) return L"Zillgal_fmt";
    const std::string name = address.substr(0, at);
    if (!IsDottedWords(name) || name.front() == '_' || !IsDomain(address.substr(at + 1))) return L"Zillgal_fmt";
    return nullptr;
}
