/*
 * Keeps settings as an XML tree of sections and keys, and writes the whole tree to its file after
 * each change. An object is either private to its caller or the one shared by the process; both
 * are counted by references and given back with Release. Load fixes the file path, and until then
 * a changed value stays in memory because Save has nowhere to write. Load also marks a file that
 * exists but cannot be read, and the next Save moves it aside before writing.
 */
#include "xml/CCuConfig.h"

#include <sys/stat.h>

#include <cerrno>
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

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

// The document can be null after construction, so both factory functions check it and return null
// instead of a half-built object.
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
        if (m_references.fetch_sub(1) != 1) return;
        g_shared = nullptr;
        // g_shared is already null, so nobody else can reach the object, and its destructor need
        // not run under the global lock.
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
    if (m_path.empty()) m_path = GetModuleDirectory() + "tav/config/" + name;

    if (m_document->LoadFile(m_path.c_str()) == 0) {
        m_keepUnreadableFile = false;
        return 0;
    }
    // A missing file also ends in -1, but without a log line or the mark, since there is nothing
    // to keep.
    if (FileExists(m_path)) {
        m_keepUnreadableFile = true;
        LogWrite("settings file not loaded, it is kept as %s.bad on the next save: %s", m_path.c_str(),
                 m_document->GetErrorText());
    }
    return -1;
}

TiXmlElement* CCuConfig::Root() {
    TiXmlDocument& tree = m_document->Tree();
    TiXmlElement* root = tree.FirstChildElement();
    // An empty tree gets a "CU" root here, so callers always have an element to work on. The tree
    // owns the new element.
    if (root == nullptr) root = tree.LinkEndChild(new TiXmlElement("CU"))->ToElement();
    return root;
}

const char* CCuConfig::GetValue(const char* section, const char* key) {
    if (section == nullptr || key == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Looking up a value creates no section or key, unlike SetValue; a missing one gives null.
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
    // The tree is changed before the save, so -1 here can mean that the value is set in memory but
    // not on disk.
    return Save();
}

// Takes no lock itself: SetValue calls it while holding m_mutex, which cannot be locked twice by
// one thread.
int CCuConfig::Save() {
    if (m_path.empty()) return -1;
    if (m_keepUnreadableFile) {
        std::string kept = m_path + ".bad";
        // ENOENT is accepted because the old file has gone by now and nothing can be lost. After
        // any other error the mark stays set, so the old file is not overwritten and the next save
        // tries the rename again.
        if (std::rename(m_path.c_str(), kept.c_str()) != 0 && errno != ENOENT) {
            LogWrite("settings file %s not saved: cannot keep the old file as %s: %s", m_path.c_str(), kept.c_str(),
                     std::strerror(errno));
            return -1;
        }
        m_keepUnreadableFile = false;
    }
    if (m_document->SaveFile(m_path.c_str()) != 0) {
        LogWrite("settings file not saved: %s", m_document->GetErrorText());
        return -1;
    }
    return 0;
}
