/*
 * Keeps the tour file as one XML tree in memory and translates between its elements and
 * TourNodeRecord values. The constructor loads the tree, reads and edits reach it through Root and
 * Tour, and Save writes it back. Writing creates missing elements on the way down; reading,
 * swapping and removing do not. Without a parser or document, Root yields null and the calls end
 * early.
 */
#include "plugins/rtvideo/models/CTourConfigFile.h"

#include <cstdlib>

#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "plugins/rtvideo/models/XmlChildren.h"
#include "xml/IZXmlParser.h"

namespace {

constexpr const char* kFileName = "cu_tourconfig.xml";
// WriteEntry and ReadEntry match values to this list by index: position 3 is the time in both. A
// new field has to be added at the same place in all three, and the count raised.
constexpr const char* kEntryFields[] = {"nodeID",      "type",       "typeAttr",    "time",
                                        "typeID",      "domainID",   "name",        "netProtocol",
                                        "streamLevel", "domainPath", "videoPathID", "videoPathName"};
constexpr int kEntryFieldCount = 12;

bool ValidTour(int tour) { return tour >= 1 && tour <= kTourCount; }

std::string TourName(int tour) { return "tour" + std::to_string(tour); }
std::string NodeName(uint32_t key) { return "node" + std::to_string(key); }

// Decimal text taken modulo 2^32, as keys and numbers are stored.
uint32_t ParseUnsigned(const char* text) {
    // Parsing stops at the first non-digit, so empty text gives 0; 4294967297 wraps to 1.
    return static_cast<uint32_t>(std::strtoull(text ? text : "", nullptr, 10) & 0xFFFFFFFFull);
}

// The key is written as nodeID in place of record.nodeID, so the element's name and its nodeID
// child agree.
void WriteEntry(IZXmlParser* parser, IZXmlElement* node, uint32_t key, const TourNodeRecord& record,
                const std::string& idPath, const std::string& namePath) {
    const std::string values[kEntryFieldCount] = {std::to_string(key),
                                                  std::to_string(record.type),
                                                  std::to_string(record.typeAttr),
                                                  std::to_string(record.time),
                                                  TextFromField(record.typeID, sizeof record.typeID),
                                                  TextFromField(record.domainID, sizeof record.domainID),
                                                  TextFromField(record.name, sizeof record.name),
                                                  std::to_string(record.netProtocol),
                                                  std::to_string(record.streamLevel),
                                                  TextFromField(record.domainPath, sizeof record.domainPath),
                                                  idPath,
                                                  namePath};
    for (int i = 0; i < kEntryFieldCount; ++i) SetChildText(parser, node, kEntryFields[i], values[i]);
}

// An entry element with all twelve children; false when one is missing.
bool ReadEntry(IZXmlElement* node, TourNodeRecord& record, std::string& idPath, std::string& namePath) {
    const char* texts[kEntryFieldCount];
    // All children are checked before the outputs are touched, so a failed read leaves record and
    // both paths as they were. A child without text counts as present.
    for (int i = 0; i < kEntryFieldCount; ++i) {
        IZXmlElement* child = node->FirstChildElement(kEntryFields[i]);
        if (!child) return false;
        texts[i] = child->GetText();
        if (!texts[i]) texts[i] = "";
    }
    record = TourNodeRecord();
    record.nodeID = ParseUnsigned(texts[0]);
    record.type = static_cast<uint8_t>(StrToInt(texts[1]));
    record.typeAttr = static_cast<uint8_t>(StrToInt(texts[2]));
    // Wraps at 16 bits: 70000 would become 4464. The 8-bit fields wrap at 256.
    record.time = static_cast<uint16_t>(StrToInt(texts[3]));
    CopyTextToField(record.typeID, sizeof record.typeID, texts[4]);
    CopyTextToField(record.domainID, sizeof record.domainID, texts[5]);
    CopyTextToField(record.name, sizeof record.name, texts[6]);
    record.netProtocol = static_cast<uint8_t>(StrToInt(texts[7]));
    record.streamLevel = static_cast<uint8_t>(StrToInt(texts[8]));
    CopyTextToField(record.domainPath, sizeof record.domainPath, texts[9]);
    idPath = texts[10];
    namePath = texts[11];
    return true;
}

}  // namespace

