// A program started outside the client speaks the client's language while its
// CProgramLanguage lives: the shipped setting (Chinese) gives the installed
// Chinese texts and Qt's own Chinese buttons; without it Qt speaks English.
#include "controls/CProgramLanguage.h"
#include "controls/PublicTexts.h"
#include "controls/tests/ControlTestSupport.h"
#include "language/LanguageFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

namespace {

TEST(ProgramLanguage, TheShippedSettingGivesChineseTextsAndQtsOwnButtons) {
    ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
        << "Qt's Chinese translations are missing: install the Debian package qt6-translations-l10n";
    {
        const CProgramLanguage language(ZEVO_BIN_DIR "/");
        EXPECT_EQ(language.Index(), kChineseLanguage);
        EXPECT_EQ(PublicText(L"p_cancel", L"none"), L"取消");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
    }
    EXPECT_EQ(PublicText(L"p_cancel", L"none"), L"none") << "the texts go with the object";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

}  // namespace
