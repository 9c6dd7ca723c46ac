#pragma once
// A tree of fixed records under a root of id 0: each node links to its parent,
// first and last child and both siblings, so children stay in the order they
// were inserted. Walks use loops with a stack of their own, never recursion
// over siblings: a CMS list of any length cannot exhaust the call stack.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "common/StringUtil.h"

template <class T>
class CMemoryTreeT {
public:
    struct Node {
        T record;
        Node* parent = nullptr;
        Node* firstChild = nullptr;
        Node* lastChild = nullptr;
        Node* previous = nullptr;
        Node* next = nullptr;
    };

    CMemoryTreeT() = default;
    CMemoryTreeT(const CMemoryTreeT&) = delete;
    CMemoryTreeT& operator=(const CMemoryTreeT&) = delete;
    virtual ~CMemoryTreeT() = default;

    Node* Root() const { return m_root; }
    size_t Size() const { return m_nodes.size(); }

    // Empties the tree and gives it a new root: id 0, the caption as name, all else 0.
    void InitRoot(const char* caption) {
        Free(m_root);
        T record;
        std::memset(&record, 0, sizeof record);
        CopyTextToField(record.name, sizeof record.name, caption);
        m_root = Allocate(record);
    }

    // Appends a copy as the last child of the root; false when there is no root.
    bool Insert(const T& record) {
        if (!m_root) return false;
        Node* node = Allocate(record);
        node->parent = m_root;
        if (m_root->lastChild) {
            node->previous = m_root->lastChild;
            m_root->lastChild->next = node;
        } else {
            m_root->firstChild = node;
        }
        m_root->lastChild = node;
        return true;
    }

    // Copies of the records under the root, in order.
    std::vector<T> RootRecords() const {
        std::vector<T> records;
        for (Node* node = m_root ? m_root->firstChild : nullptr; node; node = node->next)
            records.push_back(node->record);
        return records;
    }

    // The first node with that id depth first from `start` (the start, its
    // first child's subtree, then its next sibling's); null when none.
    Node* Find(int id, Node* start) const {
        std::vector<Node*> pending;
        if (start) pending.push_back(start);
        while (!pending.empty()) {
            Node* node = pending.back();
            pending.pop_back();
            if (node->record.id == id) return node;
            if (node->next) pending.push_back(node->next);
            if (node->firstChild) pending.push_back(node->firstChild);
        }
        return nullptr;
    }
    Node* Find(int id) const { return Find(id, m_root); }

    // Frees the node's subtree and those of its following siblings, unlinking
    // them from their parent; the root empties the tree.
    void Free(Node* node) {
        if (!node) return;
        Node* parent = node->parent;
        Node* before = node->previous;
        std::unordered_set<Node*> doomed;
        std::vector<Node*> pending{node};
        while (!pending.empty()) {
            Node* each = pending.back();
            pending.pop_back();
            doomed.insert(each);
            if (each->firstChild) pending.push_back(each->firstChild);
            if (each->next) pending.push_back(each->next);
        }
        if (parent) {
            if (before) {
                before->next = nullptr;
            } else {
                parent->firstChild = nullptr;
            }
            parent->lastChild = before;
        } else if (before) {
            before->next = nullptr;
        }
        if (doomed.count(m_root)) m_root = nullptr;
        m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                                     [&](const std::unique_ptr<Node>& each) { return doomed.count(each.get()) > 0; }),
                      m_nodes.end());
    }

    // Appends each direct child of the node, first child first.
    static void CollectChildren(const Node* node, std::vector<Node*>& children) {
        if (!node) return;
        for (Node* child = node->firstChild; child; child = child->next) children.push_back(child);
    }

private:
    Node* Allocate(const T& record) {
        m_nodes.push_back(std::make_unique<Node>());
        m_nodes.back()->record = record;
        return m_nodes.back().get();
    }

    Node* m_root = nullptr;
    std::vector<std::unique_ptr<Node>> m_nodes;  // every node, owned here
};
