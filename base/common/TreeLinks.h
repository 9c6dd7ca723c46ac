#pragma once
// A tree kept as chains of siblings: each node links its parent, its first and
// last child and its neighbours; children keep the order they were linked in.
// The walks are iterative, so a long chain of siblings never deepens the stack.
#include <vector>

template <class Node>
struct TreeLinks {
    Node* parent = nullptr;
    Node* firstChild = nullptr;
    Node* lastChild = nullptr;
    Node* previous = nullptr;
    Node* next = nullptr;
};

// Links `child` as the last child of `parent`.
template <class Node>
void LinkLastChild(Node* parent, Node* child) {
    child->parent = parent;
    child->previous = parent->lastChild;
    child->next = nullptr;
    if (parent->lastChild) {
        parent->lastChild->next = child;
    } else {
        parent->firstChild = child;
    }
    parent->lastChild = child;
}

// Takes `node` out of its parent's chain; it keeps its own children.
template <class Node>
void UnlinkNode(Node* node) {
    if (node->previous) node->previous->next = node->next;
    if (node->next) node->next->previous = node->previous;
    if (Node* parent = node->parent) {
        if (parent->firstChild == node) parent->firstChild = node->next;
        if (parent->lastChild == node) parent->lastChild = node->previous;
    }
    node->parent = node->previous = node->next = nullptr;
}

// Detaches everything below `node` and calls `drop` once for each node below
// it, after its children were noted (so `drop` may free it).
template <class Node, class Drop>
void DropDescendants(Node* node, Drop drop) {
    std::vector<Node*> pending;
    for (Node* child = node->firstChild; child; child = child->next) pending.push_back(child);
    node->firstChild = node->lastChild = nullptr;
    while (!pending.empty()) {
        Node* current = pending.back();
        pending.pop_back();
        for (Node* child = current->firstChild; child; child = child->next) pending.push_back(child);
        drop(current);
    }
}

// The first node, depth first from `start` (the node, its children, then its
// following siblings), for which `match` holds; null when none does.
template <class Node, class Match>
Node* FindInTree(Node* start, Match match) {
    if (!start) return nullptr;
    std::vector<Node*> pending{start};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (match(*node)) return node;
        if (node->next) pending.push_back(node->next);
        if (node->firstChild) pending.push_back(node->firstChild);
    }
    return nullptr;
}
