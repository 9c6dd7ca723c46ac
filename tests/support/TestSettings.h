#pragma once
// Binds the process's shared settings to a file of the test binary's own
// (beside the installation's cu_config.xml), so tests never change the real
// one; recordings, snapshots and clips go to a temporary folder of the run's own.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/InstallFolder.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

class TestSettings {
public:
    TestSettings() {
        m_parser = ZevoCreateParser();
        m_config = m_parser->GetConfig();
        m_name = "plugin_test_" + std::to_string(::getpid()) + ".xml";
        m_config->Load(m_name.c_str());
        char media[] = "/tmp/zevo-plugin-media-XXXXXX";
        if (mkdtemp(media) != nullptr) m_media = media;
        m_config->SetValue("realtime", "rec_path", (m_media + "/record").c_str());
        m_config->SetValue("realtime", "photo_path", (m_media + "/photo").c_str());
    }
    ~TestSettings() {
        if (!m_media.empty()) std::filesystem::remove_all(m_media);
        std::remove((InstallFolder() + "tav/config/" + m_name).c_str());
        m_config->Release();
        m_parser->Release();
    }
    TestSettings(const TestSettings&) = delete;
    TestSettings& operator=(const TestSettings&) = delete;

    ICuConfig* Config() { return m_config; }
    const std::string& MediaFolder() const { return m_media; }

private:
    IZXmlParser* m_parser;
    ICuConfig* m_config;
    std::string m_name;
    std::string m_media;
};

// The settings of the whole run, bound at first use.
inline TestSettings& SharedTestSettings() {
    static TestSettings settings;
    return settings;
}
