#include "language/CZLanguage.h"

#include <fstream>
#include <mutex>
#include <new>

#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "platform/FreedMemory.h"
#include "xml/XmlMemory.h"

namespace {

std::mutex g_languageMutex;
CZLanguage* g_language = nullptr;  // guarded by g_languageMutex

}  // namespace

ZEVO_EXTERN_C IZLanguage* ZevoCreateLanguage() { return CZLanguage::Acquire(); }

CZLanguage::CZLanguage() : m_parser(ZevoCreateParser()) {}

IZLanguage* CZLanguage::Acquire() {
    std::lock_guard<std::mutex> lock(g_languageMutex);
    if (g_language != nullptr) {
        ++g_language->m_references;
    } else {
        g_language = new (std::nothrow) CZLanguage();
    }
    return g_language;
}

void CZLanguage::Release() {
    {
        std::lock_guard<std::mutex> lock(g_languageMutex);
        if (--m_references > 0) return;
        g_language = nullptr;
    }
    delete this;
}

int CZLanguage::Load(const char* path, BOOL /*reload*/) {
    // Every load starts from a fresh document, so a reload and a first load
    // are the same; a failed load leaves no texts.
    std::map<std::string, Section> texts;
    int result = -1;
    std::string refusal;
    if (m_parser != nullptr && path != nullptr && FitsTheTreeBound(path, refusal)) {
        ZXmlPtr<IZXmlDocument> document(m_parser->CreateDocument());
        if (document != nullptr) {
            result = document->LoadFile(path);
            if (result == 0) {
                texts = ReadTexts(*document);
            } else {
                LogWrite("language file not loaded: %s", document->GetErrorText());
            }
        }
    } else if (!refusal.empty()) {
        LogWrite("language file not loaded: %s", refusal.c_str());
    }
    {
        std::unique_lock<std::shared_mutex> lock(m_textsMutex);
        m_texts.swap(texts);
    }
    texts.clear();
    // Only the texts stay: the document and the texts replaced are given back.
    ReturnFreedMemory();
    return result;
}

// Whether the file's parsed tree would stay within the bound; measured on its
// bytes before anything is parsed. A file that cannot be read passes: its
// load then says why.
bool CZLanguage::FitsTheTreeBound(const char* path, std::string& refusal) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return true;
    std::string bytes;
    char chunk[65536];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        if (bytes.size() + static_cast<size_t>(file.gcount()) > static_cast<size_t>(kMaxXmlFileBytes)) return true;
        bytes.append(chunk, static_cast<size_t>(file.gcount()));
    }
    const int64_t treeBytes = ZevoXmlTreeBytes(bytes.c_str());
    if (treeBytes <= kMaxTreeBytes) return true;
    refusal = std::string(path) + ": its tree would hold " + std::to_string(treeBytes) + " bytes (at most " +
              std::to_string(kMaxTreeBytes) + ")";
    return false;
}

// The first element is the root; each of its elements is a section, each of
// theirs a key. Where a name repeats, the first one counts. At most
// kMaxTexts texts are kept.
std::map<std::string, CZLanguage::Section> CZLanguage::ReadTexts(IZXmlDocument& document) {
    std::map<std::string, Section> texts;
    IZXmlElement* root = document.FirstChildElement(nullptr);
    if (root == nullptr) return texts;
    size_t count = 0;
    for (IZXmlElement* section = root->FirstChildElement(nullptr); section != nullptr;
         section = section->NextSiblingElement()) {
        auto inserted = texts.emplace(section->GetName(), Section());
        if (!inserted.second) continue;
        Section& keys = inserted.first->second;
        for (IZXmlElement* key = section->FirstChildElement(nullptr); key != nullptr; key = key->NextSiblingElement()) {
            if (count == kMaxTexts) {
                LogWrite("language file: only its first %zu texts are kept", kMaxTexts);
                return texts;
            }
            if (keys.emplace(key->GetName(), key->GetText(nullptr)).second) ++count;
        }
    }
    return texts;
}

std::string CZLanguage::GetTextA(const char* section, const char* key) {
    if (section == nullptr || key == nullptr) return std::string();
    std::shared_lock<std::shared_mutex> lock(m_textsMutex);
    auto foundSection = m_texts.find(section);
    if (foundSection == m_texts.end()) return std::string();
    auto foundKey = foundSection->second.find(key);
    return foundKey != foundSection->second.end() ? foundKey->second : std::string();
}

std::wstring CZLanguage::GetText(const wchar_t* section, const wchar_t* key) {
    if (section == nullptr || key == nullptr) return std::wstring();
    return Utf8ToWide(GetTextA(WideToAnsi(section).c_str(), WideToAnsi(key).c_str()));
}