CTourConfigFile::CTourConfigFile() : CTourConfigFile(GetModuleDirectory() + "tav/config/" + kFileName) {}

CTourConfigFile::CTourConfigFile(const std::string& path) : m_path(path) {
    m_parser = ZevoCreateParser();
    m_document = m_parser ? m_parser->CreateDocument() : nullptr;
    // A missing or unreadable file leaves the document empty.
    if (m_document) m_document->LoadFile(m_path.c_str());
}

CTourConfigFile::~CTourConfigFile() {
    // The document came from the parser, so it goes first.
    if (m_document) m_document->Release();
    if (m_parser) m_parser->Release();
}

std::string CTourConfigFile::DefaultName(int tour) const { return m_prefix + std::to_string(tour); }

IZXmlElement* CTourConfigFile::Root(bool create) {
    if (!m_document) return nullptr;
    // Whatever the first element is called, it is the root.
    if (IZXmlElement* root = m_document->FirstChildElement()) return root;
    if (!create || !m_parser) return nullptr;
    IZXmlElement* root = m_parser->CreateElement();
    if (!root) return nullptr;
    root->SetName("message");
    root->SetAttribute("type", "TourStrategy");
    // A rejected element still belongs to this code and is released; an inserted one is left to
    // the document.
    if (m_document->InsertChild(root) != 0) {
        root->Release();
        return nullptr;
    }
    return root;
}

IZXmlElement* CTourConfigFile::Tour(int tour, bool create) {
    IZXmlElement* root = Root(create);
    if (!root) return nullptr;
    return create ? EnsureChild(m_parser, root, TourName(tour)) : root->FirstChildElement(TourName(tour).c_str());
}

int CTourConfigFile::WriteRecord(const std::string& idPath, const std::string& namePath, int tour, int64_t key,
                                 const TourNodeRecord& record) {
    // Checked before anything is created, so a bad call adds no empty elements. Key 0 is an
    // ordinary entry, and the upper limit keeps the later cast to uint32_t from hitting another
    // entry's key.
    if (!ValidTour(tour) || key < kTourHeaderKey || key > 0xFFFFFFFFll) return 0;
    IZXmlElement* element = Tour(tour, true);
    if (!element) return 0;
    if (key == kTourHeaderKey) {
        std::string name = TextFromField(record.name, sizeof record.name);
        // The default becomes fixed text in the tree: with the prefix "Tour" and tour 2 it is
        // "Tour2", and a later prefix does not change it.
        if (name.empty()) name = DefaultName(tour);
        SetChildText(m_parser, element, "name", name);
        SetChildText(m_parser, element, "time", std::to_string(record.time));
        SetChildText(m_parser, element, "streamLevel", std::to_string(record.streamLevel));
        return 1;
    }
    // An entry may be written before its header; the tour then exists, but reading its header
    // gives 0 until one is written.
    IZXmlElement* av = EnsureChild(m_parser, element, "av");
    IZXmlElement* node = av ? EnsureChild(m_parser, av, NodeName(static_cast<uint32_t>(key))) : nullptr;
    if (!node) return 0;
    WriteEntry(m_parser, node, static_cast<uint32_t>(key), record, idPath, namePath);
    return 1;
}

int CTourConfigFile::ReadRecord(std::string& idPath, std::string& namePath, int tour, int64_t key,
                                TourNodeRecord& record) {
    if (!ValidTour(tour) || key < kTourHeaderKey || key > 0xFFFFFFFFll) return 0;
    IZXmlElement* element = Tour(tour, false);
    if (!element) return 0;
    if (key == kTourHeaderKey) {
        IZXmlElement* name = element->FirstChildElement("name");
        IZXmlElement* time = element->FirstChildElement("time");
        IZXmlElement* level = element->FirstChildElement("streamLevel");
        if (!name || !time || !level) return 0;
        record = TourNodeRecord();
        std::string text = TextOrEmpty(name->GetText());
        // The default is filled in for the caller only; the tree keeps its empty name.
        if (text.empty()) text = DefaultName(tour);
        CopyTextToField(record.name, sizeof record.name, text.c_str());
        record.time = static_cast<uint16_t>(StrToInt(TextOrEmpty(time->GetText())));
        record.streamLevel = static_cast<uint8_t>(StrToInt(TextOrEmpty(level->GetText())));
        // The header elements hold no type, so it is supplied here. The two paths are left
        // unchanged.
        record.type = kTourHeaderType;
        return 1;
    }
    IZXmlElement* av = element->FirstChildElement("av");
    IZXmlElement* node = av ? av->FirstChildElement(NodeName(static_cast<uint32_t>(key)).c_str()) : nullptr;
    if (!node) return 0;
    return ReadEntry(node, record, idPath, namePath) ? 1 : 0;
}

