#pragma once
// The language object. The texts of the loaded file are kept in a table, so
// lookups from any thread are cheap and never touch the document.
#include <map>
#include <shared_mutex>
#include <string>

#include "language/IZLanguage.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

class CZLanguage final : public IZLanguage {
public:
    // The process's object with one more reference, made on first use.
    static IZLanguage* Acquire();

    void Release() override;
    int Load(const char* path, BOOL reload) override;
    std::string GetTextA(const char* section, const char* key) override;
    std::wstring GetText(const wchar_t* section, const wchar_t* key) override;
    using IZLanguage::GetText;
    using IZLanguage::GetTextA;

private:
    using Section = std::map<std::string, std::string>;

    CZLanguage();
    ~CZLanguage() override = default;

    static std::map<std::string, Section> ReadTexts(IZXmlDocument& document);

    ZXmlPtr<IZXmlParser> m_parser;
    int m_references = 1;  // guarded by the process-wide lock in Acquire and Release
    std::map<std::string, Section> m_texts;
    std::shared_mutex m_textsMutex;
};
