#include "controls/CProgramLanguage.h"

#include "common/ReleasePtr.h"
#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "language/LanguageFiles.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The client's setting in cu_config.xml; Chinese when it is not there.
int LanguageSetting() {
    ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
    const ReleasePtr<ICuConfig> config(parser != nullptr ? parser->GetConfig() : nullptr);
    if (config == nullptr) return kChineseLanguage;
    config->Load("cu_config.xml");  // nothing when the process bound its settings already
    const char* value = config->GetValue(kLanguageSection, kLanguageKey);
    const int index = value != nullptr && StrToInt(value) != kChineseLanguage ? kEnglishLanguage : kChineseLanguage;
    return index;
}

}  // namespace

CProgramLanguage::CProgramLanguage(const std::string& folder)
    : m_language(ZevoCreateLanguage()), m_index(LanguageSetting()) {
    if (m_language != nullptr) m_language->Load((folder + LanguageFileOf(m_index)).c_str(), TRUE);
    // Qt's own texts are English: only Chinese needs its translations (Debian: qt6-translations-l10n).
    if (m_index != kChineseLanguage) return;
    m_qtTexts = std::make_unique<QTranslator>();
    if (m_qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTexts.get());
    else
        m_qtTexts.reset();
}

CProgramLanguage::~CProgramLanguage() {
    if (m_qtTexts) QCoreApplication::removeTranslator(m_qtTexts.get());
}
