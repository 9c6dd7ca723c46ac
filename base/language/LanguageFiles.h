#pragma once
// The language setting the client and its programs share: key "login_lang"
// of section "culogin" in cu_config.xml, 0 Chinese (the default) or 1
// English, and the language file of each, below the installation folder.
constexpr const char* kLanguageSection = "culogin";
constexpr const char* kLanguageKey = "login_lang";
constexpr int kChineseLanguage = 0;
constexpr int kEnglishLanguage = 1;

inline const char* LanguageFileOf(int index) {
    return index != kChineseLanguage ? "tav/language/culanguage_en.xml" : "tav/language/culanguage_cn.xml";
}
