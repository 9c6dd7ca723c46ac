/*
 * Prepares the texts around a login: the server address, version numbers and the message for a
 * failed login. LoginErrorText looks up a text by code, fills in the versions for code 319 and
 * falls back to a general text when nothing was found.
 */
#include "client/models/LoginTexts.h"

#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "language/TextTemplate.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <vector>

bool NormaliseServerAddress(std::wstring& address) {
    std::wstring lower = address;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    const size_t at = lower.find(L"www.");
    if (at == std::wstring::npos) return false;
    std::wstring result = lower.substr(at);
    const size_t slash = result.find(L'/');
    if (slash != std::wstring::npos) result.resize(slash);
    address = result;
    return true;
}

std::wstring VersionText(int version) {
    const uint32_t v = static_cast<uint32_t>(version);
    wchar_t text[64];
    std::swprintf(text, 64, L"V%d.%d.%d.%d", static_cast<int>((v >> 24) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
                  static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
    return text;
}

int ReadClientVersion(IZLanguage* language) {
    if (!language) return 0;
    const std::string text = language->GetTextA("culogin", "version");
    if (text.empty()) return 0;
    char* end = nullptr;
    // The text is hexadecimal, so "10" means 16. Anything after the digits is ignored, and a text
    // without leading digits yields 0, the same as a missing one.
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (end == text.c_str()) return 0;
    return static_cast<int>(static_cast<uint32_t>(value));
}

std::wstring FormatWithStrings(const std::wstring& format, const std::wstring* values, size_t count) {
    return FillTemplate(format, std::vector<std::wstring>(values, values + count), {});
}

std::wstring FormatWithInteger(const std::wstring& format, long long value) {
    return FillTemplate(format, {}, {value});
}

void FormatVersionMismatch(std::wstring& text, int clientVersion, int minClientVersion, int cmsVersion) {
    const std::wstring values[3] = {VersionText(clientVersion), VersionText(minClientVersion), VersionText(cmsVersion)};
    text = FormatWithStrings(text, values, 3);
}

std::wstring LoginErrorText(IZLanguage* language, int code, const LoginVersions& versions) {
    std::wstring text;
    if (language) {
        // Widened before negating, because the smallest int has no positive counterpart. The sign
        // is lost in the key: 1001 and -1001 both look up "Z1001".
        const long long magnitude = code < 0 ? -static_cast<long long>(code) : code;
        const std::string key = "Z" + std::to_string(magnitude);
        text = language->GetText(L"Zerrcode", Utf8ToWide(key).c_str());
    }
    if (code == 319 && versions.known) FormatVersionMismatch(text, versions.client, versions.minClient, versions.cms);
    if (text.empty()) {
        // The fallback shows the code with its sign, and works even without a language object.
        std::wstring unknown = language ? language->GetText(L"Zerrcode", L"ZUnknown") : std::wstring();
        if (unknown.empty()) unknown = L"%d";
        text = FormatWithInteger(unknown, code);
    }
    return text;
}

// Any number outside 0 to 3 gives an empty key, never null.
const char* ForcedOfflineKey(const std::wstring& reason) {
    switch (StrToInt(WideToUtf8(reason))) {
    case 0:
        return "user_deleted";
    case 1:
        return "user_modified";
    case 2:
        return "group_deleted";
    case 3:
        return "group_modified";
    default:
        return "";
    }
}
