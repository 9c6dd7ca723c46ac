#pragma once
// The e-map model's nodes: the login domain at the root, its top defence area
// and child domains below it, sub-areas and maps below areas.
#include <cstdint>
#include <memory>
#include <vector>

enum MapNodeKind : int32_t {
    kMapNodeArea = 0,
    kMapNodeMap = 1,
    kMapNodeDomain = 4,
};

// A node's values without its links (what GetNodeInfo hands out). Texts are
// UTF-8, cut to their width less one byte and always terminated.
struct MapNodeInfo {
    uint32_t nodeId = 0;   // unique in the model; the tree keeps it as item data
    int32_t objectId = 0;  // the CMS id of the area or map, 0 for a domain
    int32_t kind = kMapNodeArea;
    int32_t active = 0;  // area: isActive; map: 0; domain: 1 when it can be browsed
    char name[64] = {};
    char location[260] = {};  // map: the FTP path of its picture
    char ftpIp[64] = {};      // map: the FTP server given with the map list
    char domainId[32] = {};
    char domainPath[96] = {};  // child-domain ids joined by "\", empty for the login domain
};

struct MapTreeNode {
    MapNodeInfo info;
    MapTreeNode* parent = nullptr;
    std::vector<std::unique_ptr<MapTreeNode>> children;  // in the order they were attached
};
