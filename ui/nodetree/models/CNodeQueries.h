#pragma once
// The node model's CMS queries: the session they run in and one page of
// areas, devices, channels or child domains at a time, the answers turned into
// nodes handed to the model. User-interface thread only; each request blocks
// the calling thread.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "nodetree/models/INodeAppender.h"
#include "xml/XmlForward.h"
#include "xml/ZXmlPtr.h"

class CPageWalk;
class IZevoCommand;
struct ModelNode;
struct NodeInfo;

class CNodeQueries {
public:
    explicit CNodeQueries(INodeAppender& model);
    ~CNodeQueries();
    CNodeQueries(const CNodeQueries&) = delete;
    CNodeQueries& operator=(const CNodeQueries&) = delete;

    void SetSession(IZevoCommand* command, const std::string& sessionId);
    void SetUserName(const std::string& name) { m_userName = name; }
    // Our own domain, the one the client logged in to.
    void SetDomainId(const std::string& id) { m_domainId = id; }
    const std::string& DomainId() const { return m_domainId; }
    // 0 areas and devices with their channels by domain route; 1 devices without domain, channels on demand.
    void SetQueryMode(int mode) { m_queryMode = mode; }
    int QueryMode() const { return m_queryMode; }
    // What new channels and child domains start with.
    void SetDefaultTransport(int32_t value) { m_defaultTransport = value; }
    void SetDefaultStreamLevel(int32_t value) { m_defaultStreamLevel = value; }

    // The id and name of the top area of the area's domain; false when the CMS gave none.
    bool QueryRootArea(ModelNode* area);
    // Every page of a list, added below `target`.
    void LoadSubAreas(ModelNode* target);
    void LoadDevices(ModelNode* target);
    void LoadChannels(ModelNode* target);
    void LoadChildDomains(ModelNode* target);

private:
    // Each page reports how many rows it added, -1 on failure.
    using PageQuery = int (CNodeQueries::*)(ModelNode* target, int startRow, long& total);
    void LoadAllPages(ModelNode* target, PageQuery query);
    // Whether the paged list being loaded does not hold the row yet (a CMS that
    // ignores startRow sends the same rows again).
    bool FreshRow(const char* id);
    int QueryAreas(ModelNode* area, int startRow, long& total);
    int QueryDevices(ModelNode* area, int startRow, long& total);
    // A channel of a list row: its id, name, guType and attributes.
    std::unique_ptr<ModelNode> NewChannel(const std::array<const char*, 4>& row) const;
    int QueryChannels(ModelNode* device, int startRow, long& total);
    int QueryChildDomains(ModelNode* domain, int startRow, long& total);
    // Sends the request and returns the answer's "message" element when the
    // answer came with resultCode 0; `answer` then holds the document.
    IZXmlElement* Exchange(IZXmlDocument* request, const char* debugName, ZXmlPtr<IZXmlDocument>& answer);
    IZXmlElement* NewRequest(const char* type, IZXmlDocument** document);
    void AddText(IZXmlElement* parent, const char* name, const std::string& text);
    void AddDomainNode(IZXmlElement* parent, const NodeInfo& node);

    INodeAppender& m_model;
    IZXmlParser* m_parser = nullptr;
    CPageWalk* m_walk = nullptr;  // the paged list being loaded
    IZevoCommand* m_command = nullptr;
    std::string m_sessionId;
    std::string m_userName;
    std::string m_domainId;
    int32_t m_defaultTransport = 0;
    int32_t m_defaultStreamLevel = 0;
    int32_t m_queryMode = 0;
    uint32_t m_requestTimeoutMs = 5000;
};
