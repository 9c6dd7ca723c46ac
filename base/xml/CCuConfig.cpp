/*
 * Keeps settings as section and key elements in an XML tree and writes the whole file after each
 * change. An object is either private or the one shared by the process; both are counted by
 * references and destroyed by the last Release. Load fixes the path that Save later writes to, so
 * it has to come before SetValue can succeed. One mutex guards the shared pointer, another the
 * contents of each object.
 */
#include "xml/CCuConfig.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/LogWrite.h"
#include "common/ModulePath.h"
#include "xml/CZXmlDocument.h"
#include "xml/XmlNodes.h"

namespace {

std::mutex g_sharedMutex;
CCuConfig* g_shared = nullptr;  // guarded by g_sharedMutex

}  // namespace

CCuConfig::CCuConfig(bool shared) : m_document(CZXmlDocument::Create()), m_shared(shared) {}

CCuConfig::~CCuConfig() = default;

CCuConfig* CCuConfig::CreatePrivate() {
    auto* config = new (std::nothrow) CCuConfig(false);
    if (config != nullptr && config->m_document == nullptr) {
        delete config;
        return nullptr;
    }
    return config;
}

// The count starts at 1, which is the first caller's reference; the second caller raises it to 2.
// If creation fails, g_shared stays null and the next call tries again.
CCuConfig* CCuConfig::AcquireShared() {
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    if (g_shared != nullptr) {
        g_shared->m_references.fetch_add(1);
        return g_shared;
    }
    auto* config = new (std::nothrow) CCuConfig(true);
    if (config != nullptr && config->m_document == nullptr) {
        delete config;
        return nullptr;
    }
    g_shared = config;
    return config;
}

void CCuConfig::Release() {
    if (m_shared) {
        // Under the lock, so AcquireShared never hands out an object being destroyed.
        std::unique_lock<std::mutex> lock(g_sharedMutex);
        // fetch_sub returns the count before the subtraction, so 1 means this was the last
        // reference.
        if (m_references.fetch_sub(1) != 1) return;
        g_shared = nullptr;
        lock.unlock();
        delete this;
        return;
    }
    if (m_references.fetch_sub(1) == 1) delete this;
}

int CCuConfig::Load(const char* name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first load decides the shared file; later modules share what is in memory.
    if (m_shared && !m_path.empty()) return 0;
    if (name == nullptr) return -1;
    // The path is kept even when loading fails, so a later SetValue can still create the file.
    if (m_path.empty()) m_path = GetModuleDirectory() + "tav/config/" + name;

    const bool loaded = m_document->LoadFile(m_path.c_str()) == 0;
    m_damagedFile.NoteLoad(m_path, loaded, m_document->GetErrorText());
    return loaded ? 0 : -1;
}

TiXmlElement* CCuConfig::Root() {
    TiXmlDocument& tree = m_document->Tree();
    TiXmlElement* root = tree.FirstChildElement();
    // An empty tree gets its root here, so callers never see null, not even GetValue before a
    // load.
    if (root == nullptr) root = tree.LinkEndChild(new TiXmlElement("CU"))->ToElement();
    return root;
}

const char* CCuConfig::GetValue(const char* section, const char* key) {
    if (section == nullptr || key == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    TiXmlElement* sectionElement = zxml::FindChildElement(Root(), section, false);
    TiXmlElement* keyElement = zxml::FindChildElement(sectionElement, key, false);
    return keyElement != nullptr ? zxml::GetLeadingText(keyElement, nullptr) : nullptr;
}

int CCuConfig::SetValue(const char* section, const char* key, const char* value) {
    if (section == nullptr || key == nullptr) return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    TiXmlElement* sectionElement = zxml::FindOrAppendChildElement(Root(), section);
    TiXmlElement* keyElement = zxml::FindOrAppendChildElement(sectionElement, key);
    zxml::SetLeadingText(keyElement, value, false);
    // If saving fails, the new value still stays in memory and GetValue returns it.
    return Save();
}

int CCuConfig::Save() {
    if (m_path.empty()) return -1;
    if (!m_damagedFile.BeforeWrite(m_path)) return -1;
    if (m_document->SaveFile(m_path.c_str()) != 0) {
        LogWrite("settings file not saved: %s", m_document->GetErrorText());
        return -1;
    }
    return 0;
}
