#pragma once
// Where the node queries' answers go.
#include <memory>

struct ModelNode;

class INodeAppender {
public:
    // Appends `node` below `parent`, or merges a device that continues the
    // parent's last device into it; returns the node that holds it now.
    virtual ModelNode* AppendNode(ModelNode* parent, std::unique_ptr<ModelNode> node) = 0;

protected:
    virtual ~INodeAppender() = default;
};
