#pragma once
// The texts and small conversions of the login dialog.
#include <cstddef>
#include <string>

class IZLanguage;

// Lower-cases an address that contains "www." and keeps it from "www." up to
// its first "/"; true when it changed the address. Others stay as typed.
bool NormaliseServerAddress(std::wstring& address);

// "V%d.%d.%d.%d" from the four bytes of a version, most significant first.
std::wstring VersionText(int version);

// The client version of the language file ("culogin"/"version", hexadecimal);
// 0 when absent or not hexadecimal.
int ReadClientVersion(IZLanguage* language);

// Fills the text of error 319 (a format with three strings) with the versions.
void FormatVersionMismatch(std::wstring& text, int clientVersion, int minClientVersion, int cmsVersion);

// The text shown for a failed login: "Zerrcode"/"Z<|code|>", the versions
// filled in for 319, else "Zerrcode"/"ZUnknown" with the code.
struct LoginVersions {
    bool known = false;
    int client = 0;
    int minClient = 0;
    int cms = 0;
};
std::wstring LoginErrorText(IZLanguage* language, int code, const LoginVersions& versions);

// The language key ("culogin" section) for a forced-offline reason text read
// as a number: user_deleted, user_modified, group_deleted, group_modified, or
// "" for any other number.
const char* ForcedOfflineKey(const std::wstring& reason);

// Fill a template from a language file with the strings or the integer, by
// the one rule set of language/TextTemplate.h.
std::wstring FormatWithStrings(const std::wstring& format, const std::wstring* values, size_t count);
std::wstring FormatWithInteger(const std::wstring& format, long long value);
