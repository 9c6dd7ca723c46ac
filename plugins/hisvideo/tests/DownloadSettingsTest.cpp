// The download settings through cu_config.xml of the test's installation:
// defaults and repairs written back (the file read with xmllint), the round
// trip, and the settings page's apply rules in its sheet, with a screenshot
// in $ZEVO_ARTIFACT_DIR/; the page's texts fit their controls in both
// languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "common/StringUtil.h"
#include "controls/CZCheckBox.h"
#include "controls/CZPathEdit.h"
#include "controls/SheetMessages.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/hisvideo/models/DownloadSettingsFile.h"
#include "plugins/hisvideo/pages/CDownloadCfgPage.h"
#include "plugins/hisvideo/pages/CHisConfigSheet.h"
#include "plugins/hisvideo/tests/SearchViewFake.h"
#include "tests/support/ClippedTexts.h"
#include "tests/support/InstallFolder.h"

// Named, not anonymous: the fixtures share unity batches with other tests.
namespace download_settings_tests {

namespace fs = std::filesystem;

// Runs each test in a temporary folder of its own that serves as the module folder. The settings
// file belongs to the fake view; tests change it through the view's config object and check it
// with an outside reader, so a mistake shared by loading and saving would still show.
class DownloadSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated letters over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/zevo-downloads-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        // The closing slash lets the tests append a folder name directly.
        module = std::string(folder) + "/";
    }
    void TearDown() override {
        // The sheet was built with references to the view and the module folder, so it goes before
        // the folder is removed. The error_code overload keeps a failed clean-up from throwing.
        sheet.reset();
        std::error_code ignored;
        fs::remove_all(module, ignored);
    }

    // A value of section "history" as xmllint reads the file; "(none)" when the key is missing.
    std::string FileValue(const char* key) {
        // A first run checks that the file is well-formed XML at all. The quotes keep the path one
        // shell argument.
        const std::string lint = "xmllint --noout '" + view.configPath + "'";
        EXPECT_EQ(std::system(lint.c_str()), 0) << "xmllint (package libxml2-utils) refused the settings file";
        // The count in front separates a missing key from an empty one, which XPath would both
        // give as an empty text: a stored 3 comes out as "1:3", an empty element as "1:" and a
        // missing one as "0:".
        const std::string query = "xmllint --xpath 'concat(count(/CU/history/" + std::string(key) +
                                  "), \":\", /CU/history/" + key + ")' '" + view.configPath + "' 2>/dev/null";
        FILE* pipe = ::popen(query.c_str(), "r");
        // Equals no value a test expects, so the comparison fails with a readable reason.
        if (!pipe) return "(xmllint did not run)";
        std::string out;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        if (out.rfind("0:", 0) == 0) return "(none)";
        // Cuts at the first colon, so colons inside the value survive. With no output at all, find
        // gives npos, npos + 1 wraps to 0, and the result is an empty text.
        return out.substr(out.find(':') + 1);
    }
    // The whole file as raw bytes, to prove that a refused save changed nothing. A file that can't
    // be opened gives an empty text.
    std::string FileBytes() {
        std::ifstream file(view.configPath, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    // Loading also repairs the file and makes the default folder, so tests call this for its side
    // effects as well as for the record.
    DownloadSettings Load() {
        DownloadSettings settings;
        LoadDownloadSettings(view.Config(), module, settings);
        return settings;
    }

    // Opens a new sheet on the current settings. Values a test wants shown must be stored before
    // this call. The page pointer is borrowed from the sheet and dangles once the sheet is reset,
    // until the next call here.
    void OpenSheet() {
        sheet = std::make_unique<CHisConfigSheet>(view.Text("history", "play_cfg"), view.Text("history", "play_cfg"),
                                                  view, module, nullptr);
        sheet->OnInitDialog();
        sheet->show();
        QApplication::processEvents();
        page = sheet->DownloadPage();
        ASSERT_TRUE(page->IsCreated());
    }
    template <class Control>
    Control* Item(int id) {
        // The dynamic cast turns a control of the wrong class into null too, so both a missing and
        // a mistyped control are reported with their id.
        auto* control = dynamic_cast<Control*>(GetDlgItem(page, id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Goes to the sheet, whose OK and Apply buttons these commands belong to, and not to the page.
    void Command(int id) { SendMessage(WindowHandle(sheet.get()), WM_COMMAND, static_cast<WPARAM>(id), 0); }

    SearchViewFake view;
    std::string module;
    std::unique_ptr<CHisConfigSheet> sheet;
    CDownloadCfgPage* page = nullptr;
};

TEST_F(DownloadSettingsTest, FirstLoadWritesTheDefaults) {
    const DownloadSettings settings = Load();
    EXPECT_EQ(SavePathUtf8(settings), module + "download");
    EXPECT_TRUE(fs::is_directory(module + "download")) << "the default folder is made";
    EXPECT_EQ(settings.fileFormat, 1);
    EXPECT_EQ(settings.maxDownloads, 3);
    EXPECT_EQ(settings.promptOnCompletion, 1);
    // Read from the file and not from the record, which shows that loading also wrote the defaults
    // out.
    EXPECT_EQ(FileValue("download_path"), module + "download");
    EXPECT_EQ(FileValue("download_format"), "1");
    EXPECT_EQ(FileValue("download_count"), "3");
    EXPECT_EQ(FileValue("download_prompt"), "1");
}

TEST_F(DownloadSettingsTest, BadValuesAreRepairedInTheFile) {
    const std::string own = module + "own";
    fs::create_directories(own);
    // Counts from 1 to 5 stay, while 0, 6 and "2x" with its trailing letter become 3. Format and
    // prompt keep 0 and fall back to 1. A path stays if its folder exists or can be made, as with
    // "made/below". The /proc, relative and empty paths fall back to the default. So does the long
    // one: 230 letters fit a single folder name, but with the 27 bytes of the module folder the
    // path has 257.
    struct Case {
        const char* key;
        std::string stored;  // "(none)": the key is missing
        std::string loaded;  // what the file then holds
    } cases[] = {
        {"download_count", "6", "3"},
        {"download_count", "0", "3"},
        {"download_count", "2x", "3"},
        {"download_count", "5", "5"},
        {"download_count", "1", "1"},
        {"download_format", "2", "1"},
        {"download_format", "abc", "1"},
        {"download_format", "0", "0"},
        {"download_prompt", "(none)", "1"},
        {"download_prompt", "-1", "1"},
        {"download_prompt", "0", "0"},
        {"download_path", own, own},
        {"download_path", module + "made/below", module + "made/below"},
        {"download_path", "/proc/zevo-no-folder-here", module + "download"},
        {"download_path", "relative/folder", module + "download"},
        {"download_path", "", module + "download"},
        {"download_path", module + std::string(230, 'p'), module + "download"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        // Repairs what the case before left behind, so that just one key is bad at a time.
        Load();  // every key valid
        if (c.stored == "(none)") {
            // The settings object cannot remove a key: start from a file without it.
            std::string bytes = FileBytes();
            const std::string open = "<" + std::string(c.key) + ">";
            const size_t from = bytes.find(open);
            ASSERT_NE(from, std::string::npos);
            const std::string close = "</" + std::string(c.key) + ">";
            // The length runs from the opening tag to the end of the closing tag: the closing
            // tag's position plus its size, less `from`.
            bytes.erase(from, bytes.find(close) + close.size() - from);
            // The old object still holds the key in memory, so it is released and a new one reads
            // the shortened file.
            view.config->Release();
            // The temporary stream closes at the end of this statement, so the bytes are on file
            // before the new object loads them.
            std::ofstream(view.configPath, std::ios::binary | std::ios::trunc) << bytes;
            view.config = view.parser->CreateConfig();
            view.config->Load("cu_config.xml");
            // Makes sure the key is really gone, or the case would prove nothing about missing
            // keys.
            ASSERT_EQ(FileValue(c.key), "(none)");
        } else {
            view.config->SetValue("history", c.key, c.stored.c_str());
        }
        const DownloadSettings settings = Load();
        // The file must hold the repaired value; the checks below then make sure that the record
        // returned by the same load agrees with it.
        EXPECT_EQ(FileValue(c.key), c.loaded);
        const std::string key = c.key;
        if (key == "download_path") {
            EXPECT_EQ(SavePathUtf8(settings), c.loaded);
        }
        if (key == "download_count") {
            EXPECT_EQ(std::to_string(settings.maxDownloads), c.loaded);
        }
        if (key == "download_format") {
            EXPECT_EQ(std::to_string(settings.fileFormat), c.loaded);
        }
        if (key == "download_prompt") {
            EXPECT_EQ(std::to_string(settings.promptOnCompletion), c.loaded);
        }
    }
}

TEST_F(DownloadSettingsTest, SavedSettingsLoadAgain) {
    Load();
    DownloadSettings settings{};
    SetSavePath(settings, module + "saved");
    settings.fileFormat = 0;
    settings.maxDownloads = 5;
    settings.promptOnCompletion = 0;
    const std::string before = FileBytes();
    // Saving differs from loading here: loading makes a missing folder where it can, saving
    // answers 0 and leaves it missing.
    EXPECT_EQ(SaveDownloadSettings(view.Config(), settings), 0) << "the folder does not exist yet";
    EXPECT_EQ(FileBytes(), before) << "nothing is written";
    DownloadSettings empty = settings;
    SetSavePath(empty, "");
    EXPECT_EQ(SaveDownloadSettings(view.Config(), empty), 0);

    fs::create_directories(module + "saved");
    // The same record that was refused above is now accepted, so the missing folder was the only
    // obstacle.
    ASSERT_EQ(SaveDownloadSettings(view.Config(), settings), 1);
    EXPECT_EQ(FileValue("download_path"), module + "saved");
    EXPECT_EQ(FileValue("download_format"), "0");
    EXPECT_EQ(FileValue("download_count"), "5");
    EXPECT_EQ(FileValue("download_prompt"), "0");
    EXPECT_TRUE(Load() == settings);

    // A path in another script survives the round trip.
    const std::string named = module + "下载 ü";
    fs::create_directories(named);
    SetSavePath(settings, named);
    ASSERT_EQ(SaveDownloadSettings(view.Config(), settings), 1);
    // Checked in the file as well as through Load, since a wrong encoding used both for writing
    // and reading would cancel itself out.
    EXPECT_EQ(FileValue("download_path"), named);
    EXPECT_TRUE(Load() == settings);
}

TEST_F(DownloadSettingsTest, PageShowsTheSettingsAndAppliesOnlyChanges) {
    // 4, 0 and 0 all differ from the defaults 3, 1 and 1, so what the page shows must come from
    // the stored settings.
    view.config->SetValue("history", "download_count", "4");
    view.config->SetValue("history", "download_format", "0");
    view.config->SetValue("history", "download_prompt", "0");
    OpenSheet();
    EXPECT_EQ(sheet->GetPageCount(), 1);
    EXPECT_EQ(page->GetTitle(), view.Text("history", "download_cfg"));
    // No path was stored, so building the page has filled in the default folder.
    EXPECT_EQ(Item<CZPathEdit>(IDC_DLCFG_PATH)->Path().toStdString(), module + "download");
    EXPECT_TRUE(Item<CZPathEdit>(IDC_DLCFG_PATH)->isReadOnly());
    EXPECT_EQ(Item<QComboBox>(IDC_DLCFG_COUNT)->currentText(), "4");
    EXPECT_EQ(Item<QComboBox>(IDC_DLCFG_FORMAT)->currentText(), "MKV");
    EXPECT_EQ(Item<CZCheckBox>(IDC_DLCFG_PROMPT)->GetCheck(), 0);
    // Every visible control that can take the focus needs a name for screen readers; the id in the
    // message tells which one lacks it.
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if (child->focusPolicy() != Qt::NoFocus && child->isVisible()) {
            EXPECT_FALSE(child->accessibleName().isEmpty()) << "control " << GetDlgCtrlID(child);
        }
    }
    QApplication::processEvents();
    sheet->grab().save(QString(ZEVO_ARTIFACT_DIR) + "/hisvideo-download-settings.png");

    // Apply writes once; an unchanged page then writes nothing, neither on Apply nor on OK.
    Item<QComboBox>(IDC_DLCFG_COUNT)->setCurrentIndex(1);
    // Entry 1 of the list stands for two downloads, as its entries start at one.
    Command(ID_PROPSHEET_APPLY);
    EXPECT_EQ(FileValue("download_count"), "2");
    EXPECT_TRUE(sheet->isVisible());
    // With the file gone, any later write would show by the file coming back.
    ASSERT_TRUE(fs::remove(view.configPath));
    Command(ID_PROPSHEET_APPLY);
    Command(ID_PROPSHEET_OK);
    EXPECT_FALSE(fs::exists(view.configPath)) << "nothing was written";
    // OK closes the sheet even when there was nothing to save.
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(DownloadSettingsTest, MissingFolderKeepsTheSheetOpen) {
    OpenSheet();
    // Taken after the sheet is open, because loading the settings may itself write defaults.
    const std::string before = FileBytes();
    Item<CZPathEdit>(IDC_DLCFG_PATH)->SetPath(QString::fromStdString(module + "gone"));
    // A valid change next to the bad path. It must not reach the file either: the settings are
    // written together or not at all.
    Item<CZCheckBox>(IDC_DLCFG_PROMPT)->SetCheck(0);
    Command(ID_PROPSHEET_OK);
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, view.Text("history", "path_invalid"));
    EXPECT_EQ(view.messages[0].caption, view.Text("public", "p_prompt"));
    EXPECT_EQ(view.messages[0].type, static_cast<UINT>(MB_ICONHAND));
    EXPECT_EQ(view.messages[0].owner, sheet.get()) << "over the page's parent";
    EXPECT_EQ(FileBytes(), before) << "nothing is written";
    EXPECT_FALSE(fs::exists(module + "gone")) << "a folder is never made on apply";

    // A path longer than the record holds is refused rather than cut.
    Item<CZPathEdit>(IDC_DLCFG_PATH)->SetPath(QString::fromStdString(module + std::string(230, 'p')));
    Command(ID_PROPSHEET_APPLY);
    // The second message shows that Apply checks the path just as OK does.
    EXPECT_EQ(view.messages.size(), 2u);

    fs::create_directories(module + "here");
    Item<CZPathEdit>(IDC_DLCFG_PATH)->SetPath(QString::fromStdString(module + "here"));
    Command(ID_PROPSHEET_OK);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(FileValue("download_path"), module + "here");
    // The box was cleared before both refusals, so a refused apply leaves the user's other changes
    // on the page.
    EXPECT_EQ(FileValue("download_prompt"), "0");
}

TEST_F(DownloadSettingsTest, LongPathIsShownShortenedAndAppliedWhole) {
    // Deep enough to be far wider than the box, within what the record holds.
    std::string deep = module;
    while (deep.size() < 170) deep += "folder-of-recordings/";
    // The module folder has 27 bytes and each turn adds 21, so the loop stops after seven at 174,
    // and "last" makes it 178.
    deep += "last";
    fs::create_directories(deep);
    OpenSheet();
    auto* path = Item<CZPathEdit>(IDC_DLCFG_PATH);
    path->SetPath(QString::fromStdString(deep));
    QApplication::processEvents();

    const QString shown = path->text();
    EXPECT_NE(shown.toStdString(), deep);
    EXPECT_TRUE(shown.endsWith("/last")) << shown.toStdString() << ": the last folder stays in view";
    // The first four characters are "/tmp", so the shortening takes its cut from the middle of the
    // path.
    EXPECT_TRUE(shown.startsWith(QString::fromStdString(module.substr(0, 4))));
    // Measured with the box's own font, since the number of characters says nothing about the
    // width.
    EXPECT_LE(path->fontMetrics().horizontalAdvance(shown), path->width()) << shown.toStdString();
    EXPECT_EQ(path->toolTip().toStdString(), deep);

    // A widget gets the keyboard focus only in an active window, and the change arrives through
    // the event loop.
    sheet->activateWindow();
    path->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(path->hasFocus());
    EXPECT_EQ(path->text().toStdString(), deep) << "the whole path while it has the focus";
    // Moving the focus to another control must bring back exactly the shortened text seen before.
    Item<QComboBox>(IDC_DLCFG_COUNT)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(path->text(), shown);

    Command(ID_PROPSHEET_OK);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(FileValue("download_path"), deep) << "the path applied is the whole one, never what is shown";
}

TEST_F(DownloadSettingsTest, PageTextsFitInBothLanguages) {
    for (const char* file : {"culanguage_cn.xml", "culanguage_en.xml"}) {  // English last: as the fixture had it
        SCOPED_TRACE(file);
        // The language is loaded before the sheet is built, because the sheet and its page are
        // given their texts on construction.
        ASSERT_EQ(view.language->Load((InstallFolder() + "tav/language/" + file).c_str(), TRUE), 0);
        OpenSheet();
        // Comparing with an empty list makes a failure print the texts that were cut.
        EXPECT_EQ(ClippedTexts(page), std::vector<std::string>{});
        // "culanguage_" has 11 characters, so the two after it, "cn" or "en", name the picture.
        sheet->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/download-settings-" +
                                                  std::string(file).substr(11, 2) + ".png"));
        sheet.reset();
    }
}

}  // namespace download_settings_tests
