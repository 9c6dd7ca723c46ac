/*
 * Keeps the favourites as a linked tree in memory and mirrors them in an XML document that is
 * saved after additions, updates and removals. The map m_nodes owns the nodes by id, while the
 * links between them and m_root are plain pointers. Load has to run first, since it makes both the
 * document and the root that Add needs. An addition changes memory and then the file; a removal
 * takes the file first, because finding the element needs the node's parent. The transport and
 * stream level values live in memory alone.
 */
#include "collect/models/CFavoriteStore.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/StringUtil.h"

namespace {

// Serves as the root's indexID and as the name of its element, so changing it would leave the
// entries of existing files unfound.
constexpr char kRootIndex[] = "FAVI00000001";

// The order is shared with the values in WriteFields and the texts in ReadFields: index 5 is the
// name in all three. Change them together.
const char* const kFieldNames[] = {"indexID", "type",       "typeAttr",    "typeID",       "domainID",
                                   "name",    "domainPath", "videoPathID", "videoPathName"};

// Null or text that does not start with a number gives 0; "48abc" gives 48.
int ReadInt(const char* text) {
    int value = 0;
    return text && std::sscanf(text, "%d", &value) == 1 ? value : 0;
}

}  // namespace

bool IsXmlElementName(const char* text) {
    if (!text || !*text) return false;
    // Read as unsigned bytes, since a signed char beyond ASCII would be negative and fail the test
    // against 0x80.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned char c = *p;
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool inner = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        // The first character follows the stricter rule: "a1" passes, "1a" and "-a" do not.
        if (!(p == reinterpret_cast<const unsigned char*>(text) ? start : inner)) return false;
    }
    return true;
}

CFavoriteStore::CFavoriteStore() : m_parser(ZevoCreateParser()) {
    m_ids.AllocId();  // id 1 belongs to the root for good
}

// Stands in when the file has no root element or one that lacks a field. It takes the name from
// m_userName, so Load sets that first.
FavoriteItem CFavoriteStore::DefaultRoot() const {
    FavoriteItem root{};
    CopyTextToField(root.indexID, sizeof root.indexID, kRootIndex);
    root.type = kFavoriteRoot;
    CopyTextToField(root.name, sizeof root.name, m_userName.c_str());
    root.id = 1;
    return root;
}

// ---------------------------------------------------------------- memory

FavoriteNode* CFavoriteStore::NewNode(const FavoriteItem& item, FavoriteNode* parent) {
    auto node = std::make_unique<FavoriteNode>();
    node->item = item;
    // The id in the given record is ignored. The root takes 1, which the constructor has set
    // aside, and the others get a fresh id.
    node->item.id = parent ? m_ids.AllocId() : 1;
    FavoriteNode* raw = node.get();
    // The map owns the node through a pointer, so its address stays the same when the map grows
    // and the tree links remain valid.
    m_nodes[raw->item.id] = std::move(node);
    if (parent) LinkLastChild(parent, raw);
    return raw;
}

// Removes what lies below the node but not the node itself. The id is released before the erase,
// because the erase destroys the node it is read from.
void CFavoriteStore::FreeBelow(FavoriteNode* node) {
    DropDescendants(node, [this](FavoriteNode* current) {
        m_ids.FreeId(current->item.id);
        m_nodes.erase(current->item.id);
    });
}

// The pointer is valid until the node is removed; callers do not own it.
FavoriteNode* CFavoriteStore::FindById(int32_t id) const {
    auto found = m_nodes.find(id);
    return found == m_nodes.end() ? nullptr : found->second.get();
}

FavoriteNode* CFavoriteStore::FindByTypeId(const char* typeId) const {
    if (!typeId) return nullptr;
    return FindInTree(m_root, [typeId](const FavoriteNode& node) {
        // The comparison covers the full 32 bytes at most and respects case, so a field without a
        // terminator is not read past its end.
        return std::strncmp(node.item.typeID, typeId, sizeof node.item.typeID) == 0;
    });
}