int CTourConfigFile::EnumEntries(int tour, const EntryCallback& callback) {
    if (!ValidTour(tour)) return 0;
    IZXmlElement* element = Tour(tour, false);
    IZXmlElement* av = element ? element->FirstChildElement("av") : nullptr;
    if (!av) return 0;
    int delivered = 0;
    // The order of the elements is the play order. The next sibling is asked of the node after the
    // callback returns, so the callback must not remove the entry it was given.
    for (IZXmlElement* node = av->FirstChildElement(); node; node = node->NextSiblingElement()) {
        TourNodeRecord record;
        std::string idPath, namePath;
        // An incomplete entry is skipped without ending the walk.
        if (!ReadEntry(node, record, idPath, namePath)) continue;
        if (callback) callback(record, idPath, namePath);
        ++delivered;
    }
    return delivered > 0 ? 1 : 0;
}

int CTourConfigFile::SwapEntries(int tour, uint32_t a, uint32_t b) {
    if (!ValidTour(tour)) return 0;
    IZXmlElement* element = Tour(tour, false);
    IZXmlElement* av = element ? element->FirstChildElement("av") : nullptr;
    if (!av) return 0;
    IZXmlElement* first = av->FirstChildElement(NodeName(a).c_str());
    IZXmlElement* second = av->FirstChildElement(NodeName(b).c_str());
    if (!first || !second) return 0;
    TourNodeRecord recordA, recordB;
    std::string idA, nameA, idB, nameB;
    // Both entries are copied out before either is written, since writing the first overwrites its
    // old values.
    if (!ReadEntry(first, recordA, idA, nameA) || !ReadEntry(second, recordB, idB, nameB)) return 0;
    // The elements keep their places and exchange names and contents: [node5, node9] becomes
    // [node9, node5]. For a moment two elements bear the same name, so no lookup by name may come
    // in between.
    first->SetName(NodeName(b).c_str());
    WriteEntry(m_parser, first, b, recordB, idB, nameB);
    second->SetName(NodeName(a).c_str());
    WriteEntry(m_parser, second, a, recordA, idA, nameA);
    return 1;
}

int CTourConfigFile::RemoveEntries(int tour, int64_t key, bool whole) {
    IZXmlElement* root = Root(false);
    if (!root) return 1;
    if (tour == kAllTours) {
        if (key != kTourHeaderKey) return 1;
        if (whole) {
            // The headers go too; a later write creates a new root when none is left.
            m_document->RemoveChild(root);
            return 1;
        }
        for (int i = 1; i <= kTourCount; ++i) RemoveEntries(i, kTourHeaderKey);
        return 1;
    }
    if (!ValidTour(tour)) return 1;
    IZXmlElement* element = root->FirstChildElement(TourName(tour).c_str());
    IZXmlElement* av = element ? element->FirstChildElement("av") : nullptr;
    if (!av) return 1;
    if (key == kTourHeaderKey) {
        // Drops the entries but keeps the header's name, time and stream level. The next entry
        // written makes a new av.
        element->RemoveChild(av);
        return 1;
    }
    // The range is checked before the cast, or key 4294967297 would remove node1.
    if (key < 0 || key > 0xFFFFFFFFll) return 1;
    if (IZXmlElement* node = av->FirstChildElement(NodeName(static_cast<uint32_t>(key)).c_str())) av->RemoveChild(node);
    return 1;
}

// The conditional applies to the whole test: 1 needs both a document and a SaveFile result of 0.
int CTourConfigFile::Save() { return m_document && m_document->SaveFile(m_path.c_str()) == 0 ? 1 : 0; }
