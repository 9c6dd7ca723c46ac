#pragma once
// The language object. Only the texts of the loaded file are kept, in a table,
// so lookups from any thread are cheap; the document goes once they are read.
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>

#include "language/IZLanguage.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

class CZLanguage final : public IZLanguage {
public:
    // A language file whose parsed tree would hold more is not loaded (the
    // shipped ones hold well under a megabyte), and no more texts are kept.
    static constexpr int64_t kMaxTreeBytes = 32 * 1024 * 1024;
    static constexpr size_t kMaxTexts = 65536;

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
    static bool FitsTheTreeBound(const char* path, std::string& refusal);

    ZXmlPtr<IZXmlParser> m_parser;
    int m_references = 1;  // guarded by the process-wide lock in Acquire and Release
    std::map<std::string, Section> m_texts;
    std::shared_mutex m_textsMutex;
};
