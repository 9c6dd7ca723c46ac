#pragma once
// The tour file cu_tourconfig.xml: four tours, each a header (name, dwell
// time, stream level) and its entries in play order.
//
// <message type="TourStrategy">
//   <tour1> <name/> <time/> <streamLevel/>
//     <av> <node2365140905> nodeID type typeAttr time typeID domainID name
//          netProtocol streamLevel domainPath videoPathID videoPathName
//     </node2365140905> ... </av>
//   </tour1> ...
//
// The file is read when the object is built; changes stay in memory until
// Save. One object per dialog, used on the user-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "plugins/rtvideo/models/TourNodeRecord.h"
#include "xml/XmlForward.h"

// The key argument that names a tour's header instead of an entry.
constexpr int64_t kTourHeaderKey = -1;
// The tour argument that names every tour.
constexpr int kAllTours = -1;

class CTourConfigFile {
public:
    using EntryCallback =
        std::function<void(const TourNodeRecord& record, const std::string& idPath, const std::string& namePath)>;

    // The file in tav/config/ beside the plug-in library.
    CTourConfigFile();
    explicit CTourConfigFile(const std::string& path);
    ~CTourConfigFile();
    CTourConfigFile(const CTourConfigFile&) = delete;
    CTourConfigFile& operator=(const CTourConfigFile&) = delete;

    // The prefix of default tour names ("%s%d" with the tour number).
    void SetDefaultPrefix(const std::string& prefix) { m_prefix = prefix; }

    // A header (key kTourHeaderKey) or an entry; an existing entry is
    // replaced in place. 1, or 0 for a bad tour number or key.
    int WriteRecord(const std::string& idPath, const std::string& namePath, int tour, int64_t key,
                    const TourNodeRecord& record);
    // 1 when the header or the complete entry was found.
    int ReadRecord(std::string& idPath, std::string& namePath, int tour, int64_t key, TourNodeRecord& record);
    // Every readable entry in play order; 1 when at least one was delivered.
    int EnumEntries(int tour, const EntryCallback& callback);
    // The two entries trade places in play order; 1 on success.
    int SwapEntries(int tour, uint32_t a, uint32_t b);
    // kAllTours with kTourHeaderKey: every tour's entries (with `whole` the
    // root too); a tour with kTourHeaderKey: its entries; a tour and a key: that entry. Always 1.
    int RemoveEntries(int tour, int64_t key, bool whole = false);
    // 1 when the document was written to the path.
    int Save();

    const std::string& Path() const { return m_path; }

private:
    IZXmlElement* Root(bool create);
    IZXmlElement* Tour(int tour, bool create);
    std::string DefaultName(int tour) const;

    std::string m_path;
    std::string m_prefix;
    IZXmlParser* m_parser = nullptr;
    IZXmlDocument* m_document = nullptr;
};
