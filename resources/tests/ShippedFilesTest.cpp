// Every language text and skin picture the code asks for is in the files the
// build installs, in both languages. The code is read as it stands: a lookup
// with a literal section and key, a picture named by its literal path (or by
// a bare "cu_" name, which the live view turns into "realtime\<name>.jpg"),
// and the items of the menus that take their keys from tables.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "collect/FavoriteItem.h"
#include "language/IZLanguage.h"
#include "nodetree/NodeInfo.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/organ/OrganMenus.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"

namespace fs = std::filesystem;

namespace {

struct TextKey {
    std::string section, key, where;
    bool operator<(const TextKey& o) const { return std::tie(section, key) < std::tie(o.section, o.key); }
};

struct CodeReferences {
    std::set<TextKey> texts;
    std::set<std::string> pictures;  // paths below tav/picture/, "/" separated
};

const char* const kSections[] = {"public", "culogin",   "realtime",   "history", "alarm",   "EMap",
                                 "TVWall", "DevStatus", "Grazefield", "msg",     "Zerrcode"};

bool IsSection(const std::string& name) {
    for (const char* section : kSections)
        if (name == section) return true;
    return false;
}

// Deliverable sources only: tests, benchmarks, fuzzers and the picture
// generator ask for nothing at run time.
bool Skipped(const fs::path& folder) {
    const std::string name = folder.filename().string();
    return name == "tests" || name == "bench" || name == "fuzzers" || name == "skin" || name == "build" ||
           name.rfind('.', 0) == 0;
}

void ReadReferences(const std::string& file, CodeReferences& found) {
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string code = buffer.str();
    // ("section", "key") of a lookup; settings calls share section names, so they are left out.
    static const std::regex pair(R"re((\w*)\s*\(?\s*L?"(\w+)"\s*,\s*L?"([\w-]+)")re");
    static const std::regex picture(R"re("(realtime|history|custom)\\\\(\w+\.(?:jpg|png|bmp))")re");
    static const std::regex bare(R"re((\+\s*)?"(cu_\w+)"(\s*\+)?)re");
    for (std::sregex_iterator it(code.begin(), code.end(), pair), end; it != end; ++it) {
        const std::string call = (*it)[1];
        if (!IsSection((*it)[2]) || call == "GetValue" || call == "SetValue" || call == "HasSetting" ||
            call == "Setting")
            continue;
        found.texts.insert({(*it)[2], (*it)[3], file});
    }
    for (std::sregex_iterator it(code.begin(), code.end(), picture), end; it != end; ++it)
        found.pictures.insert(std::string((*it)[1]) + "/" + std::string((*it)[2]));
    for (std::sregex_iterator it(code.begin(), code.end(), bare), end; it != end; ++it) {
        if ((*it)[1].matched || (*it)[3].matched) continue;  // a prefix or suffix of a built name
        found.pictures.insert("realtime/" + std::string((*it)[2]) + ".jpg");
    }
}

// The keys of the menus built from tables, as the menus ask for them.
void AddMenuKeys(CodeReferences& found) {
    const std::string menus = "plugins/rtvideo/organ/OrganMenus.cpp";
    for (int kind : {kNodeDevice, kNodeVideoChannel, kNodeAlarmInput, kNodeAlarmOutput}) {
        NodeInfo node{};
        node.kind = kind;
        std::strcpy(node.domainId, "own");
        for (const OrganMenuItem& item : TreeMenuItems(node, "own"))
            if (item.id != 0) found.texts.insert({"realtime", item.key, menus});
    }
    for (uint8_t type : {kFavoriteRoot, kFavoriteDevice, kFavoriteChannel}) {
        FavoriteItem item{};
        item.type = type;
        std::strcpy(item.domainID, "own");
        for (const OrganMenuItem& entry : FavoriteMenuItems(item, "own"))
            if (entry.id != 0) found.texts.insert({"realtime", entry.key, menus});
    }
    for (bool fullScreen : {false, true}) {
        for (int cmsVerType : {0, 1}) {
            LiveContextMenu menu;
            LiveMenuFacts facts;
            facts.decoderUsable = true;
            facts.fullScreen = fullScreen;
            facts.cmsVerType = cmsVerType;
            BuildLiveContextMenu(menu, facts, [&](const char* section, const char* key) {
                found.texts.insert({section, key, "plugins/rtvideo/view/LiveContextMenu.cpp"});
                return std::wstring(L"x");
            });
        }
    }
}

}  // namespace

TEST(ShippedFilesTest, EveryTextAndPictureTheCodeAsksForIsInstalled) {
    CodeReferences found;
    const fs::path source(ZEVO_SOURCE_DIR);
    for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && Skipped(it->path())) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (it->is_regular_file() && (extension == ".cpp" || extension == ".h")) ReadReferences(it->path(), found);
    }
    AddMenuKeys(found);
    // The scan must see the code: these are asked for on every start.
    ASSERT_TRUE(found.texts.count({"public", "sys_info", ""}));
    ASSERT_TRUE(found.pictures.count("realtime/cu_title_close.jpg"));

    const std::string installed = std::string(ZEVO_BIN_DIR) + "/tav/";
    IZLanguage* language = ZevoCreateLanguage();
    for (const char* file : {"culanguage_en.xml", "culanguage_cn.xml"}) {
        ASSERT_EQ(language->Load((installed + "language/" + file).c_str(), TRUE), 0) << file;
        for (const TextKey& text : found.texts) {
            EXPECT_FALSE(language->GetTextA(text.section.c_str(), text.key.c_str()).empty())
                << file << " has no text " << text.section << "/" << text.key << " (asked for in " << text.where << ")";
        }
    }
    language->Release();

    for (const std::string& picture : found.pictures)
        EXPECT_TRUE(QFileInfo(QString::fromStdString(installed + "picture/" + picture)).isFile())
            << "the picture " << picture << " is not installed";
}

namespace {

// Whether some row across the middle of the picture changes brightness
// markedly: a symbol on the face (a plain face, even with a gradient, does not).
bool ShowsSymbol(const QImage& image) {
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
        int lightest = 0, darkest = 255;
        for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
            lightest = std::max(lightest, qGray(image.pixel(x, y)));
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
        if (lightest - darkest >= 40) return true;
    }
    return false;
}

}  // namespace

// A button without a text keeps its symbol when the mouse is over it: the
// hot picture shows the symbol the normal one does.
TEST(ShippedFilesTest, HotPicturesOfSymbolButtonsShowTheirSymbol) {
    const std::string pictures = std::string(ZEVO_BIN_DIR) + "/tav/picture/";
    const std::pair<const char*, const char*> kPairs[] = {
        {"realtime/cu_PTZ.jpg", "realtime/cu_sel_PTZ.jpg"},
        {"realtime/cu_R4.jpg", "realtime/cu_press_R4.jpg"},
        {"realtime/cu_update_dev.jpg", "realtime/cu_sel_update_dev.jpg"},
        {"history/cu_his_pause.jpg", "history/cu_his_sel_pause.jpg"},
        {"history/cu_his_stop.jpg", "history/cu_his_sel_stop.jpg"},
    };
    for (const auto& [normal, hot] : kPairs) {
        const QImage normalPicture(QString::fromStdString(pictures + normal));
        const QImage hotPicture(QString::fromStdString(pictures + hot));
        ASSERT_FALSE(normalPicture.isNull()) << normal;
        ASSERT_FALSE(hotPicture.isNull()) << hot;
        EXPECT_TRUE(ShowsSymbol(normalPicture)) << normal;
        EXPECT_TRUE(ShowsSymbol(hotPicture)) << hot << " shows a plain face";
    }
}
