/*
 * Keeps one XML element per play window in a document in memory and turns BrowseWindowRecord
 * fields into child elements and back. Saving, loading, swapping and deleting share one path: take
 * the mutex, let Refresh reread an aged document, get the top element from Root, then work on the
 * child that WindowName names. Changes are made in memory first, and SaveDocument then writes the
 * whole document. A refresh releases the old document, so element pointers hold only within one
 * locked operation.
 */
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"

#include <cstring>

#include "common/CWinMutexLock.h"
#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "platform/Clock.h"
#include "plugins/rtvideo/models/XmlChildren.h"
#include "xml/IZXmlParser.h"

namespace {

// 1,000 seconds, a little under 17 minutes.
constexpr uint32_t kReloadAfterMs = 1000000;
constexpr const char* kRootName = "message";
constexpr const char* kRootType = "LocalBrowseConfig";
constexpr const char* kFileName = "cu_browseconfig.xml";

std::string WindowName(int index) { return "wndIndex" + std::to_string(index); }

// Callers hand over ANSI text and the document holds UTF-8; LoadWindow converts the other way.
void SetFieldText(IZXmlParser* parser, IZXmlElement* window, const char* name, const std::string& text) {
    SetChildText(parser, window, name, AnsiToUtf8(text));
}

// Copies at most `limit` bytes up to the first zero; adds no terminator at the limit.
void CopyUpTo(char* field, const std::string& text, size_t limit) {
    // The + 1 takes the terminator along when it fits: with a limit of 31, five characters write
    // six bytes, but forty write 31 and no zero.
    std::strncpy(field, text.c_str(), std::min(limit, text.size() + 1));
}

}  // namespace

CLocalBrowseStrategy::CLocalBrowseStrategy()
    : CLocalBrowseStrategy(GetModuleDirectory() + "tav/config/" + kFileName, SystemClock()) {}

// m_lastLoad stays 0 after this first load, so Refresh measures the age from tick 0 until it has
// reloaded once.
CLocalBrowseStrategy::CLocalBrowseStrategy(const std::string& path, IClock& clock) : m_clock(clock), m_path(path) {
    m_parser = ZevoCreateParser();
    LoadDocument();
}

CLocalBrowseStrategy::~CLocalBrowseStrategy() {
    // The document goes before the parser that created it.
    if (m_document) m_document->Release();
    if (m_parser) m_parser->Release();
}

// Without a parser or a new document m_document ends up null; Root then returns null and the
// operations answer 0.
void CLocalBrowseStrategy::LoadDocument() {
    if (m_document) m_document->Release();
    m_document = m_parser ? m_parser->CreateDocument() : nullptr;
    // A missing or unreadable file leaves the document empty; an unreadable one is kept on the next save.
    if (m_document) {
        bool loaded = m_document->LoadFile(m_path.c_str()) == 0;
        m_damagedFile.NoteLoad(m_path, loaded, m_document->GetErrorText());
    }
}

int CLocalBrowseStrategy::SaveDocument() {
    // When this refuses, nothing is written but the change stays in the document in memory.
    // Callers must have got an element from Root first, since m_document is not tested here.
    if (!m_damagedFile.BeforeWrite(m_path)) return 0;
    return m_document->SaveFile(m_path.c_str()) == 0 ? 1 : 0;
}

// Must run before an element is looked up, because a reload releases the document that owns it. A
// change that could not be saved is lost with that reload.
void CLocalBrowseStrategy::Refresh() {
    uint32_t now = m_clock.TickMs();
    if (TickDiff(now, m_lastLoad) < kReloadAfterMs) return;
    LoadDocument();
    // Set even when the load failed, so a missing file is not tried again on each call.
    m_lastLoad = now;
}

IZXmlElement* CLocalBrowseStrategy::Root(bool create) {
    if (!m_document) return nullptr;
    // The first element is taken as the root whatever its name is.
    if (IZXmlElement* root = m_document->FirstChildElement()) return root;
    if (!create) return nullptr;
    IZXmlElement* root = m_parser->CreateElement();
    if (!root) return nullptr;
    root->SetName(kRootName);
    root->SetAttribute("type", kRootType);
    if (m_document->InsertChild(root) != 0) {
        // An element the document did not accept still belongs to this code.
        root->Release();
        return nullptr;
    }
    return root;
}

