#pragma once
// What the client shell's tests share: a private config folder of their own
// (profile file and key), the language object loaded from the build, XML
// messages from text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "language/IZLanguage.h"
#include "platform/ProfileFile.h"
#include "tests/support/InstallFolder.h"
#include "xml/IZXmlDocument.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

// The host's test tables (built into build/tests/client-tables/, a folder
// for each stand-in installation), copied once into the test's temporary
// installation: the host makes a log folder in the installation folder it is
// given, and nothing a test does writes into build/tests. Ends with "/".
#ifdef CLIENT_TABLE_DIR
inline std::string ClientTablesFolder() {
    static const std::string folder = [] {
        const std::string copy = InstallFolder() + "client-tables";
        std::error_code error;
        std::filesystem::copy(
            CLIENT_TABLE_DIR, copy,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
        // Read before the tests start: said here, the tables then fail to load.
        if (error)
            std::fprintf(stderr, "the test tables were not copied to %s: %s\n", copy.c_str(), error.message().c_str());
        return copy + "/";
    }();
    return folder;
}

// The stand-in installation that holds every table.
inline const std::string kAll = ClientTablesFolder() + "all/";
#endif

// A fresh folder as $XDG_CONFIG_HOME for the life of the object.
class ScopedConfigHome {
public:
    ScopedConfigHome() {
        char pattern[] = "/tmp/zevo-client-test-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old) m_old = old;
        m_hadOld = old != nullptr;
        ::setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    }
    ~ScopedConfigHome() {
        if (m_hadOld) {
            ::setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    const std::string& Folder() const { return m_folder; }
    // Made (private) on first use, as the program makes it.
    std::string ProfilePath() const { return DefaultProfilePath(); }

private:
    std::string m_folder;
    std::string m_old;
    bool m_hadOld = false;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::string BinFolder() { return InstallFolder(); }

// The process's language object with the English texts of the build.
inline IZLanguage* EnglishLanguage() {
    IZLanguage* language = ZevoCreateLanguage();
    language->Load((BinFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE);
    return language;
}

// A parsed CMS message; the parser is kept for the document's life.
class ParsedMessage {
public:
    explicit ParsedMessage(const std::string& text) : m_parser(ZevoCreateParser()) {
        m_document.reset(m_parser->CreateDocument());
        m_document->Parse(text.c_str());
    }
    IZXmlDocument* Document() { return m_document.get(); }
    IZXmlElement* Message() { return m_document->FirstChildElement("message"); }

private:
    ZXmlPtr<IZXmlParser> m_parser;
    ZXmlPtr<IZXmlDocument> m_document;
};

// <message type="..."><name>value</name>...</message>
inline std::string CmsText(const std::string& type, std::initializer_list<std::pair<std::string, std::string>> fields) {
    std::string text = "<message type=\"" + type + "\">";
    for (const auto& [name, value] : fields) text += "<" + name + ">" + value + "</" + name + ">";
    return text + "</message>";
}
