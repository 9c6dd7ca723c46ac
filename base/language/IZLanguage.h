#pragma once
// The process-wide table of user texts, looked up by section and key in the
// language file the client shell loads (tav/language/culanguage_cn.xml or
// culanguage_en.xml). Every module shares the same object.
#include <string>

#include "common/WinTypes.h"
#include "common/ZevoExport.h"

class IZLanguage {
public:
    // One reference less; the object goes at the last one.
    virtual void Release() = 0;
    // Loads the language file (full path, UTF-8), replacing the texts held
    // before. -1 when it cannot be loaded; lookups then give empty texts.
    virtual int Load(const char* path, BOOL reload) = 0;
    // The text as stored in the file (UTF-8); empty when missing.
    virtual std::string GetTextA(const char* section, const char* key) = 0;
    // The text in UTF-16; empty when missing.
    virtual std::wstring GetText(const wchar_t* section, const wchar_t* key) = 0;

    // The same lookups filling a string of the caller's, which they return.
    std::string& GetTextA(std::string& text, const char* section, const char* key) {
        return text = GetTextA(section, key);
    }
    std::wstring& GetText(std::wstring& text, const wchar_t* section, const wchar_t* key) {
        return text = GetText(section, key);
    }

protected:
    virtual ~IZLanguage() = default;
};

// The process's language object: made on the first call, otherwise the same
// object with one more reference. Every holder releases it once.
ZEVO_EXTERN_C IZLanguage* ZevoCreateLanguage();
