#pragma once
#include "nodetree/NodeInfo.h"

// What a tree window hears from the model.
class INodeModelListener {
public:
    // Rebuild every item from the model.
    virtual void OnNodeTreeRebuild() = 0;
    // The node's state was just changed.
    virtual void OnNodeChanged(const NodeInfo& node) = 0;
    // The node is about to be removed (still intact).
    virtual void OnNodeRemoved(const NodeInfo& node) = 0;

protected:
    virtual ~INodeModelListener() = default;
};
