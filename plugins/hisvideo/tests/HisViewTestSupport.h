#pragma once
// What the recorded-video view's tests share: the English texts of the
// installation, and the shared settings bound to a file of the run's own whose
// snapshot and clip folders lie in a temporary folder.
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/ui/WindowMessage.h"

#include "language/IZLanguage.h"
#include "tests/support/InstallFolder.h"
#include "tests/support/media/TestMedia.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

using HisTempFolder = TempFolder;

class HisSettings {
public:
    HisSettings() : m_media("his-media") {
        m_parser = ZevoCreateParser();
        m_config = m_parser->GetConfig();
        m_name = "hisvideo_test_" + std::to_string(::getpid()) + ".xml";
        m_config->Load(m_name.c_str());
        m_config->SetValue("realtime", "rec_path", (m_media.Path() + "/record").c_str());
        m_config->SetValue("realtime", "photo_path", (m_media.Path() + "/photo").c_str());
    }
    ~HisSettings() {
        std::remove((InstallFolder() + "tav/config/" + m_name).c_str());
        m_config->Release();
        m_parser->Release();
    }
    ICuConfig* Config() { return m_config; }
    std::string MediaFolder() const { return m_media.Path(); }

private:
    TempFolder m_media;
    IZXmlParser* m_parser;
    ICuConfig* m_config;
    std::string m_name;
};

inline HisSettings& HisTestSettings() {
    static HisSettings settings;
    return settings;
}

// The process's language object with the installation's English texts, held for the run.
inline void LoadHisEnglishTexts() {
    static IZLanguage* language = [] {
        IZLanguage* texts = ZevoCreateLanguage();
        texts->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE);
        return texts;
    }();
    (void)language;
}

// Keeps the user-interface thread going until the condition holds (real time, at most `seconds`).
inline bool HisDispatchFor(const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        DispatchPending();
    }
    return true;
}
