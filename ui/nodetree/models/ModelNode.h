#pragma once
#include "common/TreeLinks.h"
#include "nodetree/NodeInfo.h"

// A node: its record and its links. Children keep the order they were added in.
struct ModelNode : TreeLinks<ModelNode> {
    NodeInfo info{};
};