// An entry with the same typeID is updated in place; otherwise the type decides where the new node
// goes. The result starts as Refused, so the early returns need not set it.
FavoriteNode* CFavoriteStore::Add(const FavoriteItem& given, AddResult& result) {
    result = AddResult::Refused;
    FavoriteItem item = given;
    // The checks below read up to a terminator. A text that fills all 32 bytes loses its last
    // character here.
    item.indexID[sizeof item.indexID - 1] = '\0';
    item.typeID[sizeof item.typeID - 1] = '\0';
    // The key names an element of the file: anything else could break it open.
    if (!IsXmlElementName(item.indexID) || !m_root) return nullptr;
    if (FavoriteNode* found = FindByTypeId(item.typeID)) {
        // The old id is kept because tree items and callers refer to the favourite by it.
        // Everything else is replaced, including transport and stream level.
        const int32_t id = found->item.id;
        found->item = item;
        found->item.id = id;
        SaveFavorite(*found);
        result = AddResult::Updated;
        return found;
    }
    FavoriteNode* node = nullptr;
    if (item.type == kFavoriteChannel) {
        // A channel's typeID begins with its device's typeID: "1234567890ABCDEF01" belongs to
        // device "1234567890ABCDEF". The device must have been added before, or the channel is
        // refused.
        const std::string deviceId = StrLeft(TextFromField(item.typeID, sizeof item.typeID), 16);
        FavoriteNode* device = FindByTypeId(deviceId.c_str());
        if (!device) return nullptr;
        node = NewNode(item, device);
        result = AddResult::AddedChannel;
    } else if (item.type == kFavoriteDevice) {
        node = NewNode(item, m_root);
        result = AddResult::AddedDevice;
    } else {
        return nullptr;
    }
    SaveFavorite(*node);
    return node;
}

// The order matters. The file needs the node's parent and indexID, the children must go while the
// node still exists, and unlinking must precede the erase, which destroys the node and leaves the
// caller's pointer invalid.
void CFavoriteStore::Remove(FavoriteNode* node) {
    if (!node || node == m_root) return;
    RemoveFromFile(*node);
    FreeBelow(node);
    UnlinkNode(node);
    m_ids.FreeId(node->item.id);
    m_nodes.erase(node->item.id);
}

// The root node and its fields in the file stay. The whole devList element is dropped, and the
// next addition creates it again through DevList.
void CFavoriteStore::Clear() {
    if (!m_root) return;
    RemoveFromFile(*m_root);
    FreeBelow(m_root);
}

// With -1 the value is also kept as the default that ReadFields gives to entries read from the
// file; Add uses what its record holds. The record keeps the low byte alone, so 257 becomes 1.
// Nothing is saved.
void CFavoriteStore::SetTransport(int32_t id, int32_t value) {
    if (id == -1) {
        m_defaultTransport = value;
        for (auto& entry : m_nodes) {
            if (entry.second->item.type == kFavoriteChannel) entry.second->item.transport = static_cast<uint8_t>(value);
        }
    } else if (FavoriteNode* node = FindById(id)) {
        node->item.transport = static_cast<uint8_t>(value);
    }
}

// Works like SetTransport: -1 sets the default and the channels, leaving root and devices as they
// are, while another id changes that one node whatever its type.
void CFavoriteStore::SetStreamLevel(int32_t id, int32_t value) {
    if (id == -1) {
        m_defaultStreamLevel = value;
        for (auto& entry : m_nodes) {
            if (entry.second->item.type == kFavoriteChannel) {
                entry.second->item.streamLevel = static_cast<uint8_t>(value);
            }
        }
    } else if (FavoriteNode* node = FindById(id)) {
        node->item.streamLevel = static_cast<uint8_t>(value);
    }
}

// ---------------------------------------------------------------- file

IZXmlElement* CFavoriteStore::Child(IZXmlElement* parent, const char* name, bool create, bool& created) {
    // A null parent gives null, so lookups can be chained and checked once at the end. The flag
    // `created` is set to true but not reset, so the caller starts it at false and several calls
    // can share it.
    if (!parent) return nullptr;
    if (IZXmlElement* child = parent->FirstChildElement(name)) return child;
    if (!create || !m_parser) return nullptr;
    // A bare element: frame elements carry no text of their own.
    ZXmlPtr<IZXmlElement> element(m_parser->CreateElement());
    // On a failure the element still belongs to the smart pointer, which frees it on return.
    if (!element || element->SetName(name) != 0 || parent->InsertChild(element.get()) != 0) return nullptr;
    element.release();  // the parent's now
    created = true;
    // No child of this name existed before, so the last one is the one just inserted.
    return parent->LastChildElement(name);
}

