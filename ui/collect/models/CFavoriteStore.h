#pragma once
// The favourites in memory and in their file: a root, devices below it,
// channels below the devices. Every change is written to the file at once;
// a failed save changes nothing in memory.
//
// File layout (indented, no declaration unless the file had one):
//   <message type="LocalFavoriteInfo">
//     <FAVI00000001> root fields, <devList>
//       <DEVI...> device fields, <guidList>
//         <GAVI...> channel fields
// Fields: indexID, type, typeAttr, typeID, domainID, name, domainPath,
// videoPathID, videoPathName. Element names are the favourites' indexIDs, so
// an indexID that is not an XML name is refused.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "collect/FavoriteItem.h"
#include "common/DamagedFileKeeper.h"
#include "common/TreeLinks.h"
#include "common/UniqueIdAllocator.h"
#include "xml/IZXmlDocument.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

struct FavoriteNode : TreeLinks<FavoriteNode> {
    FavoriteItem item{};
};

// Whether the text can name an XML element (letters, digits, "_", "-", ".",
// characters beyond ASCII; not starting with a digit, "-" or ".").
bool IsXmlElementName(const char* text);

class CFavoriteStore {
public:
    enum class AddResult { Refused, Updated, AddedDevice, AddedChannel };

    CFavoriteStore();

    // Reads the file (a missing one starts with the root alone and is written).
    void Load(const std::string& path, const std::string& userName);

    FavoriteNode* Root() const { return m_root; }
    FavoriteNode* FindById(int32_t id) const;
    FavoriteNode* FindByTypeId(const char* typeId) const;

    // The node that now holds the item (null when refused).
    FavoriteNode* Add(const FavoriteItem& item, AddResult& result);
    // Removes a device or channel with everything below it, in memory and in the file.
    void Remove(FavoriteNode* node);
    // Removes every favourite but the root.
    void Clear();
    void SetTransport(int32_t id, int32_t value);
    void SetStreamLevel(int32_t id, int32_t value);

    const std::string& Path() const { return m_path; }

private:
    FavoriteNode* NewNode(const FavoriteItem& item, FavoriteNode* parent);
    void FreeBelow(FavoriteNode* node);
    FavoriteItem DefaultRoot() const;

    IZXmlElement* TopElement();
    IZXmlElement* RootElement(bool& created);
    IZXmlElement* DevList(bool& created);
    void WriteFields(IZXmlElement* element, const FavoriteItem& item);
    bool ReadFields(IZXmlElement* element, FavoriteItem& item);
    void SaveFavorite(const FavoriteNode& node);
    void RemoveFromFile(const FavoriteNode& node);
    void Save();
    IZXmlElement* Child(IZXmlElement* parent, const char* name, bool create, bool& created);

    ZXmlPtr<IZXmlParser> m_parser;
    ZXmlPtr<IZXmlDocument> m_document;
    std::string m_path;
    std::string m_userName;
    CDamagedFileKeeper m_damagedFile;
    CUniqueIdAllocator m_ids;
    int32_t m_defaultTransport = 0;
    int32_t m_defaultStreamLevel = 0;
    FavoriteNode* m_root = nullptr;
    std::unordered_map<int32_t, std::unique_ptr<FavoriteNode>> m_nodes;
};