int CLocalBrowseStrategy::SaveWindow(int index, const BrowseWindowRecord& record, const std::string& idPath,
                                     const std::string& namePath) {
    CWinMutexLock lock(m_mutex);
    Refresh();
    IZXmlElement* root = Root(true);
    if (!root) return 0;
    IZXmlElement* window = EnsureChild(m_parser, root, WindowName(index));
    if (!window) return 0;
    SetFieldText(m_parser, window, "connMode", std::to_string(record.connMode));
    SetFieldText(m_parser, window, "withReg", TextFromField(record.withReg, sizeof record.withReg));
    SetFieldText(m_parser, window, "guId", TextFromField(record.guId, sizeof record.guId));
    SetFieldText(m_parser, window, "isPTZ", std::to_string(record.isPTZ));
    SetFieldText(m_parser, window, "netProtocol", std::to_string(record.netProtocol));
    SetFieldText(m_parser, window, "codecLevel", std::to_string(record.codecLevel));
    SetFieldText(m_parser, window, "fiterAudio", std::to_string(record.fiterAudio));
    SetFieldText(m_parser, window, "domainPath", TextFromField(record.domainPath, sizeof record.domainPath));
    SetFieldText(m_parser, window, "videoPathID", idPath);
    SetFieldText(m_parser, window, "videoPathName", namePath);
    return SaveDocument();
}

int CLocalBrowseStrategy::LoadWindow(int index, BrowseWindowRecord& record, std::string& idPath,
                                     std::string& namePath) {
    CWinMutexLock lock(m_mutex);
    Refresh();
    IZXmlElement* root = Root(true);  // created in memory only when missing
    if (!root) return 0;
    IZXmlElement* window = root->FirstChildElement(WindowName(index).c_str());
    if (!window) return 0;
    // The numbers passed to text() and byte() below are positions in this list, so a new name in
    // the middle shifts them.
    static const char* const kNames[] = {"connMode",   "withReg",    "guId",       "isPTZ",       "netProtocol",
                                         "codecLevel", "fiterAudio", "domainPath", "videoPathID", "videoPathName"};
    IZXmlElement* fields[10];
    // All ten fields are found before the first one is copied, so an incomplete entry leaves the
    // caller's record and paths untouched.
    for (int i = 0; i < 10; ++i) {
        fields[i] = window->FirstChildElement(kNames[i]);
        if (!fields[i]) return 0;
    }
    auto text = [&](int i) { return Utf8ToAnsi(TextOrEmpty(fields[i]->GetText())); };
    // Keeps the low eight bits: 257 in the file would read as 1.
    auto byte = [&](int i) { return static_cast<uint8_t>(StrToInt(text(i)) & 0xFF); };
    record.connMode = byte(0);
    record.isPTZ = byte(3);
    record.netProtocol = byte(4);
    record.codecLevel = byte(5);
    record.fiterAudio = byte(6);
    // The last byte of the array is left alone, so a text of 31 characters or more is terminated
    // only by the zero the caller put there.
    CopyUpTo(record.withReg, text(1), sizeof record.withReg - 1);
    CopyUpTo(record.guId, text(2), sizeof record.guId - 1);
    CopyUpTo(record.domainPath, text(7), sizeof record.domainPath - 1);
    idPath = text(8);
    namePath = text(9);
    return 1;
}
int CLocalBrowseStrategy::SwapWindows(int a, int b) {
    CWinMutexLock lock(m_mutex);
    Refresh();
    IZXmlElement* root = Root(true);
    if (!root) return 0;
    IZXmlElement* first = root->FirstChildElement(WindowName(a).c_str());
    IZXmlElement* second = root->FirstChildElement(WindowName(b).c_str());
    if (first && second) {
        // The passing name keeps the two siblings distinct between the renames. Only names change;
        // the contents stay in their elements.
        first->SetName("wndIndex_temp");
        second->SetName(WindowName(a).c_str());
        first->SetName(WindowName(b).c_str());
    } else if (first) {
        // With one entry only, it moves to the other index and its old index is left without one.
        first->SetName(WindowName(b).c_str());
    } else if (second) {
        second->SetName(WindowName(a).c_str());
    } else {
        return 0;
    }
    return SaveDocument();
}

int CLocalBrowseStrategy::DeleteWindows(int first, int last) {
    CWinMutexLock lock(m_mutex);
    Refresh();
    IZXmlElement* root = Root(true);
    if (!root) return 0;
    if (first == -1) {
        // The document is now without a root; the next operation makes a new one through
        // Root(true).
        m_document->RemoveChild(root);
    } else {
        // Both ends are included. Missing windows are skipped, and the file is written even if
        // nothing was removed.
        for (int index = first; index <= last; ++index) {
            IZXmlElement* window = root->FirstChildElement(WindowName(index).c_str());
            if (window) root->RemoveChild(window);
        }
    }
    return SaveDocument();
}