// Takes the first element of the document whatever its name, and makes the "message" element if
// the document is empty.
IZXmlElement* CFavoriteStore::TopElement() {
    if (!m_document) return nullptr;
    if (IZXmlElement* top = m_document->FirstChildElement()) return top;
    ZXmlPtr<IZXmlElement> message(m_parser->CreateElement());
    if (!message) return nullptr;
    message->SetName("message");
    message->SetAttribute("type", "LocalFavoriteInfo");
    if (m_document->InsertChild(message.get()) != 0) return nullptr;
    message.release();  // the document's now
    return m_document->FirstChildElement();
}

IZXmlElement* CFavoriteStore::RootElement(bool& created) {
    // A separate flag, so the fields are written when this very element is new and not because the
    // caller's flag was already set.
    bool made = false;
    IZXmlElement* element = Child(TopElement(), kRootIndex, true, made);
    if (element && made) {
        created = true;
        if (m_root) {
            // A newly made root element takes the current user name, and the root in memory is
            // changed to match.
            CopyTextToField(m_root->item.name, sizeof m_root->item.name, m_userName.c_str());
            WriteFields(element, m_root->item);
        }
    }
    return element;
}

// Makes whatever is missing on the way down: the top element, the root element and the list. Null
// if one of them cannot be made.
IZXmlElement* CFavoriteStore::DevList(bool& created) { return Child(RootElement(created), "devList", true, created); }

// A null element writes nothing, as Child then returns null for each field; callers can therefore
// pass the result of Child unchecked. Existing field elements are reused, so writing again makes
// no duplicates.
void CFavoriteStore::WriteFields(IZXmlElement* element, const FavoriteItem& item) {
    const std::string values[] = {
        TextFromField(item.indexID, sizeof item.indexID),
        IntToStr(item.type),
        IntToStr(item.typeAttr),
        TextFromField(item.typeID, sizeof item.typeID),
        TextFromField(item.domainID, sizeof item.domainID),
        TextFromField(item.name, sizeof item.name),
        TextFromField(item.domainPath, sizeof item.domainPath),
        TextFromField(item.videoPathID, sizeof item.videoPathID),
        TextFromField(item.videoPathName, sizeof item.videoPathName),
    };
    for (size_t i = 0; i < std::size(kFieldNames); ++i) {
        bool created = false;
        IZXmlElement* field = Child(element, kFieldNames[i], true, created);
        if (field) field->SetText(values[i].c_str());
    }
}

// The nine fields must all be present; if one is missing the result is false and the item stays
// untouched. A field that is present but has no text counts as empty.
bool CFavoriteStore::ReadFields(IZXmlElement* element, FavoriteItem& item) {
    const char* texts[std::size(kFieldNames)] = {};
    for (size_t i = 0; i < std::size(kFieldNames); ++i) {
        IZXmlElement* field = element->FirstChildElement(kFieldNames[i]);
        if (!field) return false;
        texts[i] = field->GetText();
        if (!texts[i]) texts[i] = "";
    }
    item = FavoriteItem{};
    CopyTextToField(item.indexID, sizeof item.indexID, texts[0]);
    // The type is kept as a number: "48" reads back as kFavoriteRoot and "32" as kFavoriteDevice.
    // Text that is not a number gives 0, which is kFavoriteChannel.
    item.type = static_cast<uint8_t>(ReadInt(texts[1]));
    item.typeAttr = static_cast<uint8_t>(ReadInt(texts[2]));
    CopyTextToField(item.typeID, sizeof item.typeID, texts[3]);
    CopyTextToField(item.domainID, sizeof item.domainID, texts[4]);
    CopyTextToField(item.name, sizeof item.name, texts[5]);
    CopyTextToField(item.domainPath, sizeof item.domainPath, texts[6]);
    CopyTextToField(item.videoPathID, sizeof item.videoPathID, texts[7]);
    CopyTextToField(item.videoPathName, sizeof item.videoPathName, texts[8]);
    // The file does not hold these two, so entries start with the current defaults.
    item.transport = static_cast<uint8_t>(m_defaultTransport);
    item.streamLevel = static_cast<uint8_t>(m_defaultStreamLevel);
    return true;
}

void CFavoriteStore::Save() {
    // A failed save is not reported; a damaged file is kept as ".bad" before the first one.
    if (m_document && m_damagedFile.BeforeWrite(m_path)) m_document->SaveFile(m_path.c_str());
}

