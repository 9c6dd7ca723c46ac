#pragma once
// The language of a program started outside the client (the local player,
// the decoder set-up tool): while it lives, the process's language texts are
// those of the language the client is set to (language/LanguageFiles.h), and
// Qt's own texts of standard buttons and dialogs are translated to it.
#include <memory>
#include <string>

#include "common/ReleasePtr.h"

class IZLanguage;
class QTranslator;

class CProgramLanguage {
public:
    // `folder`: the installation folder (with its "/"), where tav/ lies.
    explicit CProgramLanguage(const std::string& folder);
    ~CProgramLanguage();
    CProgramLanguage(const CProgramLanguage&) = delete;
    CProgramLanguage& operator=(const CProgramLanguage&) = delete;

    // kChineseLanguage or kEnglishLanguage.
    int Index() const { return m_index; }

private:
    ReleasePtr<IZLanguage> m_language;
    std::unique_ptr<QTranslator> m_qtTexts;
    int m_index;
};