// A device is written directly below devList, a channel below the guidList of its device. Missing
// elements are created on the way.
void CFavoriteStore::SaveFavorite(const FavoriteNode& node) {
    bool created = false;
    IZXmlElement* devList = DevList(created);
    if (devList && node.parent == m_root) {
        bool made = false;
        WriteFields(Child(devList, node.item.indexID, true, made), node.item);
    } else if (devList && node.parent) {
        const FavoriteNode& device = *node.parent;
        bool made = false;
        IZXmlElement* deviceElement = Child(devList, device.item.indexID, true, made);
        IZXmlElement* guidList = Child(deviceElement, "guidList", true, made);
        // The flag covers the device element and its guidList. If either is new the device's
        // fields are written too, because ReadFields would skip a device without them, along with
        // its channels.
        if (made) WriteFields(deviceElement, device.item);
        WriteFields(Child(guidList, node.item.indexID, true, made), node.item);
    }
    Save();
}

// The lookups pass false for `create`, so searching adds nothing to the document. If the element
// is not found, nothing is removed or saved.
void CFavoriteStore::RemoveFromFile(const FavoriteNode& node) {
    if (!m_document) return;
    if (!m_document->FirstChildElement()) {
        TopElement();
        Save();
        return;
    }
    bool unused = false;
    IZXmlElement* rootElement = Child(m_document->FirstChildElement(), kRootIndex, false, unused);
    IZXmlElement* devList = Child(rootElement, "devList", false, unused);
    const bool isRoot = node.item.type == kFavoriteRoot &&
                        StrCompareNoCase(TextFromField(node.item.indexID, sizeof node.item.indexID), kRootIndex) == 0;
    IZXmlElement* parent = nullptr;
    IZXmlElement* element = nullptr;
    // For the root just the list below it is removed; the root element keeps its fields.
    if (isRoot) {
        parent = rootElement;
        element = devList;
    } else if (node.parent == m_root) {
        parent = devList;
        element = Child(devList, node.item.indexID, false, unused);
    } else if (node.parent) {
        IZXmlElement* deviceElement = Child(devList, node.parent->item.indexID, false, unused);
        parent = Child(deviceElement, "guidList", false, unused);
        element = Child(parent, node.item.indexID, false, unused);
    }
    if (!parent || !element) return;
    parent->RemoveChild(element);
    Save();
}

// If the parser or the document cannot be made, m_root stays null, and Add then refuses
// everything.
void CFavoriteStore::Load(const std::string& path, const std::string& userName) {
    m_path = path;
    m_userName = userName;
    if (!m_parser) return;
    m_document.reset(m_parser->CreateDocument());
    if (!m_document) return;
    // A missing or damaged file leaves the document empty.
    bool loaded = m_document->LoadFile(path.c_str()) == 0;
    m_damagedFile.NoteLoad(path, loaded, m_document->GetErrorText());

    IZXmlElement* top = TopElement();
    bool unused = false;
    IZXmlElement* rootElement = Child(top, kRootIndex, false, unused);
    FavoriteItem root = DefaultRoot();
    if (rootElement) {
        FavoriteItem read{};
        // A complete root in the file wins over the default, so its stored name is used and not
        // the user name passed in.
        if (ReadFields(rootElement, read)) root = read;
    }
    // The root must exist before the loops below, which link the devices to it.
    m_root = NewNode(root, nullptr);
    // Nothing can be read without a root element, so a fresh one is written and saved at once.
    if (!rootElement) {
        bool created = false;
        RootElement(created);
        Save();
        return;
    }
    IZXmlElement* devList = Child(rootElement, "devList", false, unused);
    for (IZXmlElement* deviceElement = devList ? devList->FirstChildElement() : nullptr; deviceElement;
         deviceElement = deviceElement->NextSiblingElement()) {
        FavoriteItem device{};
        if (!ReadFields(deviceElement, device)) continue;  // its channels go with it
        FavoriteNode* deviceNode = NewNode(device, m_root);
        IZXmlElement* guidList = Child(deviceElement, "guidList", false, unused);
        for (IZXmlElement* channelElement = guidList ? guidList->FirstChildElement() : nullptr; channelElement;
             channelElement = channelElement->NextSiblingElement()) {
            FavoriteItem channel{};
            // The place in the file decides the parent here; neither the type nor the typeID is
            // checked against it. A channel that lacks a field is skipped alone.
            if (ReadFields(channelElement, channel)) NewNode(channel, deviceNode);
        }
    }
}
